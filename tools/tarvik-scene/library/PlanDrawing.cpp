// The drawing of a scene's plan, shared by map and the plan window.
#include "library/PlanDrawing.h"

#include <QFontMetrics>
#include <QPainter>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "library/NumberText.h"
#include "library/PlanGeometry.h"

namespace {

constexpr double MinGridPixels = 48;  // grid lines at least this far apart
constexpr double WalkerDotRadius = 5;
constexpr double WedgePixels = 90;  // the length of the walker's wedge
// How much lighter the highest floor is than the lowest: its colour mixed this far to white.
constexpr double HighestFloorLift = 0.55;
// A floor above the walker's eye: mixed this far to white, and this transparent.
constexpr double FadedFloorLift = 0.8;
constexpr int FadedFloorAlpha = 90;

const QColor GridColour(215, 215, 215);
const QColor StartColour(255, 0, 255);
const QColor EdgeColour(60, 60, 60, 170);  // around dashed, dotted and transparent wall lines
// Around opaque solid lines: opaque too, because blending costs the plan of a large scene four
// times what filling does. It is the edge colour as it shows on a white page.
const QColor SolidEdgeColour(125, 125, 125);
constexpr int SolidEdgePixels = 1;  // how far a solid line's edge shows beyond it on each side
const QColor FindingColour(230, 90, 0);
const QColor NoMaterialOutline = NoMaterialColour.darker(OutlineDarker);

// The smallest of 1, 2, 5 times a power of ten that is at least least.
double NiceStep(double least) {
    const double power = std::pow(10.0, std::floor(std::log10(least)));
    for (const double mantissa : {1.0, 2.0, 5.0, 10.0})
        if (mantissa * power >= least * (1 - 1e-9)) return mantissa * power;
    return 10 * power;
}

void DrawGrid(QPainter& painter, const Plan& plan, const PlanBounds& bounds) {
    const PlanLayout& layout = plan.layout;
    const double left = layout.frame.left, top = layout.frame.top;
    const double right = left + layout.planWidth, bottom = top + layout.planHeight;
    const QFontMetrics metrics(painter.font());
    painter.setPen(QPen(GridColour, 1));
    painter.drawRect(QRectF(left, top, layout.planWidth, layout.planHeight));
    const double step = plan.gridStep;
    for (double k = std::ceil(bounds.minX / step); k * step <= bounds.maxX; ++k) {
        const double x = Page(plan, k * step, 0).x();
        const QString label = Coordinate(k * step);
        const double half = metrics.horizontalAdvance(label) / 2.0;
        painter.setPen(QPen(GridColour, 1));
        painter.drawLine(QPointF(x, top), QPointF(x, bottom));
        painter.setPen(PlanTextColour);
        painter.drawText(QPointF(x - half, top - 8), label);
        painter.drawText(QPointF(x - half, bottom + 8 + metrics.ascent()), label);
    }
    for (double k = std::ceil(bounds.minZ / step); k * step <= bounds.maxZ; ++k) {
        const double y = Page(plan, 0, k * step).y();
        const QString label = Coordinate(k * step);
        const double baseline = y + metrics.ascent() / 2.0 - 1;
        painter.setPen(QPen(GridColour, 1));
        painter.drawLine(QPointF(left, y), QPointF(right, y));
        painter.setPen(PlanTextColour);
        painter.drawText(QPointF(left - 8 - metrics.horizontalAdvance(label), baseline), label);
        painter.drawText(QPointF(right + 8, baseline), label);
    }
    painter.drawText(QPointF(right + 8, top - 8), "x");
    painter.drawText(
        QPointF(left - 8 - metrics.horizontalAdvance("z"), bottom + 8 + metrics.ascent()), "z");
}

using Corners = std::array<QPointF, 4>;

Corners PageCorners(const Plan& plan, const TZed& wall) {
    return {Page(plan, wall.P1.x, wall.P1.z), Page(plan, wall.P2.x, wall.P2.z),
            Page(plan, wall.P3.x, wall.P3.z), Page(plan, wall.P4.x, wall.P4.z)};
}

QPolygonF Outline(const Corners& corners) {
    return QPolygonF(QList<QPointF>(corners.begin(), corners.end()));
}

QColor MixTowardsWhite(QColor colour, double share) {
    const auto mix = [share](int channel) {
        return int(std::lround(channel + (255 - channel) * share));
    };
    return QColor(mix(colour.red()), mix(colour.green()), mix(colour.blue()), colour.alpha());
}

// The colour of the wall, or of a floor's outline.
QColor WallColour(const Plan& plan, const TZed& wall, bool outline = false) {
    if (wall.Material == nullptr) return outline ? NoMaterialOutline : NoMaterialColour;
    const MaterialLook& look = plan.looks.at(wall.Material);
    QColor colour = outline ? look.outline : look.colour;
    if (wall.Material->Transparent) colour.setAlpha(HalfTone);
    return colour;
}

bool Faded(const Plan& plan, const TZed& floor) {
    return plan.fadeAbove && floor.P1.y > *plan.fadeAbove;
}

QColor FadedColour(QColor colour) {
    colour = MixTowardsWhite(colour, FadedFloorLift);
    colour.setAlpha(std::min(colour.alpha(), FadedFloorAlpha));
    return colour;
}

// On the page an axis-aligned rectangle drawn to whole pixels looks as an antialiased one does,
// give or take half a pixel at its edges, at a fraction of the cost: the plan of a large scene
// is thousands of them, floors seen from above and upright walls seen edge-on.
QRect PixelRect(const QRectF& area) {
    // Far beyond any page, so that a rectangle of a plan zoomed far in still fits in an int.
    static constexpr double Reach = 1 << 24;
    const auto pixel = [](double at) { return qRound(std::clamp(at, -Reach, Reach)); };
    const int left = pixel(area.left()), top = pixel(area.top());
    const int right = std::max(pixel(area.right()), left + 1);
    const int bottom = std::max(pixel(area.bottom()), top + 1);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// The outline, when it is an axis-aligned rectangle of some area on the page.
std::optional<QRectF> AlignedRectangle(const Corners& corners) {
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const QPointF edge = corners[(i + 1) % corners.size()] - corners[i];
        if (edge.x() != 0 && edge.y() != 0) return std::nullopt;
    }
    const QRectF box = QRectF(corners[0], corners[2]).normalized();
    if (box.width() <= 0 || box.height() <= 0) return std::nullopt;
    return box;
}

// The one-pixel frame just inside a rectangle, as four strips that do not overlap, so that a
// transparent colour is as light at the corners as along the sides.
QVarLengthArray<QRect, 4> Frame(const QRect& box) {
    QVarLengthArray<QRect, 4> strips{QRect(box.left(), box.top(), box.width(), 1)};
    if (box.height() < 2) return strips;
    strips << QRect(box.left(), box.bottom(), box.width(), 1);
    if (box.height() < 3) return strips;
    const int sideHeight = box.height() - 2;
    strips << QRect(box.left(), box.top() + 1, 1, sideHeight);
    if (box.width() > 1) strips << QRect(box.right(), box.top() + 1, 1, sideHeight);
    return strips;
}

// What draw draws, filled in colour without an outline or antialiasing.
template <typename Draw>
void FillWithoutAntialiasing(QPainter& painter, const QColor& colour, Draw draw) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    draw();
    painter.restore();
}

