// The page of map: the plan with its legend beside it, into a PNG or an SVG picture.
#include "library/PlanPage.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

namespace {

// The legend's vertical unit: LegendHeight counts in it and LegendCursor advances by it, so the
// room reserved and the rows drawn change together.
constexpr int RowHeight = 20;

// ---------------------------------------------------------------------------------------------
// The legend column: materials, line styles, scale, and the findings' list.

constexpr int LineStyleRows = 6;  // wall, passable, transparent, slanted, no material, start

// Room for a finding's text beside its mark, in the legend column.
constexpr int FindingTextIndent = 28;

// Both the measuring in FindingListHeight and the drawing in DrawFindingList go through this box,
// so they wrap alike as long as they use the same font. The text gets 300 - 28 - 8 = 264 pixels of
// width; the huge height leaves the wrapping unlimited. A box is at least one row high, so a short
// text still has room for its mark.
QRectF FindingTextBox(const QFontMetrics& metrics, double left, double top, const QString& text) {
    const int width = LegendWidth - FindingTextIndent - 8;
    const QRect needed = metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text);
    return QRectF(left + FindingTextIndent, top, width, std::max(needed.height(), RowHeight));
}

// The heading and the wrapped lines of the findings' list.
int FindingListHeight(const QFontMetrics& metrics, const std::vector<FindingMark>& findings) {
    // No findings take no room, matching DrawFindingList, which then draws not even a heading.
    if (findings.empty()) return 0;
    double height = RowHeight;
    for (const FindingMark& finding : findings)
        height += FindingTextBox(metrics, 0, 0, finding.text).height() + 4;
    // The row counted at the start is the heading; this one is the blank row DrawFindingList
    // leaves above it. The 4 pixels after each text are repeated there and must stay equal.
    return int(std::ceil(height)) + RowHeight;
}

// With 3 materials and no findings this gives 20 * (3 + 6 + 8) = 340 pixels. A row added to one of
// the legend's blocks must be counted here too.
int LegendHeight(std::size_t materials, int findingListHeight) {
    // Two headings with a blank row after each block, and the scale bar's two rows.
    return RowHeight * int(materials + LineStyleRows + 2 + 2 + 2 + 2) + findingListHeight;
}

// The place of the next legend row, passed by reference from block to block so that each starts
// where the one before it ended. top is the row's upper edge, and Sample lies on its middle line.
struct LegendCursor {
    double left;
    double top;
    QPointF Sample() const { return {left, top + RowHeight / 2.0}; }
    // drawText takes a baseline, so the text starts about half a letter height below the row's
    // middle. The 44 leaves 10 pixels after a sample 34 wide.
    QPointF Text() const { return {left + 44, top + RowHeight / 2.0 + PlanFontPixels / 2.0 - 1}; }
    void Next(int rows = 1) { top += RowHeight * rows; }
};

// Goes through DrawWallLine with a path, as wide as the colour samples of the materials.
void DrawLegendLine(QPainter& painter, const LegendCursor& row, const QPen& pen) {
    QPainterPath path(row.Sample());
    path.lineTo(row.Sample() + QPointF(34, 0));
    DrawWallLine(painter, path, pen);
}

void DrawHeading(QPainter& painter, LegendCursor& row, const QString& text) {
    QFont bold = painter.font();
    bold.setBold(true);
    // Without the save and restore, the bold font would stay on the painter and change the rows
    // below, including the widths DrawFindingList measures from the painter's font.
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
        // The looks are keyed by the material's address, so they must have been built from this
        // very plan.scene; an equal material in a copy of the scene would not be found.
        const MaterialLook& look = plan.looks.at(&material);
        QColor colour = look.colour;
        if (material.Transparent) colour.setAlpha(HalfTone);
        painter.setPen(QPen(colour.darker(160), 1));
        painter.setBrush(colour);
        painter.drawRect(QRectF(row.left, row.top + 4, 34, RowHeight - 8));
        // Resets the fill, which would otherwise stay set on the painter after the last material.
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
    // These five rows and the start's row below make up LineStyleRows; a style added here must
    // raise that constant. The dashed and dotted pens have flat caps because round ones lengthen
    // every dash by the pen's width and would close the gaps.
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
    // One row for the start's line and one blank before the scale.
    row.Next(2);
}

