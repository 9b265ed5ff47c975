// The geometry of editing a scene on its plan.
#include "library/PlanEdits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace {

// Corners the reader scaled alike are equal; a corner typed twice with a rounding apart is too.
bool Same(double a, double b) {
    // The tolerance grows with the larger number and stays at 1e-9 for numbers up to 1 in size. At
    // 2000 it is 0.000002, so 2000 and 2000.000001 are the same.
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
    // Height is ignored, so an upright wall, whose top corners stand over its bottom ones, gives
    // two points, and a floor with four separate corners gives four. The first of several equal
    // corners is the one kept.
    std::vector<PlanSpot> points;
    for (const TVertex& corner : wall.corners) {
        const PlanSpot at = SpotOf(corner);
        if (std::none_of(points.begin(), points.end(), [&](PlanSpot p) { return Same(p, at); }))
            points.push_back(at);
    }
    return points;
}

// A number not moved stays as the file has it, however many decimals it has.
void Shift(double& number, double by, TFileUnits units) {
    if (by != 0) number = Tidy(number + by, units);
}
// Each axis is shifted for itself: a move along the plan has a y of 0, so the heights keep the
// exact numbers they had.
void Shift(TVertex& corner, const TVertex& by, TFileUnits units) {
    Shift(corner.x, by.x, units);
    Shift(corner.y, by.y, units);
    Shift(corner.z, by.z, units);
}

// The box whose top covers the point and which stands on the walker's storey (its bottom no
// higher than his eye): the highest standing one of those, of two at one height the smaller.
// What a click inside a box means, whatever floor lies under it. A box without a top face (the
// shell of a room) is open from above: a click inside it is on what lies within.
std::optional<std::size_t> BoxUnder(const TScene& scene, const TSceneSources& sources, double x,
                                    double z, double eyeY) {
    std::optional<std::size_t> found;
    double foundBottom = 0, foundArea = 0;
    for (std::size_t i = 0; i < sources.objects.size(); ++i) {
        const TObjectSource& object = sources.objects[i];
        // An object without walls has no extent to test; ExtentOf would return an inside-out one.
        if (object.type != TObjectType::Box || object.wallCount == 0) continue;
        const TObjectExtent e = ExtentOf(scene, object);
        const std::size_t end = std::min(object.firstWall + object.wallCount, scene.Walls.size());
        // The start is clamped to end as well, so a first wall beyond the scene's walls gives an
        // empty range and not an iterator past the end. Comparing the heights with == works
        // because e.top is a copy of one of these same corner heights, not a computed number.
        const bool topped = std::any_of(
            scene.Walls.begin() + std::ptrdiff_t(std::min(object.firstWall, end)),
            scene.Walls.begin() + std::ptrdiff_t(end),
            [&](const TZed& wall) { return wall.Plane == PlaneY && wall.P1.y == e.top; });
        // A point exactly on a side is not inside, so of two boxes that touch neither holds a
        // point on their common side.
        const bool holds = e.x0 < x && x < e.x1 && e.z0 < z && z < e.z1;
        const double area = (e.x1 - e.x0) * (e.z1 - e.z0);
        if (!topped || !holds || e.bottom > eyeY) continue;
        // The bottoms are compared, not the tops: a crate standing at 1 on a table that stands at
        // 0 wins over the table. When both bottom and area are equal, the earlier object stays.
        if (!found || e.bottom > foundBottom || (e.bottom == foundBottom && area < foundArea)) {
            found = i;
            foundBottom = e.bottom;
            foundArea = area;
        }
    }
    return found;
}

}  // namespace

