// The geometry of editing a scene on its plan.
#include "library/PlanEdits.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "library/SceneText.h"

namespace {

using ObjectLayout::WallCorners;

// Corners the reader scaled alike are equal; a corner typed twice with a rounding apart is too.
bool Same(double a, double b) {
    return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
}
bool Same(PlanSpot a, PlanSpot b) {
    return Same(a.x, b.x) && Same(a.z, b.z);
}

// The number index of a wall's corner's x; y and z follow it.
std::size_t CornerAt(std::size_t corner) {
    return ObjectLayout::Corners + 3 * corner;
}

PlanSpot WallCorner(const TObjectNumbers& numbers, std::size_t corner) {
    return {numbers[CornerAt(corner)], numbers[CornerAt(corner) + 2]};
}

TVertex WallVertex(const TObjectNumbers& numbers, std::size_t corner) {
    return {numbers[CornerAt(corner)], numbers[CornerAt(corner) + 1],
            numbers[CornerAt(corner) + 2]};
}

// Horizontal as the model classifies the wall it makes, which the plan draws and walks on: a
// wall whose heights differ at all is slanted, and has no floor's handles.
bool Horizontal(const TObjectNumbers& numbers) {
    return ClassifyPlane(WallVertex(numbers, 0), WallVertex(numbers, 1), WallVertex(numbers, 2),
                         WallVertex(numbers, 3)) == PlaneY;
}

// The distinct points the corners stand at seen from above, in the corners' order.
std::vector<PlanSpot> DistinctCorners(const TObjectNumbers& numbers) {
    std::vector<PlanSpot> points;
    for (std::size_t corner = 0; corner < WallCorners; ++corner) {
        const PlanSpot at = WallCorner(numbers, corner);
        if (std::none_of(points.begin(), points.end(), [&](PlanSpot p) { return Same(p, at); }))
            points.push_back(at);
    }
    return points;
}

// A sum or product of decimals without the binary rounding that the file would show
// (2.3000000000000003 for 23 steps of 0.1): to nine decimals, where a double holds them.
double Tidy(double value) {
    if (!(std::abs(value) < 1e6)) return value;
    const double tidy = std::round(value * 1e9) / 1e9;
    return tidy == 0 ? 0 : tidy;  // never -0
}

bool Complete(const TObjectNumbers& numbers) {
    return numbers.size() >= ObjectLayout::Count;
}

}  // namespace

double Snapped(double value, double grid) {
    if (!(grid > 0)) return value;
    return Tidy(std::round(value / grid) * grid);
}

PlanSpot Snapped(PlanSpot spot, double grid) {
    return {Snapped(spot.x, grid), Snapped(spot.z, grid)};
}

TObjectNumbers Moved(TObjectType type, TObjectNumbers numbers, const TVertex& by) {
    if (!Complete(numbers)) return numbers;
    const std::size_t corners = type == TObjectType::Box ? 1 : WallCorners;
    // A number not moved stays as the file has it, however many decimals it has.
    const auto shift = [](double& number, double by) {
        if (by != 0) number = Tidy(number + by);
    };
    for (std::size_t corner = 0; corner < corners; ++corner) {
        shift(numbers[CornerAt(corner)], by.x);
        shift(numbers[CornerAt(corner) + 1], by.y);
        shift(numbers[CornerAt(corner) + 2], by.z);
    }
    return numbers;
}

