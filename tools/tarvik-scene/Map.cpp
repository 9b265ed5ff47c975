// tarvik-scene map: the plan of a scene from above, as a PNG or an SVG picture.
//
// The scene is loaded as check loads it (textures decoded, no OpenGL), and the same painter
// code draws onto a QImage or a QSvgGenerator. Fonts come through Qt's offscreen platform,
// so no display is needed.
#include "Map.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <numbers>
#include <unordered_map>

#include "Check.h"
#include "Commands.h"
#include "Json.h"
#include "SceneLoad.h"

namespace {

constexpr int Margin = 56;        // around the plan: the coordinates stand here
constexpr int LegendWidth = 300;  // with its own room on the right
constexpr int LegendGap = 24;     // between the plan's right margin and the legend
constexpr int RowHeight = 20;
constexpr int FontPixels = 12;
constexpr int MinPlanSide = 16;       // a given size must leave this much for the plan
constexpr double MinGridPixels = 48;  // grid lines at least this far apart
constexpr double WallPenPixels = 3;
constexpr double StartDotRadius = 5;
constexpr double StartArrowPixels = 28;
// How much lighter the highest floor is than the lowest: its colour mixed this far to white.
constexpr double HighestFloorLift = 0.55;
constexpr int HalfTone = 128;  // alpha of transparent materials

const QColor PageColour(255, 255, 255);
const QColor GridColour(215, 215, 215);
const QColor TextColour(40, 40, 40);
const QColor NoMaterialColour(255, 0, 0);
const QColor StartColour(255, 0, 255);
const QColor EdgeColour(60, 60, 60, 170);  // around wall lines
const QColor FindingColour(230, 90, 0);
constexpr double FindingRadius = 9;

struct MapRequest {
    std::string scenePath;
    std::string imagePath;
    std::optional<WindowSize> size;
    bool findings = false;  // check's findings drawn where they lie, and listed
};

MapRequest ParseRequest(std::span<char* const> args) {
    Arguments arguments(args);
    MapRequest request;
    if (const auto size = arguments.TakeOption("--size", 1)) request.size = ParseSize((*size)[0]);
    request.findings = arguments.TakeFlag("--findings");
    request.scenePath = arguments.TakeOperand("FILE");
    request.imagePath = arguments.TakeOperand("OUT.png");
    arguments.ExpectEnd();
    return request;
}

bool IsSvg(const std::string& path) {
    return QString::fromStdString(path).endsWith(".svg", Qt::CaseInsensitive);
}

// ---------------------------------------------------------------------------------------------
// What the plan shows of each material.

struct MaterialLook {
    std::string section;  // the section the reader read it from
    QColor colour;        // the texture's mean colour, white when it has none
};

std::unordered_map<const TMaterial*, MaterialLook> MaterialLooks(const SceneLoad& load) {
    std::unordered_map<const TMaterial*, MaterialLook> looks;
    for (std::size_t i = 0; i < load.scene.Materials.size(); ++i) {
        QColor colour = Qt::white;
        if (i < load.textures.size() && load.textures[i].image) {
            const auto& mean = load.textures[i].image->mean;
            colour = QColor(mean[0], mean[1], mean[2]);
        }
        looks[&load.scene.Materials[i]] = {load.sources.SectionOf(i).section, colour};
    }
    return looks;
}

// ---------------------------------------------------------------------------------------------
// Drawing.

// A finding of check drawn where it lies, numbered as the list under the legend numbers it.
struct FindingMark {
    TVertex at;    // scene units
    QString text;  // the finding as check words it, without the file's name
};

struct Plan {
    const TScene& scene;
    std::unordered_map<const TMaterial*, MaterialLook> looks;
    PlanLayout layout;
    double gridStep = 1;  // scene units
    std::vector<FindingMark> findings;
};

// The findings that lie somewhere in the scene, in check's order. The file's name is the
// picture's own: each line keeps only what follows it ("12: warning: ...").
std::vector<FindingMark> FindingMarks(const SceneFindings& findings, const std::string& path) {
    std::vector<FindingMark> marks;
    for (const auto& place : findings.places) {
        std::string line = findings.warnings[place.warning];
        if (line.starts_with(path + ":")) line.erase(0, path.size() + 1);
        marks.push_back({place.at, QString::fromStdString(line)});
    }
    return marks;
}

QPointF Page(const Plan& plan, double x, double z) {
    const PlanPoint point = plan.layout.frame.ToPage(x, z);
    return {point.x, point.y};
}

// The smallest of 1, 2, 5 times a power of ten that is at least least.
double NiceStep(double least) {
    const double power = std::pow(10.0, std::floor(std::log10(least)));
    for (const double mantissa : {1.0, 2.0, 5.0, 10.0})
        if (mantissa * power >= least * (1 - 1e-9)) return mantissa * power;
    return 10 * power;
}

QString Coordinate(double value) {
    return QString::fromStdString(ShortestNumber(std::abs(value) < 1e-9 ? 0.0 : value));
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
        painter.setPen(TextColour);
        painter.drawText(QPointF(x - half, top - 8), label);
        painter.drawText(QPointF(x - half, bottom + 8 + metrics.ascent()), label);
    }
    for (double k = std::ceil(bounds.minZ / step); k * step <= bounds.maxZ; ++k) {
        const double y = Page(plan, 0, k * step).y();
        const QString label = Coordinate(k * step);
        const double baseline = y + metrics.ascent() / 2.0 - 1;
        painter.setPen(QPen(GridColour, 1));
        painter.drawLine(QPointF(left, y), QPointF(right, y));
        painter.setPen(TextColour);
        painter.drawText(QPointF(left - 8 - metrics.horizontalAdvance(label), baseline), label);
        painter.drawText(QPointF(right + 8, baseline), label);
    }
    painter.drawText(QPointF(right + 8, top - 8), "x");
    painter.drawText(
        QPointF(left - 8 - metrics.horizontalAdvance("z"), bottom + 8 + metrics.ascent()), "z");
}

