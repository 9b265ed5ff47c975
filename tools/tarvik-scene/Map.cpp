// tarvik-scene map: the plan of a scene from above, as a PNG or an SVG picture.
//
// The scene is loaded as check loads it (textures decoded, no OpenGL), and the plan's drawing
// (PlanDrawing, which the plan window of view draws with too) goes onto a QImage or a
// QSvgGenerator, with the legend drawn here. Fonts come through Qt's offscreen platform,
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
#include "PlanDrawing.h"
#include "SceneLoad.h"

namespace {

constexpr int Margin = 56;        // around the plan: the coordinates stand here
constexpr int LegendWidth = 300;  // with its own room on the right
constexpr int LegendGap = 24;     // between the plan's right margin and the legend
// The unit of the legend's vertical layout: LegendHeight multiplies by it and LegendCursor steps
// by it, so both change together.
constexpr int RowHeight = 20;
constexpr int MinPlanSide = 16;  // a given size must leave this much for the plan

const QColor PageColour(255, 255, 255);

struct MapRequest {
    std::string scenePath;
    std::string imagePath;
    // Without a size, LayOutPlan fits the picture to the plan and the legend.
    std::optional<WindowSize> size;
    bool findings = false;  // check's findings drawn where they lie, and listed
};

// ExpectEnd must stay last, since it judges what the calls before it have left over.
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

// Any other ending, or none, leads to SavePng, which names the PNG format itself instead of taking
// it from the path.
bool IsSvg(const std::string& path) {
    return QString::fromStdString(path).endsWith(".svg", Qt::CaseInsensitive);
}

// ---------------------------------------------------------------------------------------------
// The legend column: materials, line styles, scale, and the findings' list.

constexpr int LineStyleRows = 6;  // wall, passable, transparent, slanted, no material, start

// Room for a finding's text beside its mark, in the legend column.
constexpr int FindingTextIndent = 28;

// Measures the text wrapped to 300 - 28 - 8 = 264 pixels; the 100000 is merely height enough for
// any text. The result is at least one row high, so that the mark beside it fits.
// FindingListHeight and DrawFindingList both use this, which makes the reserved room agree with
// the drawing as long as both have the same font.
QRectF FindingTextBox(const QFontMetrics& metrics, double left, double top, const QString& text) {
    const int width = LegendWidth - FindingTextIndent - 8;
    const QRect needed = metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text);
    return QRectF(left + FindingTextIndent, top, width, std::max(needed.height(), RowHeight));
}

// The heading and the wrapped lines of the findings' list.
int FindingListHeight(const QFontMetrics& metrics, const std::vector<FindingMark>& findings) {
    // No findings take no room, not even for a heading, just as DrawFindingList then draws
    // nothing.
    if (findings.empty()) return 0;
    // Starts with the heading's row; the return adds the blank row above it. Two findings of one
    // row each need 20 + 2 * 24 + 20 = 88 pixels. The 4 between entries must equal the step in
    // DrawFindingList.
    double height = RowHeight;
    for (const FindingMark& finding : findings)
        height += FindingTextBox(metrics, 0, 0, finding.text).height() + 4;
    return int(std::ceil(height)) + RowHeight;
}

// Three materials make 3 + 6 + 8 = 17 rows, or 340 pixels, before the findings' list is added.
int LegendHeight(std::size_t materials, int findingListHeight) {
    // Two headings with a blank row after each block, and the scale bar's two rows.
    return RowHeight * int(materials + LineStyleRows + 2 + 2 + 2 + 2) + findingListHeight;
}

// Marks the top left of the current row. The drawing functions share one cursor by reference, and
// each leaves it where the next block begins.
struct LegendCursor {
    double left;
    double top;
    QPointF Sample() const { return {left, top + RowHeight / 2.0}; }
    // The text starts 44 to the right, 10 pixels past the 34-pixel samples. drawText takes a
    // baseline, hence the shift by about half the font size to centre the letters in the row.
    QPointF Text() const { return {left + 44, top + RowHeight / 2.0 + PlanFontPixels / 2.0 - 1}; }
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
    // The restore below brings back the normal font. DrawFindingList takes its metrics from the
    // painter right after a heading, and bold ones would wrap the text differently from the height
    // that was reserved.
    painter.save();
    painter.setFont(bold);
    painter.setPen(PlanTextColour);
    painter.drawText(QPointF(row.left, row.Text().y()), text);
    painter.restore();
    row.Next();
}

