// What a frame may leave out.
#include "scene/SceneDrawingCulling.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

// GL transforms in single precision and keeps 24 bits of depth; these margins are many times
// its error, so a test that passes here holds for the fragments GL makes.
constexpr double ClipMargin = 1e-5;   // relative, in clip coordinates
constexpr double DepthMargin = 1e-5;  // normalised device depth
constexpr double PixelMargin = 1;     // pixels around a box's or a cell's pixel centres

struct TClipPoint {
    double x, y, z, w;
};

TClipPoint Transform(const TMatrix& m, const TVertex& v) {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12],
            m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13],
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14],
            m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15]};
}

std::array<TVertex, 8> Corners(const TVertex& low, const TVertex& high) {
    std::array<TVertex, 8> corners;
    for (int i = 0; i < 8; ++i)
        corners[i] = {(i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z};
    return corners;
}

// The box of a run, grown to hold the corners of a wall.
struct TBounds {
    TVertex low, high;

    void Take(const TZed& wall) {
        for (const TVertex& p : {wall.P1, wall.P2, wall.P3, wall.P4}) {
            low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        }
    }
    double LongestSide() const {
        return std::max({high.x - low.x, high.y - low.y, high.z - low.z});
    }
};

// A wall's corners as GL receives them.
using TSentCorners = std::array<float, 12>;

TSentCorners SentCorners(const TZed& wall) {
    TSentCorners sent;
    int i = 0;
    for (const TVertex& p : {wall.P1, wall.P2, wall.P3, wall.P4}) {
        sent[i++] = static_cast<float>(p.x);
        sent[i++] = static_cast<float>(p.y);
        sent[i++] = static_cast<float>(p.z);
    }
    return sent;
}

struct TSentCornersHash {
    std::size_t operator()(const TSentCorners& corners) const {
        std::size_t hash = 0;
        for (const float f : corners) hash = hash * 1000003u ^ std::hash<float>()(f);
        return hash;
    }
};

// The cell of a pixel coordinate, kept within 0..count-1 (and any overflow with it).
int CellOf(double pixel, int count) {
    return int(std::clamp(std::floor(pixel / TCoverage::CellSize), 0.0, double(count - 1)));
}

// Whether a point lies on the outer side of the clip plane "coordinate > w" (sign 1) or
// "coordinate < -w" (sign -1), by the margin.
bool Beyond(double coordinate, double w, double sign) {
    return sign * coordinate - w > ClipMargin * (std::abs(coordinate) + std::abs(w));
}

// The pixels and the nearest depth that some points in front of the eye reach.
struct TReach {
    double minX = HUGE_VAL, maxX = -HUGE_VAL, minY = HUGE_VAL, maxY = -HUGE_VAL;
    double nearest = HUGE_VAL;

    void Take(const TView& view, const TClipPoint& c) {
        const double x = (c.x / c.w + 1) * 0.5 * view.width;
        const double y = (c.y / c.w + 1) * 0.5 * view.height;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
        nearest = std::min(nearest, c.z / c.w);
    }
};

// A convex polygon in clip coordinates: a triangle cut by the planes of the view volume.
struct TClipPolygon {
    std::array<TClipPoint, 8> points;
    int count = 0;
};

// The signed distance of a point from one plane of the view volume, widened by the margin:
// positive inside. Planes: near, left, right, bottom, top; the far plane only cuts farther.
double Inside(const TClipPoint& p, int plane) {
    const double w = p.w * (1 + ClipMargin);
    switch (plane) {
        case 0:
            return p.z + w;
        case 1:
            return p.x + w;
        case 2:
            return w - p.x;
        case 3:
            return p.y + w;
        default:
            return w - p.y;
    }
}

// The part of a triangle inside the widened view volume (Sutherland-Hodgman); none when nothing
// of it is inside.
TClipPolygon ClipToView(const std::array<TClipPoint, 3>& triangle) {
    TClipPolygon polygon;
    for (const TClipPoint& p : triangle) polygon.points[polygon.count++] = p;
    for (int plane = 0; plane < 5 && polygon.count > 0; ++plane) {
        TClipPolygon kept;
        for (int i = 0; i < polygon.count; ++i) {
            const TClipPoint& a = polygon.points[i];
            const TClipPoint& b = polygon.points[(i + 1) % polygon.count];
            const double da = Inside(a, plane), db = Inside(b, plane);
            if (da >= 0) kept.points[kept.count++] = a;
            if ((da >= 0) != (db >= 0)) {
                const double t = da / (da - db);
                kept.points[kept.count++] = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y),
                                             a.z + t * (b.z - a.z), a.w + t * (b.w - a.w)};
            }
        }
        polygon = kept;
    }
    return polygon;
}

// A point well inside the near and far planes, in pixels and normalised depth.
struct TScreenPoint {
    double x, y, z;
};