void DrawScaleBar(QPainter& painter, const Plan& plan, LegendCursor& row) {
    DrawHeading(painter, row, "Scale");
    // The bar is as long as one grid square is wide on the page: a step of 5 units at 20 pixels
    // per unit gives 100 pixels. The flat cap below keeps it from growing past its ends.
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
    if (plan.findings.all.empty()) return;
    row.Next();
    DrawHeading(painter, row, "Findings");
    // Relies on the painter carrying PlanFont, set in DrawPlanPageOn, since PlanLegendHeight
    // reserved the room with that font's metrics.
    const QFontMetrics metrics(painter.font());
    for (std::size_t i = 0; i < plan.findings.all.size(); ++i) {
        const QString& text = plan.findings.all[i].text;
        const QRectF box = FindingTextBox(metrics, row.left, row.top, text);
        // The mark sits on the first row of the box, however many lines the text wraps to, and
        // findings are numbered from 1.
        DrawFindingMark(painter, QPointF(row.left + FindingRadius, row.top + RowHeight / 2.0),
                        int(i + 1));
        painter.setPen(PlanTextColour);
        painter.drawText(box, Qt::TextWordWrap | Qt::AlignVCenter, text);
        // Advances by the measured height instead of whole rows, because a wrapped text may take
        // any height.
        row.top += box.height() + 4;
    }
}

void DrawLegend(QPainter& painter, const Plan& plan) {
    // The blocks share this one cursor, so their order here is their order down the page.
    LegendCursor row{double(plan.layout.legendLeft), double(PageMargin)};
    DrawMaterialRows(painter, plan, row);
    DrawLineStyleRows(painter, row);
    DrawScaleBar(painter, plan, row);
    DrawFindingList(painter, plan, row);
}

void DrawPlanPageOn(QPainter& painter, const Plan& plan, const PlanBounds& bounds) {
    // Must come before the legend, whose texts are measured and drawn in the painter's current
    // font.
    painter.setFont(PlanFont());
    painter.setRenderHint(QPainter::Antialiasing);
    // Comes before all other drawing, which it would cover; it also gives every pixel of a PNG a
    // value, since a new QImage starts uninitialised.
    painter.fillRect(QRect(0, 0, plan.layout.width, plan.layout.height), PageColour);
    DrawScenePlan(painter, plan, bounds);
    DrawLegend(painter, plan);
}

// ---------------------------------------------------------------------------------------------
// Output.

}  // namespace

bool SavePlanPng(const Plan& plan, const PlanBounds& bounds, const std::string& path) {
    QImage image(plan.layout.width, plan.layout.height, QImage::Format_RGB32);
    QPainter painter(&image);
    DrawPlanPageOn(painter, plan, bounds);
    // Painting has to be finished before the image is saved. The result is that of the save, so a
    // path that cannot be written gives false.
    painter.end();
    return image.save(QString::fromStdString(path), "PNG");
}

bool SavePlanSvg(const Plan& plan, const PlanBounds& bounds, const std::string& path,
                 const std::string& scenePath) {
    QSvgGenerator generator;
    generator.setFileName(QString::fromStdString(path));
    generator.setSize(QSize(plan.layout.width, plan.layout.height));
    // The same numbers as the size, so the drawing's coordinates are page pixels without scaling.
    generator.setViewBox(QRect(0, 0, plan.layout.width, plan.layout.height));
    generator.setResolution(96);  // one pixel of the plan is one CSS pixel
    generator.setTitle("Plan of " + QString::fromStdString(scenePath));
    QPainter painter;
    // The painter is begun by hand so that a file that cannot be opened is reported as false
    // before anything is drawn.
    if (!painter.begin(&generator)) return false;
    DrawPlanPageOn(painter, plan, bounds);
    return painter.end();
}

// Measures with PlanFont directly, without a painter, so the height can be known before a page
// exists to draw on. QFontMetrics needs a running QGuiApplication.
int PlanLegendHeight(std::size_t materials, const std::vector<FindingMark>& findings) {
    return LegendHeight(materials, FindingListHeight(QFontMetrics(PlanFont()), findings));
}
