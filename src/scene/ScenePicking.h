// Picking a wall in the 3D view: which wall a line of sight through one pixel meets first, as
// the frame draws the walls.
//
// A line of sight runs from the near plane of the view to its far plane: what lies before or
// beyond them is clipped and never drawn, so it is never met. A wall is met on either face (the
// drawing culls no face), edges and corners included, as Mesa draws a quad: the two triangles
// either side of the diagonal P2-P4 (GL leaves the split to the driver; a flat quad, as walls
// mostly are, is the same however it is split, and a pixel test holds this one to Mesa's).
// Only the walls a frame can show are met (WallsThatCanShow): never a wall of no material, nor
// one that repeats the corners of a wall drawn before it. A line of sight in a wall's plane meets
// nothing of it, as a wall seen edge-on leaves no pixel. Pure geometry, no GL: the window hands
// in the line of sight its frame's matrices give.
//
// Units: scene units; a place along a line of sight is a fraction, 0 at its start, 1 at its end.
#pragma once

#include <cstddef>
#include <optional>

#include "scene/uScena.h"

struct TSight {
    TVertex from;  // on the near plane
    TVertex to;    // on the far plane
};

// Where along the sight it meets the wall; none when it passes by or runs in the wall's plane.
std::optional<double> SightMeetsWall(const TSight& sight, const TZed& wall);

// The wall (its place in Walls) the sight meets nearest its start; of walls met at one place
// (in one plane), the one the frame draws first, whose fragments the depth test keeps: of the
// material listed first, then the first in Walls. None when it meets no wall a frame can show.
std::optional<std::size_t> FirstWallOnSight(const TScene& scene, const TSight& sight);