void DrawMaterialRows(QPainter& painter, const Plan& plan, LegendCursor& row) {
    DrawHeading(painter, row, "Materials");
    for (const TMaterial& material : plan.scene.Materials) {
        // Looks are found by the material's address, so they must come from the very scene the
        // plan refers to, not from a copy. at() throws if a material has none.
        const MaterialLook& look = plan.looks.at(&material);
        QColor colour = look.colour;
        if (material.Transparent) colour.setAlpha(HalfTone);
        painter.setPen(QPen(colour.darker(160), 1));
        painter.setBrush(colour);
        painter.drawRect(QRectF(row.left, row.top + 4, 34, RowHeight - 8));
        // Clears the fill, so that what is drawn after the swatch is not filled with the
        // material's colour.
        painter.setBrush(Qt::NoBrush);
        QString text =
            "[" + QString::fromStdString(look.section) + "]  ID " + QString::number(material.ID);
        if (material.Passable) text += ", passable";
        if (material.Transparent) text += ", transparent";
        painter.setPen(PlanTextColour);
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
    // These five entries and the start mark below make up LineStyleRows; a new style must be
    // counted there too, or the legend's height falls short. The broken lines have flat caps
    // because round ones would reach into their gaps.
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
        painter.setPen(PlanTextColour);
        painter.drawText(row.Text(), style.text);
        row.Next();
    }
    DrawStartMark(painter, row.Sample() + QPointF(6, 0), 90);
    painter.setPen(PlanTextColour);
    painter.drawText(row.Text(), "start, looking along the arrow");
    // One row for the start mark and one blank row before the scale.
    row.Next(2);
}

void DrawScaleBar(QPainter& painter, const Plan& plan, LegendCursor& row) {
    DrawHeading(painter, row, "Scale");
    // The bar is one grid square long: a step of 5 at 12 pixels per unit gives 60 pixels.
    const double length = plan.gridStep * plan.layout.frame.pixelsPerUnit;
    const QPointF start = row.Sample();
    const QPointF end = start + QPointF(length, 0);
    painter.setPen(QPen(PlanTextColour, 2, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(start, end);
    painter.drawLine(start - QPointF(0, 5), start + QPointF(0, 5));
    painter.drawLine(end - QPointF(0, 5), end + QPointF(0, 5));
    const QString unit = plan.gridStep == 1 ? " scene unit" : " scene units";
    painter.drawText(end + QPointF(10, PlanFontPixels / 2.0 - 1),
                     Coordinate(plan.gridStep) + unit + " (one grid square)");
    row.Next();
}

void DrawFindingList(QPainter& painter, const Plan& plan, LegendCursor& row) {
    // Returns before moving the cursor, in keeping with the zero height that FindingListHeight
    // reserves.
    if (plan.findings.all.empty()) return;
    row.Next();
    DrawHeading(painter, row, "Findings");
    const QFontMetrics metrics(painter.font());
    for (std::size_t i = 0; i < plan.findings.all.size(); ++i) {
        const QString& text = plan.findings.all[i].text;
        const QRectF box = FindingTextBox(metrics, row.left, row.top, text);
        // The mark stays level with the first row even if the text wraps. Numbers start at 1 and
        // follow the order of findings.all.
        DrawFindingMark(painter, QPointF(row.left + FindingRadius, row.top + RowHeight / 2.0),
                        int(i + 1));
        painter.setPen(PlanTextColour);
        painter.drawText(box, Qt::TextWordWrap | Qt::AlignVCenter, text);
        row.top += box.height() + 4;
    }
}

void DrawLegend(QPainter& painter, const Plan& plan) {
    // The legend begins at the upper margin, whatever the plan's own height and position.
    LegendCursor row{double(plan.layout.legendLeft), double(Margin)};
    DrawMaterialRows(painter, plan, row);
    DrawLineStyleRows(painter, row);
    DrawScaleBar(painter, plan, row);
    DrawFindingList(painter, plan, row);
}


// Both output formats draw through here. The font must be set first, because the legend measures
// and draws with the painter's current one. The fill must precede the drawing, since a new QImage
// has undefined pixels.
void DrawPlan(QPainter& painter, const Plan& plan, const PlanBounds& bounds) {
    painter.setFont(PlanFont());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(0, 0, plan.layout.width, plan.layout.height), PageColour);
    DrawScenePlan(painter, plan, bounds);
    DrawLegend(painter, plan);
}

// ---------------------------------------------------------------------------------------------
// Output.

bool SavePng(const Plan& plan, const PlanBounds& bounds, const std::string& path) {
    QImage image(plan.layout.width, plan.layout.height, QImage::Format_RGB32);
    QPainter painter(&image);
    DrawPlan(painter, plan, bounds);
    // Ends the painting before the image is saved, so that nothing is still being drawn on it.
    painter.end();
    return image.save(QString::fromStdString(path), "PNG");
}

bool SaveSvg(const Plan& plan, const PlanBounds& bounds, const std::string& path,
             const std::string& scenePath) {
    QSvgGenerator generator;
    generator.setFileName(QString::fromStdString(path));
    generator.setSize(QSize(plan.layout.width, plan.layout.height));
    // The view box equals the size, so the plan's pixel coordinates are used in the SVG unscaled.
    generator.setViewBox(QRect(0, 0, plan.layout.width, plan.layout.height));
    generator.setResolution(96);  // one pixel of the plan is one CSS pixel
    generator.setTitle("Plan of " + QString::fromStdString(scenePath));
    QPainter painter;
    // Fails when the generator cannot open its file; RunMap then reports that the picture cannot
    // be written.
    if (!painter.begin(&generator)) return false;
    DrawPlan(painter, plan, bounds);
    return painter.end();
}

}  // namespace

