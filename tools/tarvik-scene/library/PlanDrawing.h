// The drawing of a scene's plan onto any QPainter: grid, floors, walls, the start, check's
// findings and the walker, at the layout the caller gives. `map` draws it into its picture
// (and adds its legend), the plan window of `view --plan` onto the screen.
//
// Owns the plan's look (colours, line styles, marks); does not lay out a page (PlanLayout.h
// does), work out what the plan shows (PlanContent.h does), load a scene or know a window.
//
// Units: scene units for the scene, page pixels (y down) for the drawing, degrees for angles.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QString>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "library/PlanLayout.h"
#include "scene/uScena.h"

inline constexpr int PlanFontPixels = 12;
inline constexpr double WallPenPixels = 3;
inline constexpr double FindingRadius = 9;
// The start's mark: a dot, and an arrow this long from it along the start's yaw.
inline constexpr double StartDotRadius = 5;
inline constexpr double StartArrowPixels = 28;
inline constexpr int HalfTone = 128;       // alpha of transparent materials
inline constexpr int OutlineDarker = 160;  // a floor's outline against its fill (QColor::darker)
inline const QColor PageColour(255, 255, 255);  // under the plan, in a picture and a window
inline const QColor PlanTextColour(40, 40, 40);
inline const QColor NoMaterialColour(255, 0, 0);
// The walker's feet; the wedge of his view is the same colour, half transparent.
inline const QColor WalkerColour(0, 0, 255);

QFont PlanFont();
// A coordinate as the plan writes it: the shortest form that reads back, never "-0".
QString Coordinate(double value);

// What the plan shows of each material.
struct MaterialLook {
    std::string section;  // the section the reader read it from
    QColor colour;        // the texture's mean colour, white when it has none
    QColor outline;       // its floors' outlines: the colour darker
};
using MaterialLooks = std::unordered_map<const TMaterial*, MaterialLook>;

// A finding of check that lies somewhere in the scene.
struct FindingMark {
    TVertex at;    // scene units
    QString text;  // the finding as check words it, without the file's name
};
// Check's findings that lie somewhere, numbered in check's order from 1. A mark is drawn for
// the first finding at each point of the plan: a later one there (a stack of coinciding walls
// flickers pair by pair) would only lie under it.
struct PlanFindings {
    std::vector<FindingMark> all;
    std::vector<std::size_t> marked;  // indices into all, in order
};

// What one drawing of the plan shows; the scene, its looks and findings are the caller's.
struct Plan {
    const TScene& scene;
    const MaterialLooks& looks;
    PlanLayout layout;
    double gridStep = 1;  // scene units
    const PlanFindings& findings;
    // Floors higher than this (the walker's eye) are drawn faded; none fades nothing.
    std::optional<double> fadeAbove;
};

// Grid lines at least this far apart, in pixels, at 1, 2 or 5 times a power of ten.
double GridStepFor(double pixelsPerUnit);

QPointF Page(const Plan& plan, double x, double z);

// Everything of the scene within the plan area of the layout: the grid over the bounds (with
// its coordinates in the margins), floors, walls, the start and the findings' marks. The page
// itself is not cleared.
void DrawScenePlan(QPainter& painter, const Plan& plan, const PlanBounds& gridBounds);

// The walker: a dot at his feet, and the wedge of his view along yaw, fieldOfView wide.
void DrawWalker(QPainter& painter, QPointF feet, double yaw, double fieldOfView);
// The page pixels DrawWalker touches.
QRect WalkerReach(QPointF feet, double yaw, double fieldOfView);

// The pieces the legend of `map` shows as samples.
void DrawWallLine(QPainter& painter, const QPainterPath& path, const QPen& pen);
void DrawStartMark(QPainter& painter, QPointF at, double yaw);
void DrawFindingMark(QPainter& painter, QPointF at, int number);
