// Walls drawn as nothing, drawn twice or fighting over one plane; starts with no way out.
#include "library/WallChecks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "scene/Walker.h"

namespace {

// A wall's area, and an overlap's, counts as zero below this share of the wall's own size
// (its longest corner distance squared, or its area): rounding, not geometry.
constexpr double ZeroShare = 1e-12;
// Planes are told apart by their unit normal and offset rounded to this step: walls closer
// than that are one plane to the depth buffer as well.
constexpr double PlaneStep = 1e-6;

using Triangle = std::array<TVertex, 3>;

TVertex Minus(const TVertex& a, const TVertex& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

TVertex Cross(const TVertex& a, const TVertex& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double Length(const TVertex& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

std::array<TVertex, 4> Corners(const TZed& wall) {
    return {wall.P1, wall.P2, wall.P3, wall.P4};
}

// The wall as GL draws a quad: two triangles sharing the diagonal P1 P3.
std::array<Triangle, 2> Triangles(const TZed& wall) {
    return {{{wall.P1, wall.P2, wall.P3}, {wall.P1, wall.P3, wall.P4}}};
}

// Left unnormalised on purpose: its length is twice the triangle's area, which IsDegenerate and
// Flatten both rely on.
TVertex Normal(const Triangle& t) {
    return Cross(Minus(t[1], t[0]), Minus(t[2], t[0]));
}

// Also keeps NaN out of the sorts and the map below, whose ordering would break on values that
// compare false with everything.
bool IsFinite(const TZed& wall) {
    for (const TVertex& c : Corners(wall))
        if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) return false;
    return true;
}

// Goes over all six pairs, so the diagonals count as well as the edges. The square is kept because
// it is compared with an area.
double LongestSpanSquared(const TZed& wall) {
    const auto corners = Corners(wall);
    double longest = 0;
    for (std::size_t i = 0; i < corners.size(); ++i)
        for (std::size_t j = i + 1; j < corners.size(); ++j) {
            const TVertex d = Minus(corners[i], corners[j]);
            longest = std::max(longest, d.x * d.x + d.y * d.y + d.z * d.z);
        }
    return longest;
}

// Measured against the wall's own size, so tiny walls are not taken for empty ones. A 2 by 2
// square has a doubled area of 8 against a limit of 8e-12. The comparison includes equality
// because four equal corners give 0 on both sides.
bool IsDegenerate(const TZed& wall) {
    const auto triangles = Triangles(wall);
    const double twiceArea = Length(Normal(triangles[0])) + Length(Normal(triangles[1]));
    return twiceArea <= ZeroShare * LongestSpanSquared(wall);
}

bool IsDrawn(const TZed& wall) {
    return wall.Material != nullptr && IsFinite(wall);
}

// A wall without a material does not stop anyone, so the null test must come before Passable is
// read.
bool Stops(const TZed& wall) {
    return wall.Material != nullptr && !wall.Material->Passable;
}

// The corners in a fixed order, whatever order the wall gives them in.
std::array<double, 12> SortedCorners(const TZed& wall) {
    auto corners = Corners(wall);
    // Orders by x, then y, then z, so walls that start at another corner or run the other way
    // round give the same twelve numbers. The comparison is exact, without a tolerance.
    std::sort(corners.begin(), corners.end(), [](const TVertex& a, const TVertex& b) {
        return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
    });
    std::array<double, 12> flat{};
    for (std::size_t i = 0; i < 4; ++i) {
        flat[3 * i] = corners[i].x, flat[3 * i + 1] = corners[i].y, flat[3 * i + 2] = corners[i].z;
    }
    return flat;
}

// ---------------------------------------------------------------------------------------------
// Triangles in their plane

using Point = std::array<double, 2>;

struct PlaneKey {
    int axis;  // the normal's largest component: the axis dropped to lay the plane flat
    std::array<long long, 4> rounded;  // unit normal and offset, in PlaneSteps

    // Supplies both the ordering that FlatTriangles sorts by and the inequality that ends the
    // search in OverlappingWalls.
    auto operator<=>(const PlaneKey&) const = default;
};

struct FlatTriangle {
    PlaneKey plane;
    std::size_t wall;
    // The winding is a precondition of SharedArea, which takes the left side of each edge as the
    // inside.
    std::array<Point, 3> p;  // counter-clockwise
    double minU, maxU, minV, maxV;
    double area;
};

long long Steps(double value) {
    // The argument must stay small enough for a long long. Unit normal components reach at most a
    // million steps, and Flatten limits the offset to below 1e12, thus 1e18 steps.
    return std::llround(value / PlaneStep);
}

// The triangle laid flat in its plane; nothing for one of no area, or too far out to round.
std::optional<FlatTriangle> Flatten(const Triangle& t, std::size_t wall) {
    TVertex n = Normal(t);
    const double length = Length(n);
    // Written as a negation so that a NaN length is rejected too.
    if (!(length > 0)) return std::nullopt;
    n = {n.x / length, n.y / length, n.z / length};
    const std::array<double, 3> normal{n.x, n.y, n.z};
    // Dropping the largest component keeps the triangle from being seen edge-on. For a unit normal
    // that component is at least about 0.577, so the flat area is never less than that share of
    // the true one.
    int axis = 0;
    for (int i = 1; i < 3; ++i)
        if (std::abs(normal[i]) > std::abs(normal[axis])) axis = i;
    // Turns the normal so that its largest component is positive, which gives both windings of a
    // wall the same key. A floor at y = 2 with normal (0, -1, 0) has its offset of -2 turned to 2,
    // just like one facing up.
    const double sign = normal[axis] < 0 ? -1 : 1;
    const double offset = sign * (n.x * t[0].x + n.y * t[0].y + n.z * t[0].z);
    // Keeps the rounding of the offset within range and, by the negated test, also drops an
    // infinite or NaN offset.
    if (!(std::abs(offset) < 1e12)) return std::nullopt;

    FlatTriangle flat{
        {axis, {Steps(sign * n.x), Steps(sign * n.y), Steps(sign * n.z), Steps(offset)}},
        wall,
        {},
        0,
        0,
        0,
        0,
        0};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::array<double, 3> c{t[i].x, t[i].y, t[i].z};
        // The two axes after the dropped one, in cyclic order. For a floor, axis 1, u is z and v
        // is x. Triangles with the same key share this choice, so their flat points can be
        // compared.
        flat.p[i] = {c[(axis + 1) % 3], c[(axis + 2) % 3]};
    }
    const auto cross = [](const Point& o, const Point& a, const Point& b) {
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
    };
    double twice = cross(flat.p[0], flat.p[1], flat.p[2]);
    // Swapping two corners reverses the winding, so the doubled area changes sign with it.
    if (twice < 0) std::swap(flat.p[1], flat.p[2]), twice = -twice;
    // This is the area in the projection, not in space. Fight compares it only with shared areas
    // in the same projection, so the factor between the two cancels out.
    flat.area = twice / 2;
    flat.minU = std::min({flat.p[0][0], flat.p[1][0], flat.p[2][0]});
    flat.maxU = std::max({flat.p[0][0], flat.p[1][0], flat.p[2][0]});
    flat.minV = std::min({flat.p[0][1], flat.p[1][1], flat.p[2][1]});
    flat.maxV = std::max({flat.p[0][1], flat.p[1][1], flat.p[2][1]});
    return flat;
}

// Sums the cross products of neighbouring corners. The unit square gives 0 + 1 + 1 + 0 = 2, halved
// to 1.
double PolygonArea(const std::vector<Point>& polygon) {
    double twice = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Point& a = polygon[i];
        const Point& b = polygon[(i + 1) % polygon.size()];
        twice += a[0] * b[1] - b[0] * a[1];
    }
    return std::abs(twice) / 2;
}

// The area two flat triangles share: one clipped by the three edges of the other.
double SharedArea(const FlatTriangle& a, const FlatTriangle& b) {
    // Starts as the whole of a and loses, edge by edge, what lies outside b. It stays convex
    // throughout, so each edge needs one pass around the outline.
    std::vector<Point> polygon(a.p.begin(), a.p.end());
    for (std::size_t e = 0; e < 3 && !polygon.empty(); ++e) {
        const Point& from = b.p[e];
        const Point& to = b.p[(e + 1) % 3];
        // Positive to the left of the edge, which is inside for a counter-clockwise triangle, and
        // zero on the edge's line.
        const auto side = [&](const Point& q) {
            return (to[0] - from[0]) * (q[1] - from[1]) - (to[1] - from[1]) * (q[0] - from[0]);
        };
        std::vector<Point> clipped;
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const Point& p = polygon[i];
            const Point& q = polygon[(i + 1) % polygon.size()];
            const double sp = side(p), sq = side(q);
            if (sp >= 0) clipped.push_back(p);
            // Exactly one end is inside, so sp and sq differ and the division is defined. With sp
            // = 3 and sq = -1, t is 0.75 and the new corner lies three quarters of the way from p
            // to q.
            if ((sp >= 0) != (sq >= 0)) {
                const double t = sp / (sp - sq);
                clipped.push_back({p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1])});
            }
        }
        polygon = std::move(clipped);
    }
    return polygon.size() < 3 ? 0 : PolygonArea(polygon);
}