TObjectExtent ExtentOf(const TScene& scene, const TObjectSource& object) {
    constexpr double Far = std::numeric_limits<double>::infinity();
    // The extent starts inside out, so that the first corner sets all six numbers. An object
    // without walls keeps it that way, with a bottom of plus infinity; callers that skip what lies
    // above the eye skip it too.
    TObjectExtent extent{Far, -Far, Far, -Far, Far, -Far};
    const std::size_t end = std::min(object.firstWall + object.wallCount, scene.Walls.size());
    for (std::size_t w = object.firstWall; w < end; ++w)
        for (const TVertex* c :
             {&scene.Walls[w].P1, &scene.Walls[w].P2, &scene.Walls[w].P3, &scene.Walls[w].P4}) {
            extent.x0 = std::min(extent.x0, c->x), extent.x1 = std::max(extent.x1, c->x);
            extent.z0 = std::min(extent.z0, c->z), extent.z1 = std::max(extent.z1, c->z);
            extent.bottom = std::min(extent.bottom, c->y), extent.top = std::max(extent.top, c->y);
        }
    return extent;
}

// Rounds to nine decimals in the file's units, not the scene's, because the file is where a
// leftover such as 0.30000000000000004 would be seen; it becomes 0.3.
double Tidy(double value, TFileUnits units) {
    const double file = units.ToFile(value);
    // Below a million the product with 1e9 stays under 1e15, where a double still holds every
    // whole number. Larger values, and NaN because of the negated test, are returned as they came.
    if (!(std::abs(file) < 1e6)) return value;
    const double tidy = std::round(file * 1e9) / 1e9;
    return tidy == 0 ? 0 : units.ToScene(tidy);  // never -0
}

// The grid is in file units and counted from the file's zero. With a grid of 0.25, a file value of
// 1.3 is 5.2 steps, rounds to 5 and lands on 1.25. A grid of zero or less turns snapping off, and
// the value is then not tidied either.
double Snapped(double value, double grid, TFileUnits units) {
    if (!(grid > 0)) return value;
    return Tidy(units.ToScene(std::round(units.ToFile(value) / grid) * grid), units);
}

PlanSpot Snapped(PlanSpot spot, double grid, TFileUnits units) {
    return {Snapped(spot.x, grid, units), Snapped(spot.z, grid, units)};
}

// The largest power of ten, in file units, that is no longer than one page pixel. If file and
// scene units are equal, 40 pixels per unit make a pixel 0.025 long and the step 0.01. A result of
// 0, for a scale that gives no usable length, means no grid to Snapped.
double PointerStep(double pixelsPerUnit, TFileUnits units) {
    const double pixel = std::abs(units.ToFile(1 / pixelsPerUnit));
    if (!(pixel > 0) || !std::isfinite(pixel)) return 0;
    return std::pow(10.0, std::floor(std::log10(pixel)));
}

// Collects the corners and sides, seen from above, of the objects not left out. Each target
// carries its object's index in sources.objects, which SnapPoint hands on in its result.
TSnapTargets SnapTargetsOf(const TScene& scene, const TSceneSources& sources,
                           const std::vector<std::size_t>& leftOut, double eyeY) {
    TSnapTargets targets;
    for (std::size_t i = 0; i < sources.objects.size(); ++i) {
        const TObjectSource& object = sources.objects[i];
        if (std::find(leftOut.begin(), leftOut.end(), i) != leftOut.end()) continue;
        if (ExtentOf(scene, object).bottom > eyeY) continue;
        const std::size_t end = std::min(object.firstWall + object.wallCount, scene.Walls.size());
        for (std::size_t w = object.firstWall; w < end; ++w) {
            const TZed& wall = scene.Walls[w];
            std::vector<PlanSpot> corners;
            for (const TVertex* c : {&wall.P1, &wall.P2, &wall.P3, &wall.P4})
                if (std::none_of(corners.begin(), corners.end(),
                                 [&](PlanSpot p) { return Same(p, SpotOf(*c)); }))
                    corners.push_back(SpotOf(*c));
            for (std::size_t k = 0; k < corners.size(); ++k) {
                targets.ends.push_back({corners[k], i});
                // Two corners, an upright wall seen edge-on, give one line and not a second one
                // back again. Three or more give a closed outline, the last corner joined to the
                // first. A wall seen as a single point gives an end and no line.
                if (corners.size() > 1 && (k + 1 < corners.size() || corners.size() > 2))
                    targets.lines.push_back({corners[k], corners[(k + 1) % corners.size()], i});
            }
        }
    }
    return targets;
}

