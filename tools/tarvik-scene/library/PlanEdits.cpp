// The geometry of editing a scene on its plan.
#include "library/PlanEdits.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Corners the reader scaled alike are equal; a corner typed twice with a rounding apart is too.
bool Same(double a, double b) {
    return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
}
bool Same(PlanSpot a, PlanSpot b) {
    return Same(a.x, b.x) && Same(a.z, b.z);
}

PlanSpot SpotOf(const TVertex& corner) {
    return {corner.x, corner.z};
}

// Horizontal as the model classifies the wall it makes, which the plan draws and walks on: a
// wall whose heights differ at all is slanted, and has no floor's handles.
bool Horizontal(const TWallNumbers& wall) {
    const auto& c = wall.corners;
    return ClassifyPlane(c[0], c[1], c[2], c[3]) == PlaneY;
}

// The distinct points the corners stand at seen from above, in the corners' order.
std::vector<PlanSpot> DistinctCorners(const TWallNumbers& wall) {
    std::vector<PlanSpot> points;
    for (const TVertex& corner : wall.corners) {
        const PlanSpot at = SpotOf(corner);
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

// A number not moved stays as the file has it, however many decimals it has.
void Shift(double& number, double by) {
    if (by != 0) number = Tidy(number + by);
}
void Shift(TVertex& corner, const TVertex& by) {
    Shift(corner.x, by.x);
    Shift(corner.y, by.y);
    Shift(corner.z, by.z);
}

// The box whose outline holds the point and which stands on the walker's storey (its bottom
// no higher than his eye), the highest standing one of those: what a click inside a box means,
// whatever floor lies under it.
std::optional<std::size_t> BoxUnder(const TScene& scene, const TSceneSources& sources, double x,
                                    double z, double eyeY) {
    std::optional<std::size_t> found;
    double foundBottom = 0;
    for (std::size_t i = 0; i < sources.objects.size(); ++i) {
        const TObjectSource& object = sources.objects[i];
        if (object.type != TObjectType::Box || object.wallCount == 0) continue;
        constexpr double Far = std::numeric_limits<double>::infinity();
        double x0 = Far, x1 = -Far, z0 = Far, z1 = -Far, bottom = Far;
        for (std::size_t w = object.firstWall; w < object.firstWall + object.wallCount; ++w)
            for (const TVertex* c :
                 {&scene.Walls[w].P1, &scene.Walls[w].P2, &scene.Walls[w].P3, &scene.Walls[w].P4}) {
                x0 = std::min(x0, c->x), x1 = std::max(x1, c->x);
                z0 = std::min(z0, c->z), z1 = std::max(z1, c->z);
                bottom = std::min(bottom, c->y);
            }
        const bool holds = x0 < x && x < x1 && z0 < z && z < z1;
        if (holds && bottom <= eyeY && (!found || bottom > foundBottom)) {
            found = i;
            foundBottom = bottom;
        }
    }
    return found;
}

}  // namespace

double Snapped(double value, double grid) {
    if (!(grid > 0)) return value;
    return Tidy(std::round(value / grid) * grid);
}

PlanSpot Snapped(PlanSpot spot, double grid) {
    return {Snapped(spot.x, grid), Snapped(spot.z, grid)};
}

TObjectNumbers Moved(TObjectNumbers numbers, const TVertex& by) {
    if (auto* wall = std::get_if<TWallNumbers>(&numbers)) {
        for (TVertex& corner : wall->corners) Shift(corner, by);
    } else {
        Shift(std::get<TBoxNumbers>(numbers).origin, by);
    }
    return numbers;
}

std::vector<PlanSpot> OutlineOf(const TObjectNumbers& numbers) {
    if (const auto* box = std::get_if<TBoxNumbers>(&numbers)) {
        const double x0 = box->origin.x, z0 = box->origin.z;
        const double x1 = x0 + box->size.x, z1 = z0 + box->size.z;
        return {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
    }
    std::vector<PlanSpot> outline;
    for (const TVertex& corner : std::get<TWallNumbers>(numbers).corners)
        outline.push_back(SpotOf(corner));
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

std::vector<PlanSpot> HandlesOf(const TObjectNumbers& numbers) {
    const auto* wall = std::get_if<TWallNumbers>(&numbers);
    if (!wall) return {};
    if (Horizontal(*wall)) return OutlineOf(numbers);
    std::vector<PlanSpot> ends = DistinctCorners(*wall);
    return ends.size() == 2 ? ends : std::vector<PlanSpot>{};
}

TObjectNumbers Reshaped(TObjectNumbers numbers, PlanSpot handle, PlanSpot to) {
    auto* wall = std::get_if<TWallNumbers>(&numbers);
    if (!wall) return numbers;
    const bool horizontal = Horizontal(*wall);
    if (!horizontal && DistinctCorners(*wall).size() != 2) return numbers;
    for (TVertex& corner : wall->corners) {
        if (!horizontal) {
            if (Same(SpotOf(corner), handle)) {
                corner.x = to.x;
                corner.z = to.z;
            }
            continue;
        }
        const bool sharesX = Same(corner.x, handle.x), sharesZ = Same(corner.z, handle.z);
        if (sharesX) corner.x = to.x;
        if (sharesZ) corner.z = to.z;
    }
    return numbers;
}

std::optional<TObjectNumbers> Drawn(TDrawKind kind, double material, PlanSpot from, PlanSpot to,
                                    double bottom, double height) {
    const double x0 = std::min(from.x, to.x), x1 = std::max(from.x, to.x);
    const double z0 = std::min(from.z, to.z), z1 = std::max(from.z, to.z);
    const bool wide = !Same(x0, x1), deep = !Same(z0, z1);
    switch (kind) {
        case TDrawKind::Wall: {
            if ((!wide && !deep) || Same(height, 0)) return std::nullopt;
            const double top = Tidy(bottom + height);
            return TWallNumbers{material,
                                {{{from.x, bottom, from.z},
                                  {to.x, bottom, to.z},
                                  {to.x, top, to.z},
                                  {from.x, top, from.z}}}};
        }
        case TDrawKind::Floor:
            if (!wide || !deep) return std::nullopt;
            return TWallNumbers{
                material,
                {{{x0, bottom, z0}, {x1, bottom, z0}, {x1, bottom, z1}, {x0, bottom, z1}}}};
        case TDrawKind::Box: {
            if (!wide || !deep || !(height > 0)) return std::nullopt;
            TBoxNumbers box{material, {x0, bottom, z0}, {x1 - x0, height, z1 - z0}, {}};
            box.faces.fill(1);  // every face
            return box;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> ObjectUnder(const TScene& scene, const TSceneSources& sources, double x,
                                       double z, double reach, double eyeY) {
    const std::optional<std::size_t> wall = WallUnder(scene, x, z, reach, eyeY);
    if (wall && *wall < sources.walls.size() && scene.Walls[*wall].Plane != PlaneY)
        return sources.walls[*wall].object;
    if (const std::optional<std::size_t> box = BoxUnder(scene, sources, x, z, eyeY)) return box;
    if (!wall || *wall >= sources.walls.size()) return std::nullopt;
    return sources.walls[*wall].object;
}

TVertex StartLanding(const TScene& scene, double x, double z) {
    const TVertex& start = scene.StartPos;
    const double eye = start.y + scene.StandHeight;
    const std::optional<std::size_t> lands = FloorUnder(scene, x, z, eye);
    if (!lands) return {x, start.y, z};
    const std::optional<std::size_t> stood = FloorUnder(scene, start.x, start.z, eye);
    const double above = stood ? start.y - scene.Walls[*stood].P1.y : 0;
    return {x, Tidy(scene.Walls[*lands].P1.y + above), z};
}

double YawToward(PlanSpot from, PlanSpot to, double step) {
    // The inverse of YawDirection: the plan's z grows down the page.
    double yaw = std::atan2(to.x - from.x, -(to.z - from.z)) * 180 / std::numbers::pi;
    if (step > 0) yaw = std::round(yaw / step) * step;
    if (yaw <= -180) yaw += 360;
    return yaw == 0 ? 0 : yaw;
}