// Whole-pixel rectangles of one colour, drawn together in their order, without antialiasing.
class PixelRects {
  public:
    explicit PixelRects(QPainter& painter) : painter_(painter) {}
    ~PixelRects() { Flush(); }
    // Those of another colour added before are drawn first.
    void Add(const QColor& colour, const QRect& rect) {
        if (colour != colour_ || rects_.size() == Batch) Flush();
        colour_ = colour;
        rects_.append(rect);
    }
    void Flush() {
        if (rects_.isEmpty()) return;
        FillWithoutAntialiasing(painter_, colour_, [this] { painter_.drawRects(rects_); });
        rects_.clear();
    }

  private:
    static constexpr qsizetype Batch = 1024;  // small enough to stay in the cache
    QPainter& painter_;
    QColor colour_;
    QVector<QRect> rects_;
};

// A floor on the page: its corners, and its whole-pixel rectangle when it is one.
struct FloorShape {
    Corners corners;
    std::optional<QRect> box;
};

FloorShape ShapeOf(const Plan& plan, const TZed& floor) {
    const Corners corners = PageCorners(plan, floor);
    const auto box = AlignedRectangle(corners);
    return {corners, box ? std::optional(PixelRect(*box)) : std::nullopt};
}

// Floors and ceilings, lowest first so that what lies higher covers it; then all their edges,
// so that a level under another still shows its outline.
void DrawFloors(QPainter& painter, const Plan& plan) {
    std::vector<const TZed*> floors;
    for (const TZed& wall : plan.scene.Walls)
        if (wall.Plane == PlaneY) floors.push_back(&wall);
    if (floors.empty()) return;
    std::stable_sort(floors.begin(), floors.end(),
                     [](const TZed* a, const TZed* b) { return a->P1.y < b->P1.y; });
    const double lowest = floors.front()->P1.y, highest = floors.back()->P1.y;
    const auto fill = [&](const TZed& floor) {
        const double height = highest > lowest ? (floor.P1.y - lowest) / (highest - lowest) : 0;
        const QColor colour = MixTowardsWhite(WallColour(plan, floor), HighestFloorLift * height);
        return Faded(plan, floor) ? FadedColour(colour) : colour;
    };
    const auto edge = [&](const TZed& floor) {
        const QColor colour = WallColour(plan, floor, true);
        return Faded(plan, floor) ? FadedColour(colour) : colour;
    };
    PixelRects rects(painter);
    painter.setPen(Qt::NoPen);
    for (const TZed* floor : floors) {
        const QColor colour = fill(*floor);
        const FloorShape shape = ShapeOf(plan, *floor);
        if (shape.box) {
            rects.Add(colour, *shape.box);
            continue;
        }
        rects.Flush();
        painter.setBrush(colour);
        painter.drawPolygon(Outline(shape.corners));
    }
    // The shapes are worked out again for the edges: a few multiplications, cheaper than keeping
    // a large scene's thousands of them between the two passes.
    painter.setBrush(Qt::NoBrush);
    for (const TZed* floor : floors) {
        const QColor colour = edge(*floor);
        const FloorShape shape = ShapeOf(plan, *floor);
        if (shape.box) {
            for (const QRect& strip : Frame(*shape.box)) rects.Add(colour, strip);
            continue;
        }
        rects.Flush();
        painter.setPen(QPen(colour, 1));
        painter.drawPolygon(Outline(shape.corners));
    }
}