QPolygonF Outline(const Plan& plan, const TZed& wall) {
    QPolygonF polygon;
    for (const TVertex* corner : {&wall.P1, &wall.P2, &wall.P3, &wall.P4})
        polygon << Page(plan, corner->x, corner->z);
    return polygon;
}

QColor MixTowardsWhite(QColor colour, double share) {
    const auto mix = [share](int channel) {
        return int(std::lround(channel + (255 - channel) * share));
    };
    return QColor(mix(colour.red()), mix(colour.green()), mix(colour.blue()), colour.alpha());
}

QColor WallColour(const Plan& plan, const TZed& wall) {
    if (wall.Material == nullptr) return NoMaterialColour;
    QColor colour = plan.looks.at(wall.Material).colour;
    if (wall.Material->Transparent) colour.setAlpha(HalfTone);
    return colour;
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
    for (const TZed* floor : floors) {
        const double height = highest > lowest ? (floor->P1.y - lowest) / (highest - lowest) : 0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(MixTowardsWhite(WallColour(plan, *floor), HighestFloorLift * height));
        painter.drawPolygon(Outline(plan, *floor));
    }
    painter.setBrush(Qt::NoBrush);
    for (const TZed* floor : floors) {
        painter.setPen(QPen(WallColour(plan, *floor).darker(160), 1));
        painter.drawPolygon(Outline(plan, *floor));
    }
}

QPen WallPen(const QColor& colour, const TZed& wall) {
    const bool passable = wall.Material != nullptr && wall.Material->Passable;
    const Qt::PenStyle style = wall.Plane == PlaneNone ? Qt::DotLine
                               : passable              ? Qt::DashLine
                                                       : Qt::SolidLine;
    return QPen(colour, WallPenPixels, style, style == Qt::SolidLine ? Qt::RoundCap : Qt::FlatCap);
}

