// The scene's geometry seen from above, for the plan window.
#include "library/PlanGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

using Flat = PlanSpot;

// Keeps the order P1 to P4, so neighbours in the array, with the last joined to the first, are the
// outline's edges that OutlineContains and DistanceOnPlan walk.
std::array<Flat, 4> Corners(const TZed& wall) {
    return {{{wall.P1.x, wall.P1.z},
             {wall.P2.x, wall.P2.z},
             {wall.P3.x, wall.P3.z},
             {wall.P4.x, wall.P4.z}}};
}

double DistanceToSegment(Flat p, Flat a, Flat b) {
    const double dx = b.x - a.x, dz = b.z - a.z;
    const double length2 = dx * dx + dz * dz;
    // t is the share of the way from a to b at the foot of the perpendicular. Coinciding ends give
    // t = 0, which avoids dividing by zero and measures to a; the clamp below makes a point beyond
    // an end measure to that end.
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.z - (a.z + t * dz));
}

// The highest floor over the point, among those for which accept holds.
template <typename Accept>
std::optional<std::size_t> HighestFloor(const TScene& scene, double x, double z, Accept accept) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < scene.Walls.size(); ++i) {
        const TZed& wall = scene.Walls[i];
        if (wall.Plane != PlaneY || !accept(wall.P1.y) || !FloorCovers(wall, x, z)) continue;
        // The height is read from P1 alone. The strict comparison keeps the earliest wall in the
        // scene's order when floors lie equally high.
        if (!best || wall.P1.y > scene.Walls[*best].P1.y) best = i;
    }
    return best;
}

}  // namespace

std::optional<std::size_t> FloorUnder(const TScene& scene, double x, double z, double eyeY) {
    if (auto below = HighestFloor(scene, x, z, [eyeY](double y) { return y <= eyeY; }))
        return below;
    // Reached only when every floor over the point lies above the eye; the highest of them is
    // taken then.
    return HighestFloor(scene, x, z, [](double) { return true; });
}

std::pair<PlanSpot, PlanSpot> EdgeOnPlan(const TZed& wall) {
    const auto corners = Corners(wall);
    // A wall in PlaneX runs along z, so its corners are ordered by z; otherwise they are ordered
    // by x.
    const auto along = [&](Flat c) { return wall.Plane == PlaneX ? c.z : c.x; };
    const auto [first, last] = std::minmax_element(
        corners.begin(), corners.end(), [&](Flat a, Flat b) { return along(a) < along(b); });
    return {*first, *last};
}

bool OutlineContains(const TZed& wall, double x, double z) {
    const auto corners = Corners(wall);
    bool inside = false;
    for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
        const Flat a = corners[i], b = corners[j];
        // Even-odd rule: each edge crossed at a greater x flips the answer. For a square from 0 to
        // 4 and the point (1, 2), only the edge at x = 4 counts, so the point is inside. The first
        // test also skips edges of constant z, so the division never meets a zero.
        if ((a.z > z) != (b.z > z) && x < a.x + (z - a.z) * (b.x - a.x) / (b.z - a.z))
            inside = !inside;
    }
    return inside;
}

double DistanceOnPlan(const TZed& wall, double x, double z) {
    const auto corners = Corners(wall);
    const Flat p{x, z};
    if (wall.Plane == PlaneX || wall.Plane == PlaneZ) {
        const auto [first, last] = EdgeOnPlan(wall);
        return DistanceToSegment(p, first, last);
    }
    if (OutlineContains(wall, x, z)) return 0;
    double nearest = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < corners.size(); ++i)
        nearest = std::min(nearest, DistanceToSegment(p, corners[i], corners[(i + 1) % 4]));
    return nearest;
}

std::optional<std::size_t> WallUnder(const TScene& scene, double x, double z, double reach,
                                     double eyeY) {
    std::optional<std::size_t> nearest;
    double nearestDistance = reach;
    for (std::size_t i = 0; i < scene.Walls.size(); ++i) {
        if (scene.Walls[i].Plane == PlaneY) continue;
        const double distance = DistanceOnPlan(scene.Walls[i], x, z);
        // A wall exactly at reach still counts, and among equally near walls the last in the
        // scene's order wins, unlike in HighestFloor.
        if (distance <= nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    if (nearest) return nearest;
    return FloorUnder(scene, x, z, eyeY);
}

double LandingHeight(const TScene& scene, const TWalker& walker, double x, double z) {
    const TVertex feet = FeetOf(walker);
    const auto floor = FloorUnder(scene, x, z, feet.y + walker.EyeHeight);
    return floor ? scene.Walls[*floor].P1.y : feet.y;
}

TWalker WalkerSentTo(const TScene& scene, TWalker walker, double x, double z) {
    // LandingHeight has to read the walker's old feet, which it does because the argument is
    // worked out before PlaceFeet moves them.
    PlaceFeet(walker, {x, LandingHeight(scene, walker, x, z), z});
    walker.VSpeed = 0;
    walker.FallStep = RestingFallStep;
    walker.KeyFlags &= uint8_t(~KeyCrouch);
    return walker;
}