std::vector<FlatTriangle> FlatTriangles(const TScene& scene) {
    std::vector<FlatTriangle> triangles;
    for (std::size_t i = 0; i < scene.Walls.size(); ++i) {
        // Skips walls that are not finite before any plane is worked out for them. The index i is
        // kept with each triangle, so that pairs can later name the wall.
        if (!IsDrawn(scene.Walls[i])) continue;
        for (const Triangle& t : Triangles(scene.Walls[i]))
            if (const auto flat = Flatten(t, i)) triangles.push_back(*flat);
    }
    // OverlappingWalls depends on this order: triangles of one plane stand together, and within a
    // plane they are sorted by where they begin along u.
    std::sort(triangles.begin(), triangles.end(), [](const FlatTriangle& a, const FlatTriangle& b) {
        return std::tie(a.plane, a.minU) < std::tie(b.plane, b.minU);
    });
    return triangles;
}

bool Fight(const TScene& scene, const FlatTriangle& a, const FlatTriangle& b) {
    const TZed& first = scene.Walls[a.wall];
    const TZed& second = scene.Walls[b.wall];
    // The two halves of one wall share a plane and must not be paired. Walls with the same
    // material are passed over as well.
    if (a.wall == b.wall || first.Material == second.Material) return false;
    // Cheap test along v before the clipping; the caller has already tested u.
    if (a.minV > b.maxV || b.minV > a.maxV) return false;
    // Walls that merely touch along an edge share no area, and the small share of the lesser
    // triangle absorbs rounding in the clipping.
    return SharedArea(a, b) > ZeroShare * std::min(a.area, b.area);
}