// An upright wall in an axis plane is seen edge-on: the line between its farthest corners.
// A slanted one shows its outline.
QPainterPath WallPath(const Plan& plan, const TZed& wall) {
    const QPolygonF outline = Outline(plan, wall);
    QPainterPath path;
    if (wall.Plane == PlaneNone) {
        path.addPolygon(outline);
        path.closeSubpath();
        return path;
    }
    const auto along = [&](const QPointF& p) { return wall.Plane == PlaneX ? p.y() : p.x(); };
    const auto [first, last] = std::minmax_element(
        outline.begin(), outline.end(),
        [&](const QPointF& a, const QPointF& b) { return along(a) < along(b); });
    path.moveTo(*first);
    path.lineTo(*last);
    return path;
}

// The line is filled and edged in grey, so that a wall shows on a floor or page of its own
// colour (an untextured wall is white); dashes and dots are edged one by one.
void DrawWallLine(QPainter& painter, const QPainterPath& path, const QPen& pen) {
    const QPainterPath stroke = QPainterPathStroker(pen).createStroke(path);
    QColor edge = EdgeColour;
    edge.setAlpha(pen.color().alpha() * EdgeColour.alpha() / 255);
    painter.fillPath(stroke, pen.color());
    painter.strokePath(stroke, QPen(edge, 0.8));
}

void DrawWall(QPainter& painter, const Plan& plan, const TZed& wall) {
    DrawWallLine(painter, WallPath(plan, wall), WallPen(WallColour(plan, wall), wall));
}

void DrawWalls(QPainter& painter, const Plan& plan) {
    painter.setBrush(Qt::NoBrush);
    for (const TZed& wall : plan.scene.Walls)
        if (wall.Plane != PlaneY && wall.Material != nullptr) DrawWall(painter, plan, wall);
    // Last, so that nothing hides them.
    for (const TZed& wall : plan.scene.Walls)
        if (wall.Plane != PlaneY && wall.Material == nullptr) DrawWall(painter, plan, wall);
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
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(FindingColour);
    painter.drawEllipse(at, FindingRadius, FindingRadius);
    painter.setBrush(Qt::NoBrush);
    const QRectF box(at.x() - FindingRadius, at.y() - FindingRadius, 2 * FindingRadius,
                     2 * FindingRadius);
    painter.drawText(box, Qt::AlignCenter, QString::number(number));
}

void DrawFindingMarks(QPainter& painter, const Plan& plan) {
    for (std::size_t i = 0; i < plan.findings.size(); ++i) {
        const TVertex& at = plan.findings[i].at;
        DrawFindingMark(painter, Page(plan, at.x, at.z), int(i + 1));
    }
}

// ---------------------------------------------------------------------------------------------
// The legend column: materials, line styles, scale, and the findings' list.

constexpr int LineStyleRows = 6;  // wall, passable, transparent, slanted, no material, start

// Room for a finding's text beside its mark, in the legend column.
constexpr int FindingTextIndent = 28;

QRectF FindingTextBox(const QFontMetrics& metrics, double left, double top, const QString& text) {
    const int width = LegendWidth - FindingTextIndent - 8;
    const QRect needed = metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text);
    return QRectF(left + FindingTextIndent, top, width, std::max(needed.height(), RowHeight));
}

// The heading and the wrapped lines of the findings' list.
int FindingListHeight(const QFontMetrics& metrics, const std::vector<FindingMark>& findings) {
    if (findings.empty()) return 0;
    double height = RowHeight;
    for (const FindingMark& finding : findings)
        height += FindingTextBox(metrics, 0, 0, finding.text).height() + 4;
    return int(std::ceil(height)) + RowHeight;
}

int LegendHeight(std::size_t materials, int findingListHeight) {
    // Two headings with a blank row after each block, and the scale bar's two rows.
    return RowHeight * int(materials + LineStyleRows + 2 + 2 + 2 + 2) + findingListHeight;
}