namespace {

double Distance(PlanSpot a, PlanSpot b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// The point of the line from a to b nearest point. Along a line that runs along x or z the
// line's own number is kept and the other lands on the grid, within the line's ends.
PlanSpot OnLine(PlanSpot point, PlanSpot a, PlanSpot b, double grid, TFileUnits units) {
    const auto within = [](double v, double p, double q) {
        return std::clamp(v, std::min(p, q), std::max(p, q));
    };
    // The clamp comes after the snapping, so a grid point past the end becomes the end itself: on
    // a line from z 0 to 1.3 with a grid of 0.5, a point at 1.4 snaps to 1.5 and is brought back
    // to 1.3. A line whose ends coincide returns here too, which keeps the division below from
    // being by zero.
    if (Same(a.x, b.x)) return {a.x, within(Snapped(point.z, grid, units), a.z, b.z)};
    if (Same(a.z, b.z)) return {within(Snapped(point.x, grid, units), a.x, b.x), a.z};
    const double dx = b.x - a.x, dz = b.z - a.z;
    // The share of the way from a to b at which the perpendicular from the point meets the line,
    // held between the ends. The grid is not used on a slanted line, since a grid point would
    // mostly lie beside it.
    const double t =
        std::clamp(((point.x - a.x) * dx + (point.z - a.z) * dz) / (dx * dx + dz * dz), 0.0, 1.0);
    return {Tidy(a.x + t * dx, units), Tidy(a.z + t * dz, units)};
}

}  // namespace

// Ends come before lines and lines before the grid, whatever their distances: an end within reach
// wins over a nearer line, as a corner lies on its own lines and would otherwise hardly be hit. Of
// equally near candidates the first stays.
TSnap SnapPoint(PlanSpot point, const TSnapTargets& targets, double reach, double grid,
                TFileUnits units) {
    std::optional<TSnap> end;
    for (const TSnapTargets::End& candidate : targets.ends)
        if (Distance(candidate.at, point) <= reach &&
            (!end || Distance(candidate.at, point) < Distance(end->at, point)))
            end = TSnap{candidate.at, TSnapKind::End, candidate.object};
    if (end) return *end;
    std::optional<TSnap> line;
    for (const TSnapTargets::Line& candidate : targets.lines) {
        const auto [a, b] = std::pair(candidate.from, candidate.to);
        if (point.x < std::min(a.x, b.x) - reach || point.x > std::max(a.x, b.x) + reach ||
            point.z < std::min(a.z, b.z) - reach || point.z > std::max(a.z, b.z) + reach)
            continue;  // out of reach of the whole line
        const PlanSpot on = OnLine(point, a, b, grid, units);
        // The distance is to the point after snapping along the line, not to the line itself. With
        // a grid of 1 and a reach of 0.3, a point at (0.4, 0.1) beside a line along x at z 0 lands
        // on (0, 0), 0.41 away, and does not snap to it.
        if (Distance(on, point) <= reach &&
            (!line || Distance(on, point) < Distance(line->at, point)))
            line = TSnap{on, TSnapKind::Line, candidate.object};
    }
    if (line) return *line;
    return {Snapped(point, grid, units), grid > 0 ? TSnapKind::Grid : TSnapKind::Free,
            std::nullopt};
}

// Turns the direction to the nearest multiple of 45 degrees. From (0, 0) to (5, 1) is about 11
// degrees, which becomes 0, and the end is (5, 0). Equal points give a length of 0 and return the
// start.
PlanSpot AxisLocked(PlanSpot from, PlanSpot to, double grid, TFileUnits units) {
    constexpr double Eighth = std::numbers::pi / 4;
    const double angle = std::round(std::atan2(to.z - from.z, to.x - from.x) / Eighth) * Eighth;
    const double dx = std::cos(angle), dz = std::sin(angle);
    // The pointer's way projected on the locked direction. The grid then applies to this length,
    // so a diagonal has a length on the grid while its end may lie off it.
    double length = (to.x - from.x) * dx + (to.z - from.z) * dz;
    if (grid > 0) length = Snapped(length, grid, units);
    // Along x or z the other number stays exactly the start's.
    const double x = std::abs(dx) < 1e-12 ? from.x : Tidy(from.x + length * dx, units);
    // The sine of pi comes out near 1e-16 and not 0, so an exact comparison would miss the axis.
    const double z = std::abs(dz) < 1e-12 ? from.z : Tidy(from.z + length * dz, units);
    return {x, z};
}

TObjectNumbers Moved(TObjectNumbers numbers, const TVertex& by, TFileUnits units) {
    if (auto* wall = std::get_if<TWallNumbers>(&numbers)) {
        for (TVertex& corner : wall->corners) Shift(corner, by, units);
    } else {
        // The size is kept apart from the origin, so moving the origin moves the whole box.
        Shift(std::get<TBoxNumbers>(numbers).origin, by, units);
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

// The grabbed point nearest the press lands on the grid, not the pointer. With a grid of 0.5, an
// anchor at x 1.1 pressed at 1.3 and dragged to 2.4 would come to 2.2, lands on 2.0, and the
// offset is 0.9. The y is 0, so a drag leaves heights alone.
TVertex DragOffset(const std::vector<PlanSpot>& grabbed, PlanSpot pressed, PlanSpot now,
                   double grid, TFileUnits units) {
    // With nothing to anchor, the bare movement of the pointer is returned, off the grid.
    if (grabbed.empty()) return {now.x - pressed.x, 0, now.z - pressed.z};
    const PlanSpot anchor = AnchorOf(grabbed, pressed);
    const PlanSpot lands =
        Snapped(PlanSpot{anchor.x + now.x - pressed.x, anchor.z + now.z - pressed.z}, grid, units);
    return {lands.x - anchor.x, 0, lands.z - anchor.z};
}

PlanSpot AnchorOf(const std::vector<PlanSpot>& grabbed, PlanSpot pressed) {
    if (grabbed.empty()) return pressed;
    const auto distance = [&](PlanSpot p) { return std::hypot(p.x - pressed.x, p.z - pressed.z); };
    return *std::min_element(grabbed.begin(), grabbed.end(),
                             [&](PlanSpot a, PlanSpot b) { return distance(a) < distance(b); });
}

// Boxes have no handles. A floor has its four corners, and another wall its two ends if its
// corners stand at exactly two points of the plan. Reshaped takes the same cases, so the two must
// change together.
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
            // The bottom and top corner at this end both match and move together, which keeps an
            // upright wall upright; their heights stay.
            if (Same(SpotOf(corner), handle)) {
                corner.x = to.x;
                corner.z = to.z;
            }
            continue;
        }
        // Corners in line with the handle follow it along that axis, so a rectangle stays one.
        // Dragging (4, 3) of a floor from (0, 0) to (4, 3) out to (6, 5) also takes (4, 0) to (6,
        // 0) and (0, 3) to (0, 5). Both tests are made before either number changes.
        const bool sharesX = Same(corner.x, handle.x), sharesZ = Same(corner.z, handle.z);
        if (sharesX) corner.x = to.x;
        if (sharesZ) corner.z = to.z;
    }
    return numbers;
}

