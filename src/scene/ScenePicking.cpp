// Picking a wall in the 3D view.
#include "scene/ScenePicking.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "scene/SceneDrawingCulling.h"

namespace {

// A determinant this small against the lengths it is made of: the sight runs in the plane.
constexpr double ParallelTolerance = 1e-12;
// Walls met closer together than this along the sight lie in one plane.
constexpr double SamePlaceTolerance = 1e-9;  // scene units

TVertex Minus(const TVertex& a, const TVertex& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

TVertex Cross(const TVertex& a, const TVertex& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double Dot(const TVertex& a, const TVertex& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

double Length(const TVertex& a) {
    return std::sqrt(Dot(a, a));
}

// Where along the sight it meets the triangle abc, edges included (Moller and Trumbore's
// barycentric test).
std::optional<double> SightMeetsTriangle(const TSight& sight, const TVertex& a, const TVertex& b,
                                         const TVertex& c) {
    const TVertex along = Minus(sight.to, sight.from);
    const TVertex edge1 = Minus(b, a), edge2 = Minus(c, a);
    const TVertex p = Cross(along, edge2);
    const double det = Dot(edge1, p);
    const double scale = Length(along) * Length(edge1) * Length(edge2);
    if (std::abs(det) <= ParallelTolerance * scale) return std::nullopt;
    const TVertex s = Minus(sight.from, a);
    const double u = Dot(s, p) / det;
    if (u < 0 || u > 1) return std::nullopt;
    const TVertex q = Cross(s, edge1);
    const double v = Dot(along, q) / det;
    if (v < 0 || u + v > 1) return std::nullopt;
    const double t = Dot(edge2, q) / det;
    if (t < 0 || t > 1) return std::nullopt;
    return t;
}

// The place of a wall's material in Materials: the frame draws materials in that order.
std::size_t DrawingRank(const TScene& scene, const TZed& wall) {
    std::size_t rank = 0;
    for (const TMaterial& material : scene.Materials) {
        if (&material == wall.Material) break;
        ++rank;
    }
    return rank;
}

}  // namespace

std::optional<double> SightMeetsWall(const TSight& sight, const TZed& wall) {
    const auto first = SightMeetsTriangle(sight, wall.P1, wall.P2, wall.P4);
    const auto second = SightMeetsTriangle(sight, wall.P2, wall.P3, wall.P4);
    if (first && second) return std::min(*first, *second);
    return first ? first : second;
}

std::optional<std::size_t> FirstWallOnSight(const TScene& scene, const TSight& sight) {
    const std::vector<bool> canShow = WallsThatCanShow(scene);
    const double samePlace = SamePlaceTolerance / Length(Minus(sight.to, sight.from));
    std::optional<std::size_t> nearest;
    double nearestAt = 0;
    for (std::size_t i = 0; i < scene.Walls.size(); ++i) {
        if (!canShow[i]) continue;
        const std::optional<double> at = SightMeetsWall(sight, scene.Walls[i]);
        if (!at) continue;
        // Walls in one plane: the depth test keeps the one drawn first.
        const bool nearer =
            !nearest || *at < nearestAt - samePlace ||
            (*at <= nearestAt + samePlace &&
             DrawingRank(scene, scene.Walls[i]) < DrawingRank(scene, scene.Walls[*nearest]));
        if (nearer) {
            nearest = i;
            nearestAt = *at;
        }
    }
    return nearest;
}