bool ToScreen(const TView& view, const TVertex& v, TScreenPoint& out) {
    const TClipPoint c = Transform(view.clip, v);
    const double inside = c.w * (1 - ClipMargin);
    if (!(c.w > 0) || !(c.z > -inside) || !(c.z < inside)) return false;
    out = {(c.x / c.w + 1) * 0.5 * view.width, (c.y / c.w + 1) * 0.5 * view.height, c.z / c.w};
    return true;
}

double Cross(const TScreenPoint& o, const TScreenPoint& a, const TScreenPoint& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// A quadrilateral on screen with its edges turned one way, so that "inside" is one sign of
// each edge function; false when it folds over or is a line.
bool Orient(std::array<TScreenPoint, 4>& q) {
    int positive = 0, negative = 0;
    for (int i = 0; i < 4; ++i) {
        const double turn = Cross(q[i], q[(i + 1) % 4], q[(i + 2) % 4]);
        positive += turn > 0;
        negative += turn < 0;
    }
    if (negative == 4) std::reverse(q.begin(), q.end());
    return positive == 4 || negative == 4;
}

// The edges of a convex, counter-clockwise quadrilateral as lines a x + b y + c = 0 with (a, b)
// of unit length pointing inside: c is then the distance of the origin from the line.
struct TEdges {
    std::array<double, 4> a, b, c;

    explicit TEdges(const std::array<TScreenPoint, 4>& q) {
        for (int i = 0; i < 4; ++i) {
            const TScreenPoint& p = q[i];
            const TScreenPoint& n = q[(i + 1) % 4];
            const double length = std::hypot(n.x - p.x, n.y - p.y);
            a[i] = -(n.y - p.y) / length;
            b[i] = (n.x - p.x) / length;
            c[i] = -(a[i] * p.x + b[i] * p.y);
        }
    }

    // The x from lo to hi at which the points at both heights lie inside by at least d; lo above
    // hi when there are none.
    std::pair<double, double> Span(double y0, double y1, double d) const {
        double lo = -HUGE_VAL, hi = HUGE_VAL;
        for (int i = 0; i < 4; ++i)
            for (const double y : {y0, y1}) {
                const double rest = d - c[i] - b[i] * y;  // a x must reach it
                if (a[i] > 0) lo = std::max(lo, rest / a[i]);
                if (a[i] < 0) hi = std::min(hi, rest / a[i]);
                if (a[i] == 0 && rest > 0) return {1, 0};
            }
        return {lo, hi};
    }
};

}  // namespace

std::vector<bool> WallsThatCanShow(const TScene& scene) {
    std::unordered_map<const TMaterial*, std::size_t> place;
    for (const TMaterial& material : scene.Materials) place.emplace(&material, place.size());
    std::vector<std::vector<uint32_t>> byMaterial(place.size());
    for (uint32_t i = 0; i < scene.Walls.size(); ++i) {
        const auto found = place.find(scene.Walls[i].Material);
        if (found != place.end()) byMaterial[found->second].push_back(i);
    }
    std::vector<bool> canShow(scene.Walls.size(), false);
    std::unordered_set<TSentCorners, TSentCornersHash> drawn;
    for (const std::vector<uint32_t>& walls : byMaterial)
        for (const uint32_t i : walls)
            canShow[i] = drawn.insert(SentCorners(scene.Walls[i])).second;
    return canShow;
}

std::vector<TWallRun> CutIntoRuns(const TScene& scene, const TMaterial& material,
                                  const std::vector<bool>& canShow) {
    std::vector<TWallRun> runs;
    TBounds bounds;
    for (uint32_t i = 0; i < scene.Walls.size(); ++i) {
        const TZed& wall = scene.Walls[i];
        if (wall.Material != &material || !canShow[i]) continue;
        TBounds joined = bounds;
        joined.Take(wall);
        if (runs.empty() || runs.back().Walls.size() >= MostWallsInRun ||
            joined.LongestSide() > LongestRunSide) {
            runs.emplace_back();
            joined = {wall.P1, wall.P1};
            joined.Take(wall);
        }
        bounds = joined;
        runs.back().Walls.push_back(i);
        runs.back().Low = bounds.low;
        runs.back().High = bounds.high;
    }
    return runs;
}

TView ViewOf(const TMatrix& projection, const TMatrix& modelView, int width, int height) {
    TView view;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += projection[k * 4 + row] * modelView[column * 4 + k];
            view.clip[column * 4 + row] = sum;
        }
    view.width = width;
    view.height = height;
    return view;
}

bool OutsideView(const TView& view, const TVertex& low, const TVertex& high) {
    std::array<TClipPoint, 8> points;
    const auto corners = Corners(low, high);
    for (int i = 0; i < 8; ++i) points[i] = Transform(view.clip, corners[i]);
    const auto allBeyond = [&](double TClipPoint::*axis, double sign) {
        return std::all_of(points.begin(), points.end(),
                           [&](const TClipPoint& p) { return Beyond(p.*axis, p.w, sign); });
    };
    return allBeyond(&TClipPoint::x, 1) || allBeyond(&TClipPoint::x, -1) ||
           allBeyond(&TClipPoint::y, 1) || allBeyond(&TClipPoint::y, -1) ||
           allBeyond(&TClipPoint::z, 1) || allBeyond(&TClipPoint::z, -1);
}