Qt::PenStyle WallLineStyle(const TZed& wall) {
    const bool passable = wall.Material != nullptr && wall.Material->Passable;
    return wall.Plane == PlaneNone ? Qt::DotLine : passable ? Qt::DashLine : Qt::SolidLine;
}

QPen WallPen(const QColor& colour, const TZed& wall) {
    const Qt::PenStyle style = WallLineStyle(wall);
    return QPen(colour, WallPenPixels, style, style == Qt::SolidLine ? Qt::RoundCap : Qt::FlatCap);
}

QLineF EdgeOn(const Plan& plan, const TZed& wall) {
    const auto [first, last] = EdgeOnPlan(wall);
    return {Page(plan, first.x, first.z), Page(plan, last.x, last.z)};
}

// A slanted wall shows its outline.
QPainterPath WallPath(const Plan& plan, const TZed& wall) {
    QPainterPath path;
    if (wall.Plane == PlaneNone) {
        path.addPolygon(Outline(PageCorners(plan, wall)));
        path.closeSubpath();
        return path;
    }
    const QLineF line = EdgeOn(plan, wall);
    path.moveTo(line.p1());
    path.lineTo(line.p2());
    return path;
}

// The page pixels of an opaque solid wall line: pen-wide along its axis-aligned line, square
// ends included.
QRect SolidLineRect(const QLineF& line) {
    const double half = WallPenPixels / 2;
    return PixelRect(QRectF(line.p1(), line.p2()).normalized().adjusted(-half, -half, half, half));
}