struct LegendCursor {
    double left;
    double top;
    QPointF Sample() const { return {left, top + RowHeight / 2.0}; }
    QPointF Text() const { return {left + 44, top + RowHeight / 2.0 + FontPixels / 2.0 - 1}; }
    void Next(int rows = 1) { top += RowHeight * rows; }
};

void DrawLegendLine(QPainter& painter, const LegendCursor& row, const QPen& pen) {
    QPainterPath path(row.Sample());
    path.lineTo(row.Sample() + QPointF(34, 0));
    DrawWallLine(painter, path, pen);
}

void DrawHeading(QPainter& painter, LegendCursor& row, const QString& text) {
    QFont bold = painter.font();
    bold.setBold(true);
    painter.save();
    painter.setFont(bold);
    painter.setPen(TextColour);
    painter.drawText(QPointF(row.left, row.Text().y()), text);
    painter.restore();
    row.Next();
}

void DrawMaterialRows(QPainter& painter, const Plan& plan, LegendCursor& row) {
    DrawHeading(painter, row, "Materials");
    for (const TMaterial& material : plan.scene.Materials) {
        const MaterialLook& look = plan.looks.at(&material);
        QColor colour = look.colour;
        if (material.Transparent) colour.setAlpha(HalfTone);
        painter.setPen(QPen(colour.darker(160), 1));
        painter.setBrush(colour);
        painter.drawRect(QRectF(row.left, row.top + 4, 34, RowHeight - 8));
        painter.setBrush(Qt::NoBrush);
        QString text =
            "[" + QString::fromStdString(look.section) + "]  ID " + QString::number(material.ID);
        if (material.Passable) text += ", passable";
        if (material.Transparent) text += ", transparent";
        painter.setPen(TextColour);
        painter.drawText(row.Text(), text);
        row.Next();
    }
    row.Next();
}

void DrawLineStyleRows(QPainter& painter, LegendCursor& row) {
    DrawHeading(painter, row, "Walls");
    const QColor grey(90, 90, 90);
    QColor halfTone = grey;
    halfTone.setAlpha(HalfTone);
    const struct {
        QPen pen;
        const char* text;
    } styles[] = {
        {QPen(grey, WallPenPixels, Qt::SolidLine, Qt::RoundCap), "upright wall"},
        {QPen(grey, WallPenPixels, Qt::DashLine, Qt::FlatCap), "passable"},
        {QPen(halfTone, WallPenPixels, Qt::SolidLine, Qt::RoundCap), "transparent"},
        {QPen(grey, WallPenPixels, Qt::DotLine, Qt::FlatCap), "slanted (in no axis plane)"},
        {QPen(NoMaterialColour, WallPenPixels, Qt::SolidLine, Qt::RoundCap),
         "material number matches no material"},
    };
    for (const auto& style : styles) {
        DrawLegendLine(painter, row, style.pen);
        painter.setPen(TextColour);
        painter.drawText(row.Text(), style.text);
        row.Next();
    }
    DrawStartMark(painter, row.Sample() + QPointF(6, 0), 90);
    painter.setPen(TextColour);
    painter.drawText(row.Text(), "start, looking along the arrow");
    row.Next(2);
}

