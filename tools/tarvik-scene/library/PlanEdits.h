// The geometry of editing a scene on its plan: where a dragged point snaps, what a move, a
// reshape or a newly drawn wall, floor or box makes of an object's numbers, which object lies
// under a point, and which way the start looks.
//
// Plain functions on an object's numbers (ObjectNumbers.h): a wall's material and corners, a
// box's material, origin, sizes and face flags. No Qt, no file, no window: the editing session
// (EditSession.h) turns the pointer into these calls and their numbers into edits of the file.
//
// Units: scene units for coordinates (x and z on the plan, y up), degrees for the yaw; the
// grid, heights and typed lengths in the file's units (TFileUnits).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "library/ObjectNumbers.h"
#include "library/PlanGeometry.h"
#include "scene/SceneReader.h"
#include "scene/uScena.h"

// How far a new wall reaches above its floor unless the author says otherwise.
inline constexpr double NewWallHeight = 2.5;

// The numbers the author typed: the reader multiplies the file's coordinates by the scene's
// scale ("Meritko"). The grid, the heights and the lengths the author gives count in the file's
// units, and a number the plan computes is tidied there, so that one step of 0.1 turns the file's
// 1.2 into 1.3 whatever the scale. A scale of 0 (every wall a point) counts as 1: no edit of
// such a scene is written anyway.
struct TFileUnits {
    double scale = 1;
    double ToFile(double scene) const { return scene / Scale(); }
    double ToScene(double file) const { return file * Scale(); }
    double Scale() const { return scale != 0 ? scale : 1; }
};

// A number as the file would write it, to nine decimals where a double holds them, and back in
// scene units: the binary rounding of sums of decimals (2.3000000000000003) does not reach the
// file.
double Tidy(double value, TFileUnits units = {});

// The value at the nearest multiple of grid (in the file's units); the value itself for a grid
// of 0 or less.
double Snapped(double value, double grid, TFileUnits units = {});
PlanSpot Snapped(PlanSpot spot, double grid, TFileUnits units = {});

// The finest decimal step (1, 0.1, 0.01, …, in the file's units) no larger than what one pixel of
// the plan spans: what a free drag can mean, and so the digits it writes.
double PointerStep(double pixelsPerUnit, TFileUnits units = {});

// An object's walls as the scene holds them: the rectangle round their corners seen from above,
// and their lowest and highest point. Inverted (x0 > x1) for an object that makes no wall.
struct TObjectExtent {
    double x0, x1, z0, z1, bottom, top;
};
TObjectExtent ExtentOf(const TScene& scene, const TObjectSource& object);

// What a dragged point holds to, the strongest first: another object's end or corner, a point
// on another wall's line, the grid; or nothing (Ctrl: free, to the pointer's own precision).
enum class TSnapKind { End, Line, Grid, Free, Axis /* held to 0°, 45° or 90° by Shift */ };
struct TSnap {
    PlanSpot at;
    TSnapKind kind = TSnapKind::Free;
    std::optional<std::size_t> object;  // the object of the end or line, by its index
};

// What a dragged point may hold to: the corners of objects seen from above and the lines
// between them.
struct TSnapTargets {
    struct End {
        PlanSpot at;
        std::size_t object;
    };
    struct Line {
        PlanSpot from, to;
        std::size_t object;
    };
    std::vector<End> ends;
    std::vector<Line> lines;
};
// The ends and lines of the scene's objects but those left out (the ones dragged) and those
// wholly above eyeY (an upper storey, which the plan fades).
TSnapTargets SnapTargetsOf(const TScene& scene, const TSceneSources& sources,
                           const std::vector<std::size_t>& leftOut, double eyeY);

// Where a dragged point lands: on the nearest end within reach, else on the nearest line within
// reach (at a grid step along a line that runs along x or z, keeping the line's own number),
// else on the grid. A grid of 0 or less only tidies the point.
TSnap SnapPoint(PlanSpot point, const TSnapTargets& targets, double reach, double grid,
                TFileUnits units = {});

// The point to held to 0°, 45° or 90° from from, as far along that direction as to reaches, the
// length on the grid (in the file's units) when grid > 0.
PlanSpot AxisLocked(PlanSpot from, PlanSpot to, double grid, TFileUnits units = {});

// The object moved by the offset; a box's sizes and flags, and the material, stay.
TObjectNumbers Moved(TObjectNumbers numbers, const TVertex& by, TFileUnits units = {});

// The object's outline seen from above, corner by corner: a wall's four corners in their
// order, a box's rectangle.
std::vector<PlanSpot> OutlineOf(const TObjectNumbers& numbers);

// How far a drag moves a selection: the corner of the grabbed object nearest the press moves
// with the pointer (from pressed to now) and lands on the grid, and so the whole selection
// moves by whole steps to where that corner lies on the grid. y stays.
TVertex DragOffset(const std::vector<PlanSpot>& grabbed, PlanSpot pressed, PlanSpot now,
                   double grid, TFileUnits units = {});
// The corner of the grabbed outline nearest the press: the one a drag carries onto the grid or
// onto what it snaps to.
PlanSpot AnchorOf(const std::vector<PlanSpot>& grabbed, PlanSpot pressed);

// The points of an object that a drag reshapes: an upright wall's two ends (each where two of
// its corners stand one above the other) and a horizontal wall's four corners. None for a box
// or a slanted wall.
std::vector<PlanSpot> HandlesOf(const TObjectNumbers& numbers);

// The object with its handle at handle dragged to to: an upright wall's corners at that end
// all go there; a horizontal wall's corners that share the handle's x take to's x, and those
// that share its z take to's z, so a rectangle stays one and any other outline moves only
// that corner. Anything else is returned as it is.
TObjectNumbers Reshaped(TObjectNumbers numbers, PlanSpot handle, PlanSpot to);

// What a drag draws, from one corner to the other.
enum class TDrawKind {
    Wall,   // upright, from one end to the other, from bottom to bottom + height
    Floor,  // a horizontal rectangle at bottom
    Box,    // a box standing on bottom, height tall, with all six faces
};
// The object a drag from from to to draws in the material numbered material, height tall in
// the file's units; none when it would have no extent (a wall's ends together, a floor or box
// without width or depth, a box without height).
std::optional<TObjectNumbers> Drawn(TDrawKind kind, double material, PlanSpot from, PlanSpot to,
                                    double bottom, double height, TFileUnits units = {});

// Where a drawing from from ends when the author types its size in the file's units: a wall
// as long as one number says, towards toward; a floor's or box's two sides ("3x4", along x then
// z), on toward's side of from. "." and "," both mark decimals. None for text that says no
// such size.
std::optional<PlanSpot> TypedEnd(TDrawKind kind, PlanSpot from, PlanSpot toward,
                                 std::string_view typed, TFileUnits units = {});

// The object under the point: a wall other than a floor within reach, as WallUnder finds it (a
// box for a click on any of its faces); else a box whose outline holds the point and which
// stands on the walker's storey (bottom no higher than eyeY); else the floor WallUnder finds.
std::optional<std::size_t> ObjectUnder(const TScene& scene, const TSceneSources& sources, double x,
                                       double z, double reach, double eyeY);

// Where the start stands once dragged to (x, z): on the floor there that the walker's rule
// finds from its eye (the highest no higher than the start and the standing eye height), as
// high above it as the start stood above its own floor; where no floor is, at its height.
TVertex StartLanding(const TScene& scene, double x, double z);

// The yaw that looks from from towards to: 0 along -z (up the plan), positive towards +x, in
// (-180, 180]. step > 0 rounds it to whole steps.
double YawToward(PlanSpot from, PlanSpot to, double step = 0);