double DistanceAhead(const TView& view, const TVertex& low, const TVertex& high) {
    double nearest = HUGE_VAL;
    for (const TVertex& corner : Corners(low, high))
        nearest = std::min(nearest, Transform(view.clip, corner).w);
    return nearest;
}

TCoverage::TCoverage(const TView& view)
    : view_(view),
      columns_(std::max(1, (view.width + CellSize - 1) / CellSize)),
      rows_(std::max(1, (view.height + CellSize - 1) / CellSize)),
      depth_(std::size_t(columns_) * std::size_t(rows_), Uncovered) {}

void TCoverage::AddWall(const TZed& wall) {
    std::array<TScreenPoint, 4> q;
    const TVertex* corners[] = {&wall.P1, &wall.P2, &wall.P3, &wall.P4};
    for (int i = 0; i < 4; ++i)
        if (!ToScreen(view_, *corners[i], q[i])) return;
    double minX = q[0].x, maxX = q[0].x, minY = q[0].y, maxY = q[0].y, farthest = q[0].z;
    for (const TScreenPoint& p : q) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        farthest = std::max(farthest, p.z);
    }
    if (maxX - minX < CellSize || maxY - minY < CellSize || !Orient(q)) return;
    const TEdges edges(q);
    // Whichever diagonal GL splits it along, a convex quadrilateral's two triangles fill it, and
    // each triangle's depth lies between its corners'.
    const double depth = farthest + DepthMargin;
    for (int row = CellOf(minY, rows_); row <= CellOf(maxY, rows_); ++row) {
        // The outermost pixel centres of the cell, within the viewport.
        const double y0 = row * CellSize + 0.5;
        const double y1 = std::min((row + 1) * CellSize, view_.height) - 0.5;
        const auto [lo, hi] = edges.Span(y0, y1, PixelMargin);
        if (!(lo <= hi)) continue;
        for (int column = CellOf(lo, columns_); column <= CellOf(hi, columns_); ++column) {
            const double x0 = column * CellSize + 0.5;
            const double x1 = std::min((column + 1) * CellSize, view_.width) - 0.5;
            double& cell = depth_[std::size_t(row) * std::size_t(columns_) + std::size_t(column)];
            if (x0 >= lo && x1 <= hi && depth < cell) cell = depth;
        }
    }
}

bool TCoverage::Hides(const TVertex& low, const TVertex& high) const {
    TReach reach;
    for (const TVertex& corner : Corners(low, high)) {
        const TClipPoint c = Transform(view_.clip, corner);
        // A box that reaches the near plane may cover any pixel at the nearest depth; one
        // beyond the far plane only reaches farther.
        if (!(c.w > 0) || !(c.z > -c.w * (1 - ClipMargin))) return false;
        reach.Take(view_, c);
    }
    return CoveredNearer(reach.minX, reach.maxX, reach.minY, reach.maxY, reach.nearest);
}

// A wall that does not lie in one plane is drawn as two triangles along one of its diagonals,
// and the view cuts either pair otherwise than the quadrilateral: all four triangles are cut.
bool TCoverage::HidesWall(const TZed& wall) const {
    std::array<TClipPoint, 4> c;
    const TVertex* corners[] = {&wall.P1, &wall.P2, &wall.P3, &wall.P4};
    for (int i = 0; i < 4; ++i) c[i] = Transform(view_.clip, *corners[i]);
    TReach reach;
    bool inView = false;
    for (const auto& [a, b, d] :
         {std::array{0, 1, 2}, std::array{0, 2, 3}, std::array{0, 1, 3}, std::array{1, 2, 3}}) {
        const TClipPolygon inside = ClipToView({c[a], c[b], c[d]});
        for (int i = 0; i < inside.count; ++i) {
            if (!(inside.points[i].w > 0)) return false;
            reach.Take(view_, inside.points[i]);
        }
        inView = inView || inside.count > 0;
    }
    return !inView || CoveredNearer(reach.minX, reach.maxX, reach.minY, reach.maxY, reach.nearest);
}

// Every cell that a rectangle of pixels, widened by the margin, touches holds a depth nearer than
// the given one by the margin.
bool TCoverage::CoveredNearer(double minX, double maxX, double minY, double maxY,
                              double nearest) const {
    const double limit = nearest - DepthMargin;
    for (int row = CellOf(minY - PixelMargin, rows_); row <= CellOf(maxY + PixelMargin, rows_);
         ++row)
        for (int column = CellOf(minX - PixelMargin, columns_);
             column <= CellOf(maxX + PixelMargin, columns_); ++column)
            if (!(depth_[std::size_t(row) * std::size_t(columns_) + std::size_t(column)] < limit))
                return false;
    return true;
}