void DrawScaleBar(QPainter& painter, const Plan& plan, LegendCursor& row) {
    DrawHeading(painter, row, "Scale");
    const double length = plan.gridStep * plan.layout.frame.pixelsPerUnit;
    const QPointF start = row.Sample();
    const QPointF end = start + QPointF(length, 0);
    painter.setPen(QPen(TextColour, 2, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(start, end);
    painter.drawLine(start - QPointF(0, 5), start + QPointF(0, 5));
    painter.drawLine(end - QPointF(0, 5), end + QPointF(0, 5));
    const QString unit = plan.gridStep == 1 ? " scene unit" : " scene units";
    painter.drawText(end + QPointF(10, FontPixels / 2.0 - 1),
                     Coordinate(plan.gridStep) + unit + " (one grid square)");
    row.Next();
}

void DrawFindingList(QPainter& painter, const Plan& plan, LegendCursor& row) {
    if (plan.findings.empty()) return;
    row.Next();
    DrawHeading(painter, row, "Findings");
    const QFontMetrics metrics(painter.font());
    for (std::size_t i = 0; i < plan.findings.size(); ++i) {
        const QString& text = plan.findings[i].text;
        const QRectF box = FindingTextBox(metrics, row.left, row.top, text);
        DrawFindingMark(painter, QPointF(row.left + FindingRadius, row.top + RowHeight / 2.0),
                        int(i + 1));
        painter.setPen(TextColour);
        painter.drawText(box, Qt::TextWordWrap | Qt::AlignVCenter, text);
        row.top += box.height() + 4;
    }
}

void DrawLegend(QPainter& painter, const Plan& plan) {
    LegendCursor row{double(plan.layout.legendLeft), double(Margin)};
    DrawMaterialRows(painter, plan, row);
    DrawLineStyleRows(painter, row);
    DrawScaleBar(painter, plan, row);
    DrawFindingList(painter, plan, row);
}

QFont PlanFont() {
    QFont font("DejaVu Sans");
    font.setPixelSize(FontPixels);
    return font;
}

void DrawPlan(QPainter& painter, const Plan& plan, const PlanBounds& bounds) {
    painter.setFont(PlanFont());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(0, 0, plan.layout.width, plan.layout.height), PageColour);
    DrawGrid(painter, plan, bounds);
    DrawFloors(painter, plan);
    DrawWalls(painter, plan);
    const TVertex& start = plan.scene.StartPos;
    DrawStartMark(painter, Page(plan, start.x, start.z), plan.scene.StartYaw);
    DrawFindingMarks(painter, plan);
    DrawLegend(painter, plan);
}

// ---------------------------------------------------------------------------------------------
// Output.

bool SavePng(const Plan& plan, const PlanBounds& bounds, const std::string& path) {
    QImage image(plan.layout.width, plan.layout.height, QImage::Format_RGB32);
    QPainter painter(&image);
    DrawPlan(painter, plan, bounds);
    painter.end();
    return image.save(QString::fromStdString(path), "PNG");
}

bool SaveSvg(const Plan& plan, const PlanBounds& bounds, const std::string& path,
             const std::string& scenePath) {
    QSvgGenerator generator;
    generator.setFileName(QString::fromStdString(path));
    generator.setSize(QSize(plan.layout.width, plan.layout.height));
    generator.setViewBox(QRect(0, 0, plan.layout.width, plan.layout.height));
    generator.setResolution(96);  // one pixel of the plan is one CSS pixel
    generator.setTitle("Plan of " + QString::fromStdString(scenePath));
    QPainter painter;
    if (!painter.begin(&generator)) return false;
    DrawPlan(painter, plan, bounds);
    return painter.end();
}

}  // namespace

PlanPoint YawDirection(double yawDegrees) {
    const double radians = yawDegrees * std::numbers::pi / 180;
    return {std::sin(radians), -std::cos(radians)};
}

PlanBounds SceneBounds(const TScene& scene) {
    const TVertex& start = scene.StartPos;
    PlanBounds bounds{start.x, start.x, start.z, start.z};
    for (const TZed& wall : scene.Walls)
        for (const TVertex* corner : {&wall.P1, &wall.P2, &wall.P3, &wall.P4}) {
            if (!std::isfinite(corner->x) || !std::isfinite(corner->z)) continue;
            bounds.minX = std::min(bounds.minX, corner->x);
            bounds.maxX = std::max(bounds.maxX, corner->x);
            bounds.minZ = std::min(bounds.minZ, corner->z);
            bounds.maxZ = std::max(bounds.maxZ, corner->z);
        }
    const auto widen = [](double& low, double& high) {
        const double border = std::max(0.5, (high - low) * 0.04);
        low -= border;
        high += border;
    };
    widen(bounds.minX, bounds.maxX);
    widen(bounds.minZ, bounds.maxZ);
    return bounds;
}