// Upright walls, those without a material last so that nothing hides them. The opaque solid
// lines of one colour are drawn together, their grey edges first, then their colour over them;
// then the lines that say more of a wall (passable, transparent, slanted) over them, so that a
// curtain or a window in a wall shows.
void DrawWalls(QPainter& painter, const Plan& plan) {
    painter.setBrush(Qt::NoBrush);
    const QMargins edge(SolidEdgePixels, SolidEdgePixels, SolidEdgePixels, SolidEdgePixels);
    for (const bool withMaterial : {true, false}) {
        std::map<QRgb, QVector<QRect>> solid;
        std::vector<std::pair<const TZed*, QColor>> others;
        for (const TZed& wall : plan.scene.Walls) {
            if (wall.Plane == PlaneY || (wall.Material != nullptr) != withMaterial) continue;
            const QColor colour = WallColour(plan, wall);
            if (WallLineStyle(wall) == Qt::SolidLine && colour.alpha() == 255)
                solid[colour.rgb()].append(SolidLineRect(EdgeOn(plan, wall)));
            else
                others.emplace_back(&wall, colour);
        }
        {
            PixelRects rects(painter);
            for (const auto& [colour, lines] : solid) {
                for (const QRect& line : lines) rects.Add(SolidEdgeColour, line.marginsAdded(edge));
                for (const QRect& line : lines) rects.Add(QColor(colour), line);
            }
        }
        for (const auto& [wall, colour] : others)
            DrawWallLine(painter, WallPath(plan, *wall), WallPen(colour, *wall));
    }
}

// A mark hides any later one whose middle falls near its own, within the cells of FindingRadius
// around it: a scene of thousands of flickering walls gets one mark per spot of the page, not a
// pile of them drawn over each other. Marks too far off the page to show are passed over.
void DrawFindingMarks(QPainter& painter, const Plan& plan) {
    const double cell = FindingRadius;
    // The page's cells, with a border of two beyond each edge for the marks that reach into it.
    const int columns = int(std::ceil(plan.layout.width / cell)) + 4;
    const int rows = int(std::ceil(plan.layout.height / cell)) + 4;
    std::vector<bool> hidden(std::size_t(columns) * std::size_t(rows));
    for (const std::size_t i : plan.findings.marked) {
        const TVertex& at = plan.findings.all[i].at;
        const QPointF page = Page(plan, at.x, at.z);
        const double column = page.x() / cell + 2, row = page.y() / cell + 2;
        if (!(column >= 0 && row >= 0 && column < columns && row < rows)) continue;
        const int x = int(column), y = int(row);  // truncation is the floor from 0 up
        if (hidden[std::size_t(y) * columns + x]) continue;
        for (int dy = std::max(y - 1, 0); dy <= std::min(y + 1, rows - 1); ++dy)
            for (int dx = std::max(x - 1, 0); dx <= std::min(x + 1, columns - 1); ++dx)
                hidden[std::size_t(dy) * columns + dx] = true;
        DrawFindingMark(painter, page, int(i + 1));
    }
}

// A disc with a white rim 1.5 pixels wide across its edge, drawn as two discs: an antialiased
// stroked circle costs four times as much, and a scene full of findings has hundreds of marks.
void DrawRimmedDisc(QPainter& painter, QPointF at, double radius, const QColor& colour) {
    constexpr double HalfRim = 0.75;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(at, radius + HalfRim, radius + HalfRim);
    painter.setBrush(colour);
    painter.drawEllipse(at, radius - HalfRim, radius - HalfRim);
    painter.setBrush(Qt::NoBrush);
}

// The wedge of his view: a slice of a circle about his feet, along yaw, fieldOfView wide.
QPainterPath Wedge(QPointF feet, double yaw, double fieldOfView) {
    // Qt's angles run counter-clockwise from +x on the page; the yaw turns clockwise from up.
    const double middle = 90 - yaw;
    const QRectF circle(feet.x() - WedgePixels, feet.y() - WedgePixels, 2 * WedgePixels,
                        2 * WedgePixels);
    QPainterPath wedge(feet);
    wedge.arcTo(circle, middle - fieldOfView / 2, fieldOfView);
    wedge.closeSubpath();
    return wedge;
}

}  // namespace

QString Coordinate(double value) {
    return QString::fromStdString(ShortestNumber(std::abs(value) < 1e-9 ? 0.0 : value));
}

QFont PlanFont() {
    QFont font("DejaVu Sans");
    font.setPixelSize(PlanFontPixels);
    return font;
}

double GridStepFor(double pixelsPerUnit) {
    return NiceStep(MinGridPixels / pixelsPerUnit);
}