// ---------------------------------------------------------------------------------------------
// The start

struct Bounds {
    TVertex min, max;
};

Bounds BoundsOf(const TScene& scene, const std::vector<std::size_t>& walls) {
    // The list must not be empty, because the bounds start from its first wall. BoxAroundStart
    // passes over boxes without walls before it gets here.
    Bounds bounds{scene.Walls[walls.front()].P1, scene.Walls[walls.front()].P1};
    for (const std::size_t i : walls)
        for (const TVertex& c : Corners(scene.Walls[i])) {
            bounds.min = {std::min(bounds.min.x, c.x), std::min(bounds.min.y, c.y),
                          std::min(bounds.min.z, c.z)};
            bounds.max = {std::max(bounds.max.x, c.x), std::max(bounds.max.y, c.y),
                          std::max(bounds.max.z, c.z)};
        }
    return bounds;
}

// A floor that stops the walker under the start, at or above the given height.
bool FloorUnderStart(const TScene& scene, double lowest) {
    const TVertex& start = scene.StartPos;
    return std::any_of(scene.Walls.begin(), scene.Walls.end(), [&](const TZed& wall) {
        // A wall in PlaneY is taken to have the height of its first corner throughout.
        return wall.Plane == PlaneY && Stops(wall) && wall.P1.y >= lowest && wall.P1.y <= start.y &&
               FloorCovers(wall, start.x, start.z);
    });
}

}  // namespace

std::vector<std::size_t> DegenerateWalls(const TScene& scene) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < scene.Walls.size(); ++i)
        if (IsDrawn(scene.Walls[i]) && IsDegenerate(scene.Walls[i])) found.push_back(i);
    return found;
}

std::vector<TWallPair> IdenticalWalls(const TScene& scene) {
    std::map<std::array<double, 12>, std::size_t> first;
    std::vector<TWallPair> pairs;
    for (std::size_t i = 0; i < scene.Walls.size(); ++i) {
        if (!IsDrawn(scene.Walls[i])) continue;
        // The map keeps the first wall with given corners, and each later copy is paired with that
        // one. If walls 2, 5 and 9 are the same, the pairs are (2, 5) and (2, 9), not (5, 9).
        const auto [at, added] = first.try_emplace(SortedCorners(scene.Walls[i]), i);
        if (!added) pairs.push_back({at->second, i});
    }
    return pairs;
}