// The points and the bottom are in scene units, the height in file units. Floors and boxes use the
// sorted ends, so the direction of the drag makes no difference to them; a wall keeps its order
// from start to end. Shapes without extent give nothing.
std::optional<TObjectNumbers> Drawn(TDrawKind kind, double material, PlanSpot from, PlanSpot to,
                                    double bottom, double height, TFileUnits units) {
    const double x0 = std::min(from.x, to.x), x1 = std::max(from.x, to.x);
    const double z0 = std::min(from.z, to.z), z1 = std::max(from.z, to.z);
    const bool wide = !Same(x0, x1), deep = !Same(z0, z1);
    switch (kind) {
        case TDrawKind::Wall: {
            if ((!wide && !deep) || Same(height, 0)) return std::nullopt;
            const double top = Tidy(bottom + units.ToScene(height), units);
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
            // The subtraction can leave a rounding behind, as 0.3 - 0.1 gives 0.19999999999999998,
            // so the sizes are tidied again.
            TBoxNumbers box{material,
                            {x0, bottom, z0},
                            {Tidy(x1 - x0, units), units.ToScene(height), Tidy(z1 - z0, units)},
                            {}};
            box.faces.fill(1);  // every face
            return box;
        }
    }
    return std::nullopt;
}

namespace {

// The typed text's sizes: one number, or two joined by an x.
std::vector<double> TypedSizes(std::string_view typed) {
    // Commas count as decimal points and a capital X as a small one: "2,5X3" is read as 2.5 and 3.
    std::string text(typed);
    std::replace(text.begin(), text.end(), ',', '.');
    std::replace(text.begin(), text.end(), 'X', 'x');
    std::vector<double> sizes;
    std::size_t begin = 0;
    // The loop also runs when begin is the text's length, so that the empty piece after the x in
    // "4x", or an empty text, reaches the number reader and is refused.
    while (begin <= text.size()) {
        const std::size_t cut = std::min(text.find('x', begin), text.size());
        double size = 0;
        const char* first = text.data() + begin;
        const char* last = text.data() + cut;
        const auto [end, error] = std::from_chars(first, last, size);
        // The number must fill its whole piece, so "4m" or a space refuses the entire text.
        // from_chars also reads "inf", which the last test keeps out.
        if (error != std::errc() || end != last || !(size > 0) || !std::isfinite(size)) return {};
        sizes.push_back(size);
        begin = cut + 1;
    }
    return sizes;
}

}  // namespace

