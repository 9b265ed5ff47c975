// What the plan window asks of the scene's geometry seen from above: which wall lies under a
// point of the plan, and where the walker lands when sent to one.
//
// Plain functions on the scene model and the walker; no Qt, no OpenGL, no window.
//
// Units: scene units for points and distances (x and z on the plan, y up), degrees for angles.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>

#include "scene/Walker.h"
#include "scene/uScena.h"

// How the pointer meets the plan, in the plan's pixels.
inline constexpr double PointingReachPixels = 6;  // how near the pointer must be to a wall's line
inline constexpr double ClickSlopPixels = 4;      // a press and release this close are a click

// A point of the plan: scene x and z.
struct PlanSpot {
    double x = 0, z = 0;
};

// An upright wall in an axis plane (PlaneX or PlaneZ) is seen edge-on: the line between its
// two corners farthest apart along that plane.
std::pair<PlanSpot, PlanSpot> EdgeOnPlan(const TZed& wall);

// How far the point (x, z) lies from the wall as the plan shows it: an upright wall in an axis
// plane is the line between its farthest corners, any other wall its four-cornered outline,
// which a point inside touches (distance 0).
double DistanceOnPlan(const TZed& wall, double x, double z);

// Whether the point lies within the wall's outline seen from above.
bool OutlineContains(const TZed& wall, double x, double z);

// The floor (PlaneY) the walker's rule (FloorCovers) finds under the point: the highest no
// higher than eyeY, else the highest there; none when no floor covers the point.
std::optional<std::size_t> FloorUnder(const TScene& scene, double x, double z, double eyeY);

// The wall the plan shows under the point: the nearest wall other than a floor within reach;
// else the highest floor (PlaneY) that covers the point (FloorCovers, the walker's rule) and
// lies no higher than eyeY, else the highest there (FloorUnder). None when neither is there.
std::optional<std::size_t> WallUnder(const TScene& scene, double x, double z, double reach,
                                     double eyeY);

// The height the walker's feet land at when sent to (x, z): the highest floor there no higher
// than his eye, else the highest floor there, else his feet's present height.
double LandingHeight(const TScene& scene, const TWalker& walker, double x, double z);

// The walker sent to (x, z): feet at LandingHeight, angles kept, standing (vertical speed 0),
// the crouch ended (he rises as soon as there is room, as after letting the key go).
TWalker WalkerSentTo(const TScene& scene, TWalker walker, double x, double z);