std::vector<PlanSpot> OutlineOf(TObjectType type, const TObjectNumbers& numbers) {
    if (!Complete(numbers)) return {};
    if (type == TObjectType::Box) {
        const double x0 = numbers[ObjectLayout::Corners], z0 = numbers[ObjectLayout::Corners + 2];
        const double x1 = x0 + numbers[ObjectLayout::BoxSizes],
                     z1 = z0 + numbers[ObjectLayout::BoxSizes + 1];
        return {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
    }
    std::vector<PlanSpot> outline;
    for (std::size_t corner = 0; corner < WallCorners; ++corner)
        outline.push_back(WallCorner(numbers, corner));
    return outline;
}

TVertex DragOffset(const std::vector<PlanSpot>& grabbed, PlanSpot pressed, PlanSpot now,
                   double grid) {
    if (grabbed.empty()) return {now.x - pressed.x, 0, now.z - pressed.z};
    const auto distance = [&](PlanSpot p) { return std::hypot(p.x - pressed.x, p.z - pressed.z); };
    const PlanSpot anchor =
        *std::min_element(grabbed.begin(), grabbed.end(),
                          [&](PlanSpot a, PlanSpot b) { return distance(a) < distance(b); });
    const PlanSpot lands =
        Snapped(PlanSpot{anchor.x + now.x - pressed.x, anchor.z + now.z - pressed.z}, grid);
    return {lands.x - anchor.x, 0, lands.z - anchor.z};
}

std::vector<PlanSpot> HandlesOf(TObjectType type, const TObjectNumbers& numbers) {
    if (type != TObjectType::Wall || !Complete(numbers)) return {};
    if (Horizontal(numbers)) return OutlineOf(type, numbers);
    std::vector<PlanSpot> ends = DistinctCorners(numbers);
    return ends.size() == 2 ? ends : std::vector<PlanSpot>{};
}

TObjectNumbers Reshaped(TObjectType type, TObjectNumbers numbers, PlanSpot handle, PlanSpot to) {
    if (type != TObjectType::Wall || !Complete(numbers)) return numbers;
    const bool horizontal = Horizontal(numbers);
    if (!horizontal && DistinctCorners(numbers).size() != 2) return numbers;
    for (std::size_t corner = 0; corner < WallCorners; ++corner) {
        double& x = numbers[CornerAt(corner)];
        double& z = numbers[CornerAt(corner) + 2];
        if (!horizontal) {
            if (Same(PlanSpot{x, z}, handle)) {
                x = to.x;
                z = to.z;
            }
            continue;
        }
        const bool sharesX = Same(x, handle.x), sharesZ = Same(z, handle.z);
        if (sharesX) x = to.x;
        if (sharesZ) z = to.z;
    }
    return numbers;
}

std::optional<TDrawnObject> Drawn(TDrawKind kind, double material, PlanSpot from, PlanSpot to,
                                  double bottom, double height) {
    const double x0 = std::min(from.x, to.x), x1 = std::max(from.x, to.x);
    const double z0 = std::min(from.z, to.z), z1 = std::max(from.z, to.z);
    const bool wide = !Same(x0, x1), deep = !Same(z0, z1);
    switch (kind) {
        case TDrawKind::Wall: {
            if ((!wide && !deep) || Same(height, 0)) return std::nullopt;
            const double top = Tidy(bottom + height);
            return TDrawnObject{TObjectType::Wall,
                                {material, from.x, bottom, from.z, to.x, bottom, to.z, to.x, top,
                                 to.z, from.x, top, from.z}};
        }
        case TDrawKind::Floor:
            if (!wide || !deep) return std::nullopt;
            return TDrawnObject{
                TObjectType::Wall,
                {material, x0, bottom, z0, x1, bottom, z0, x1, bottom, z1, x0, bottom, z1}};
        case TDrawKind::Box: {
            if (!wide || !deep || !(height > 0)) return std::nullopt;
            TObjectNumbers numbers{material, x0, bottom, z0, x1 - x0, z1 - z0, height};
            numbers.resize(ObjectLayout::Count, 1);  // every face
            return TDrawnObject{TObjectType::Box, numbers};
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> ObjectUnder(const TScene& scene, const TSceneSources& sources, double x,
                                       double z, double reach, double eyeY) {
    const std::optional<std::size_t> wall = WallUnder(scene, x, z, reach, eyeY);
    if (!wall || *wall >= sources.walls.size()) return std::nullopt;
    return sources.walls[*wall].object;
}

double YawToward(PlanSpot from, PlanSpot to, double step) {
    // The inverse of YawDirection: the plan's z grows down the page.
    double yaw = std::atan2(to.x - from.x, -(to.z - from.z)) * 180 / std::numbers::pi;
    if (step > 0) yaw = std::round(yaw / step) * step;
    if (yaw <= -180) yaw += 360;
    return yaw == 0 ? 0 : yaw;
}