std::optional<PlanSpot> TypedEnd(TDrawKind kind, PlanSpot from, PlanSpot toward,
                                 std::string_view typed, TFileUnits units) {
    const std::vector<double> sizes = TypedSizes(typed);
    if (kind == TDrawKind::Wall) {
        if (sizes.size() != 1) return std::nullopt;
        double dx = toward.x - from.x, dz = toward.z - from.z;
        const double along = std::hypot(dx, dz);
        // With the pointer still on the start there is no direction to follow, and the wall runs
        // along +x.
        if (along > 0)
            dx /= along, dz /= along;
        else
            dx = 1, dz = 0;
        const double length = units.ToScene(sizes[0]);
        // Along x or z the other number stays exactly the start's.
        return PlanSpot{dx == 0 ? from.x : Tidy(from.x + length * dx, units),
                        dz == 0 ? from.z : Tidy(from.z + length * dz, units)};
    }
    if (sizes.size() != 2) return std::nullopt;
    // The pointer picks the quadrant and the typed sizes the distances. With equal units, "3x1"
    // from (2, 2) toward (1, 5) ends at (-1, 3).
    const double sx = toward.x < from.x ? -1 : 1, sz = toward.z < from.z ? -1 : 1;
    return PlanSpot{Tidy(from.x + sx * units.ToScene(sizes[0]), units),
                    Tidy(from.z + sz * units.ToScene(sizes[1]), units)};
}

std::optional<std::size_t> ObjectUnder(const TScene& scene, const TSceneSources& sources, double x,
                                       double z, double reach, double eyeY) {
    const std::optional<std::size_t> wall = WallUnder(scene, x, z, reach, eyeY);
    // A wall that is not horizontal wins over any box around the point. A floor has to wait,
    // because a box covering the point is preferred to it below.
    if (wall && *wall < sources.walls.size() && scene.Walls[*wall].Plane != PlaneY)
        return sources.walls[*wall].object;
    if (const std::optional<std::size_t> box = BoxUnder(scene, sources, x, z, eyeY)) return box;
    if (!wall || *wall >= sources.walls.size()) return std::nullopt;
    return sources.walls[*wall].object;
}

// Keeps the start's height above the floor it stands on: 0.2 above a floor at 0 becomes 1.2 on a
// floor at 1. Where no floor is found at the new place the height stays, and where none was under
// the old one the start is put right on the new floor.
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
    // Rounding can reach -180, as -170 does with a step of 45; it is the same direction as 180, so
    // the result stays above -180 and up to 180.
    if (yaw <= -180) yaw += 360;
    return yaw == 0 ? 0 : yaw;
}
