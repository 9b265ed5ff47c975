// The geometry of editing a scene on its plan: where a dragged point snaps, what a move, a
// reshape or a newly drawn wall, floor or box makes of an object's numbers, which object lies
// under a point, and which way the start looks.
//
// Plain functions on an object's numbers (ObjectNumbers.h): a wall's material and corners, a
// box's material, origin, sizes and face flags. No Qt, no file, no window: the editing session
// (EditSession.h) turns the pointer into these calls and their numbers into edits of the file.
//
// Units: scene units for coordinates (x and z on the plan, y up), degrees for the yaw.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "library/ObjectNumbers.h"
#include "library/PlanGeometry.h"
#include "scene/SceneReader.h"
#include "scene/uScena.h"

// How far a new wall reaches above its floor unless the author says otherwise.
inline constexpr double NewWallHeight = 2.5;

// The value at the nearest multiple of grid; the value itself for a grid of 0 or less.
double Snapped(double value, double grid);
PlanSpot Snapped(PlanSpot spot, double grid);

// The object moved by the offset; a box's sizes and flags, and the material, stay.
TObjectNumbers Moved(TObjectNumbers numbers, const TVertex& by);

// The object's outline seen from above, corner by corner: a wall's four corners in their
// order, a box's rectangle.
std::vector<PlanSpot> OutlineOf(const TObjectNumbers& numbers);

// How far a drag moves a selection: the corner of the grabbed object nearest the press moves
// with the pointer (from pressed to now) and lands on the grid, and so the whole selection
// moves by whole steps to where that corner lies on the grid. y stays.
TVertex DragOffset(const std::vector<PlanSpot>& grabbed, PlanSpot pressed, PlanSpot now,
                   double grid);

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
// The object a drag from from to to draws in the material numbered material; none when it
// would have no extent (a wall's ends together, a floor or box without width or depth, a box
// without height).
std::optional<TObjectNumbers> Drawn(TDrawKind kind, double material, PlanSpot from, PlanSpot to,
                                    double bottom, double height);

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