// Page y grows downwards, hence the minus: yaw 0 gives (0, -1), up the page, and 90 gives (1, 0),
// to the right.
PlanPoint YawDirection(double yawDegrees) {
    const double radians = yawDegrees * std::numbers::pi / 180;
    return {std::sin(radians), -std::cos(radians)};
}

PlanBounds SceneBounds(const TScene& scene) {
    const TVertex& start = scene.StartPos;
    // Beginning with the start position keeps it inside the plan and gives a scene without walls a
    // valid box.
    PlanBounds bounds{start.x, start.x, start.z, start.z};
    for (const TZed& wall : scene.Walls)
        for (const TVertex* corner : {&wall.P1, &wall.P2, &wall.P3, &wall.P4}) {
            // An infinite or NaN coordinate would spoil the scale. Only that corner is skipped;
            // the wall's others still count.
            if (!std::isfinite(corner->x) || !std::isfinite(corner->z)) continue;
            bounds.minX = std::min(bounds.minX, corner->x);
            bounds.maxX = std::max(bounds.maxX, corner->x);
            bounds.minZ = std::min(bounds.minZ, corner->z);
            bounds.maxZ = std::max(bounds.maxZ, corner->z);
        }
    // Adds 4 percent on each side, but at least 0.5: a span of 100 grows to 108, and a span of 0
    // to 1. The spans are therefore above zero when LayOutPlan divides by them.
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
    // Comes to 2 * 56 + 24 + 300 = 436 pixels, so the smallest size accepted below is 452x128.
    const int besidePlan = 2 * Margin + LegendGap + LegendWidth;  // horizontal room taken
    const int room = size ? size->width : DefaultMapSide;
    const int roomHeight = size ? size->height : DefaultMapSide;
    const double availableX = room - besidePlan, availableZ = roomHeight - 2 * Margin;
    if (availableX < MinPlanSide || availableZ < MinPlanSide)
        throw UsageError("--size leaves no room for the plan beside its legend (at least " +
                         std::to_string(besidePlan + MinPlanSide) + "x" +
                         std::to_string(2 * Margin + MinPlanSide) + ")");

    PlanLayout layout;
    // The tighter side sets one scale for both axes, so the plan is not distorted: room for
    // 600x400 and spans of 30 and 10 allow 20 and 40, and 20 is used.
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
        // The legend can be taller than the plan, and then it sets the height. This is the only
        // place where legendHeight counts.
        layout.height = std::max(whole(layout.planHeight), legendHeight) + 2 * Margin;
    }
    // Centred in the room the margins and the legend leave.
    const double left = Margin + (availableX - layout.planWidth) / 2;
    // Uses the final page height, which must be set by now: 800 pixels with a plan 400 high give
    // 56 + (800 - 112 - 400) / 2 = 200.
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
    // Writable arrays, because Qt takes char** and may remove the options it handles. It keeps
    // referring to these and to qtArgc, so they are declared before the application and outlive
    // it.
    char platformOption[] = "-platform", platform[] = "offscreen";
    char* qtArgv[] = {argv0, platformOption, platform, nullptr};
    // Must exist before the first font is measured or any text is drawn.
    QGuiApplication application(qtArgc, qtArgv);

    PlanFindings findings;
    if (request.findings)
        findings = PlanFindingsOf(CheckScene(load, request.scenePath), request.scenePath);
    // Measured before the layout, which needs the legend's height, and with the same font that
    // DrawPlan sets.
    const int findingList = FindingListHeight(QFontMetrics(PlanFont()), findings.all);

    const PlanBounds bounds = SceneBounds(load.scene);
    const MaterialLooks looks = MaterialLooksOf(load);
    // The grid step of 1 only fills the place: the real one depends on the scale, which is known
    // once LayOutPlan has run.
    Plan plan{
        load.scene, looks,
        LayOutPlan(bounds, request.size, LegendHeight(load.scene.Materials.size(), findingList)), 1,
        findings, std::nullopt};
    plan.gridStep = GridStepFor(plan.layout.frame.pixelsPerUnit);

    const bool saved = IsSvg(request.imagePath)
                           ? SaveSvg(plan, bounds, request.imagePath, request.scenePath)
                           : SavePng(plan, bounds, request.imagePath);
    if (!saved) {
        std::cerr << "tarvik-scene: cannot write " << request.imagePath << "\n";
        return 1;
    }
    // Together with the scale this lets a pixel be turned back into scene coordinates. The point
    // may lie outside the picture, as the bounds need not include zero.
    const PlanPoint origin = plan.layout.frame.ToPage(0, 0);
    std::cout << request.imagePath << ": " << plan.layout.width << "x" << plan.layout.height
              << " px, " << ShortestNumber(plan.layout.frame.pixelsPerUnit)
              << " px per scene unit, x 0 z 0 at (" << ShortestNumber(origin.x) << ", "
              << ShortestNumber(origin.y) << ")\n";
    return 0;
}