std::vector<TWallPair> OverlappingWalls(const TScene& scene) {
    const std::vector<FlatTriangle> triangles = FlatTriangles(scene);
    std::vector<TWallPair> pairs;
    // Sorted by plane, then along u: only the triangles that start before one ends can meet it.
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const FlatTriangle& a = triangles[i];
        for (std::size_t j = i + 1; j < triangles.size(); ++j) {
            const FlatTriangle& b = triangles[j];
            // Ending the inner loop here is right only because of the sort: once the plane changes
            // or a triangle begins beyond a's end, the same holds for all that follow.
            if (b.plane != a.plane || b.minU > a.maxU) break;
            if (!Fight(scene, a, b)) continue;
            // The lower index goes first, so one pair of walls looks the same whichever of its
            // triangles came up first.
            pairs.push_back({std::min(a.wall, b.wall), std::max(a.wall, b.wall)});
        }
    }
    // Each wall has up to two triangles, so one pair of walls can be found up to four times.
    // Sorting puts the repeats side by side, as unique needs.
    std::sort(pairs.begin(), pairs.end(), [](const TWallPair& a, const TWallPair& b) {
        return std::tie(a.first, a.later) < std::tie(b.first, b.later);
    });
    pairs.erase(std::unique(pairs.begin(), pairs.end(),
                            [](const TWallPair& a, const TWallPair& b) {
                                return a.first == b.first && a.later == b.later;
                            }),
                pairs.end());
    // Pairs with the same corners are left to IdenticalWalls, so that a doubled wall is not
    // reported twice.
    std::erase_if(pairs, [&](const TWallPair& pair) {
        return SortedCorners(scene.Walls[pair.first]) == SortedCorners(scene.Walls[pair.later]);
    });
    return pairs;
}

std::optional<TLowCeiling> LowCeilingAboveStart(const TScene& scene) {
    const TVertex& start = scene.StartPos;
    std::optional<TLowCeiling> lowest;
    for (std::size_t i = 0; i < scene.Walls.size(); ++i) {
        const TZed& wall = scene.Walls[i];
        if (wall.Plane != PlaneY || !Stops(wall) || !FloorCovers(wall, start.x, start.z)) continue;
        const double height = wall.P1.y - start.y;
        // Only surfaces strictly above the start and below standing height count. With a
        // StandHeight of 0.9 and the start at 0.15, a ceiling at 0.8 is reported with a height of
        // 0.65. Of equally low ones the first is kept.
        if (height > 0 && height < scene.StandHeight && (!lowest || height < lowest->height))
            lowest = TLowCeiling{i, height};
    }
    return lowest;
}

std::optional<TEnclosingBox> BoxAroundStart(const TScene& scene, const TSceneSources& sources) {
    const TVertex& start = scene.StartPos;
    for (std::size_t object = 0; object < sources.objects.size(); ++object) {
        const TObjectSource& box = sources.objects[object];
        if (box.type != TObjectType::Box || box.wallCount == 0) continue;
        // The box's walls by face; every face but the bottom must be there and stop him.
        std::array<std::optional<std::size_t>, SceneSchema::FaceCount + 1> faces;
        TEnclosingBox found{object, {}};
        // A box's walls stand one after another from firstWall, and the same index is used for
        // sources.walls and scene.Walls, so the two lists must run in parallel.
        for (std::size_t wall = box.firstWall; wall < box.firstWall + box.wallCount; ++wall) {
            faces[sources.walls[wall].face] = wall;
            found.faces.push_back(wall);
        }
        const auto stops = [&](int face) {
            // An empty slot is a face the box does not have, and it counts as open just like a
            // passable one.
            return faces[face] && Stops(scene.Walls[*faces[face]]);
        };
        bool closed = true;
        for (int face = SceneSchema::FaceFront; face <= SceneSchema::FaceTop; ++face)
            if (face != SceneSchema::FaceBottom && !stops(face)) closed = false;
        if (!closed) continue;
        const Bounds bounds = BoundsOf(scene, found.faces);
        // The sides and the top are strict, but the bottom is inclusive, so a start lying exactly
        // on the box's floor is inside.
        const bool inside = bounds.min.x < start.x && start.x < bounds.max.x &&
                            bounds.min.z < start.z && start.z < bounds.max.z &&
                            bounds.min.y <= start.y && start.y < bounds.max.y;
        if (!inside) continue;
        // A bottom that is missing or passable still leaves him enclosed if another floor stops
        // him between the box's lower edge and the start. Otherwise the search goes on, and the
        // first box that fits is returned.
        if (stops(SceneSchema::FaceBottom) || FloorUnderStart(scene, bounds.min.y)) return found;
    }
    return std::nullopt;
}