QPointF Page(const Plan& plan, double x, double z) {
    const PlanPoint point = plan.layout.frame.ToPage(x, z);
    return {point.x, point.y};
}

void DrawScenePlan(QPainter& painter, const Plan& plan, const PlanBounds& gridBounds) {
    DrawGrid(painter, plan, gridBounds);
    DrawFloors(painter, plan);
    DrawWalls(painter, plan);
    const TVertex& start = plan.scene.StartPos;
    DrawStartMark(painter, Page(plan, start.x, start.z), plan.scene.StartYaw);
    DrawFindingMarks(painter, plan);
}

QRect WalkerReach(QPointF feet, double yaw, double fieldOfView) {
    const double dot = WalkerDotRadius + 1;  // and its white edge
    const QRectF reach = Wedge(feet, yaw, fieldOfView).boundingRect() |
                         QRectF(feet.x() - dot, feet.y() - dot, 2 * dot, 2 * dot);
    return reach.adjusted(-2, -2, 2, 2).toAlignedRect();  // the wedge's edge and antialiasing
}

void DrawWalker(QPainter& painter, QPointF feet, double yaw, double fieldOfView) {
    const QPainterPath wedge = Wedge(feet, yaw, fieldOfView);
    // Only the dot is of the walker's own colour, to be found on the screen. The wedge is filled
    // without antialiasing, under an antialiased edge that hides its steps: the antialiased fill
    // cost twice the rest of a repaint that follows him, in every frame in which he moves.
    QColor colour = WalkerColour;
    colour.setAlpha(70);
    FillWithoutAntialiasing(painter, colour, [&] { painter.drawPath(wedge); });
    colour.setAlpha(160);
    painter.setPen(QPen(colour, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(wedge);
    DrawRimmedDisc(painter, feet, WalkerDotRadius, WalkerColour);
}

// The line is filled and edged in grey, so that a wall shows on a floor or page of its own
// colour (an untextured wall is white). An opaque solid line is its grey edge drawn wider and
// its colour over it, as the plan draws walls; dashes and dots are edged one by one.
void DrawWallLine(QPainter& painter, const QPainterPath& path, const QPen& pen) {
    if (pen.style() == Qt::SolidLine && pen.color().alpha() == 255 && path.elementCount() == 2) {
        const QLineF line(path.elementAt(0), path.elementAt(1));
        QPen edge = pen;
        edge.setCapStyle(Qt::SquareCap);
        edge.setColor(SolidEdgeColour);
        edge.setWidthF(pen.widthF() + 2 * SolidEdgePixels);
        painter.setPen(edge);
        painter.drawLine(line);
        edge.setColor(pen.color());
        edge.setWidthF(pen.widthF());
        painter.setPen(edge);
        painter.drawLine(line);
        return;
    }
    const QPainterPath stroke = QPainterPathStroker(pen).createStroke(path);
    QColor edge = EdgeColour;
    edge.setAlpha(pen.color().alpha() * EdgeColour.alpha() / 255);
    painter.fillPath(stroke, pen.color());
    painter.strokePath(stroke, QPen(edge, 0.8));
}

void DrawStartMark(QPainter& painter, QPointF at, double yaw) {
    const PlanPoint direction = YawDirection(yaw);
    const QPointF ahead(direction.x, direction.y), side(-direction.y, direction.x);
    const QPointF tip = at + ahead * StartArrowPixels;
    painter.setPen(QPen(StartColour, 2.5, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(at, tip - ahead * 6);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(StartColour);
    painter.drawPolygon(QPolygonF{tip, tip - ahead * 10 + side * 5, tip - ahead * 10 - side * 5});
    painter.drawEllipse(at, StartDotRadius, StartDotRadius);
    painter.setBrush(Qt::NoBrush);
}

void DrawFindingMark(QPainter& painter, QPointF at, int number) {
    DrawRimmedDisc(painter, at, FindingRadius, FindingColour);
    painter.setPen(Qt::white);
    const QRectF box(at.x() - FindingRadius, at.y() - FindingRadius, 2 * FindingRadius,
                     2 * FindingRadius);
    painter.drawText(box, Qt::AlignCenter, QString::number(number));
}
