// Geometry of a loaded scene that the eye misses: walls drawn as nothing, walls drawn twice or
// fighting over one plane, and a start the walker cannot leave.
//
// Plain functions on the scene model; they find, tarvik-scene check words. Walls are taken as
// GL draws a quad: the triangles P1 P2 P3 and P1 P3 P4. Pairs of walls are searched per plane,
// sorted along one axis, so a scene of the largest size is checked in well under a second.
// Units: scene units (the walls as scaled); indices into TScene::Walls.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "scene/SceneReader.h"
#include "scene/uScena.h"

// Drawn walls (those with a material) of zero area: their corners repeat or lie on one line.
std::vector<std::size_t> DegenerateWalls(const TScene& scene);

struct TWallPair {
    std::size_t first;  // the earlier wall in the list
    std::size_t later;
};

// Drawn walls (those with a material) with the same four corners as an earlier drawn wall, in
// any order; each later wall is paired with the first of its corners.
std::vector<TWallPair> IdenticalWalls(const TScene& scene);

// Drawn walls of different materials that share a plane and overlap there with an area above
// zero, so that the depth test picks between them pixel by pixel. Identical walls are left to
// IdenticalWalls. Each pair once, in list order.
std::vector<TWallPair> OverlappingWalls(const TScene& scene);

// A floor or ceiling that stops the walker, right above the start's feet and lower than his
// standing eye height: no step can be taken until he crouches, or ever, when it lies lower
// than his crouching eye height too.
struct TLowCeiling {
    std::size_t wall;
    double height;  // above the feet
};
std::optional<TLowCeiling> LowCeilingAboveStart(const TScene& scene);

// A box around the start whose four sides and top stop the walker and whose bottom, or a floor
// inside it, holds him: he can never leave it. The first such box in the file.
struct TEnclosingBox {
    std::size_t object;              // the box, in the sources' objects
    std::vector<std::size_t> faces;  // the box's faces present, in face order
};
std::optional<TEnclosingBox> BoxAroundStart(const TScene& scene, const TSceneSources& sources);