PlanLayout LayOutPlan(const PlanBounds& bounds, std::optional<WindowSize> size, int legendHeight) {
    const double spanX = bounds.maxX - bounds.minX, spanZ = bounds.maxZ - bounds.minZ;
    const int besidePlan = 2 * Margin + LegendGap + LegendWidth;  // horizontal room taken
    const int room = size ? size->width : DefaultMapSide;
    const int roomHeight = size ? size->height : DefaultMapSide;
    const double availableX = room - besidePlan, availableZ = roomHeight - 2 * Margin;
    if (availableX < MinPlanSide || availableZ < MinPlanSide)
        throw UsageError("--size leaves no room for the plan beside its legend (at least " +
                         std::to_string(besidePlan + MinPlanSide) + "x" +
                         std::to_string(2 * Margin + MinPlanSide) + ")");

    PlanLayout layout;
    const double scale = std::min(availableX / spanX, availableZ / spanZ);
    layout.planWidth = spanX * scale;
    layout.planHeight = spanZ * scale;
    if (size) {
        layout.width = size->width;
        layout.height = size->height;
    } else {
        // The side that set the scale comes out at DefaultMapSide, not one pixel over.
        const auto whole = [](double pixels) { return int(std::ceil(pixels - 1e-6)); };
        layout.width = whole(layout.planWidth) + besidePlan;
        layout.height = std::max(whole(layout.planHeight), legendHeight) + 2 * Margin;
    }
    // Centred in the room the margins and the legend leave.
    const double left = Margin + (availableX - layout.planWidth) / 2;
    const double top = Margin + (layout.height - 2 * Margin - layout.planHeight) / 2;
    layout.frame = {bounds.minX, bounds.minZ, scale, left, top};
    layout.legendLeft = layout.width - LegendWidth;
    return layout;
}

int RunMap(char* argv0, std::span<char* const> args) {
    const MapRequest request = ParseRequest(args);
    if (const int missing = ReportMissingFile(request.scenePath.c_str())) return missing;

    const SceneLoad load = LoadSceneWithoutGL(request.scenePath, ReaderMessages::Show);
    if (load.error) {
        std::cerr << "tarvik-scene: " << request.scenePath << ": " << load.error->what() << '\n';
        return 1;
    }
    // Text needs the font database of a GUI application; the offscreen platform needs no display.
    int qtArgc = 3;
    char platformOption[] = "-platform", platform[] = "offscreen";
    char* qtArgv[] = {argv0, platformOption, platform, nullptr};
    QGuiApplication application(qtArgc, qtArgv);

    std::vector<FindingMark> findings;
    if (request.findings)
        findings = FindingMarks(CheckScene(load, request.scenePath), request.scenePath);
    const int findingList = FindingListHeight(QFontMetrics(PlanFont()), findings);

    const PlanBounds bounds = SceneBounds(load.scene);
    Plan plan{
        load.scene, MaterialLooks(load),
        LayOutPlan(bounds, request.size, LegendHeight(load.scene.Materials.size(), findingList)), 1,
        std::move(findings)};
    plan.gridStep = NiceStep(MinGridPixels / plan.layout.frame.pixelsPerUnit);

    const bool saved = IsSvg(request.imagePath)
                           ? SaveSvg(plan, bounds, request.imagePath, request.scenePath)
                           : SavePng(plan, bounds, request.imagePath);
    if (!saved) {
        std::cerr << "tarvik-scene: cannot write " << request.imagePath << "\n";
        return 1;
    }
    const PlanPoint origin = plan.layout.frame.ToPage(0, 0);
    std::cout << request.imagePath << ": " << plan.layout.width << "x" << plan.layout.height
              << " px, " << ShortestNumber(plan.layout.frame.pixelsPerUnit)
              << " px per scene unit, x 0 z 0 at (" << ShortestNumber(origin.x) << ", "
              << ShortestNumber(origin.y) << ")\n";
    return 0;
}
