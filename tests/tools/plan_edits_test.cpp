// The geometry of editing on the plan: snapping, moves, reshapes, drawn objects, the object under
// a point and the start's yaw, as numbers in and numbers out.
#include <gtest/gtest.h>

#include <cmath>

#include "library/PlanEdits.h"
#include "library/SceneLoad.h"
#include "support/TestSupport.h"

namespace {

// The numbers as a value writes them.
using Numbers = std::vector<double>;
// value() throws if the list can't be read as a wall. The constants below call this while the
// program starts, so a bad literal there ends it before a test runs.
TObjectNumbers Wall(const Numbers& value) {
    return FromValueNumbers(TObjectType::Wall, value).value();
}
// A box value is the material, the origin, then width, depth and height, then six face flags. The
// height is the last size, although y is the middle coordinate of a corner.
TObjectNumbers Box(const Numbers& value) {
    return FromValueNumbers(TObjectType::Box, value).value();
}

// An upright wall from (1, 2) to (4, 2) on the plan, 0 to 3 high, of material 7.
const TObjectNumbers Upright = Wall({7, 1, 0, 2, 4, 0, 2, 4, 3, 2, 1, 3, 2});
// A floor at y 1 over x 0..2, z 0..3.
const TObjectNumbers Floor = Wall({7, 0, 1, 0, 2, 1, 0, 2, 1, 3, 0, 1, 3});
// A box at (1, 0, 1), 2 wide, 3 deep, 4 high, its bottom left out.
const TObjectNumbers Crate = Box({3, 1, 0, 1, 2, 3, 4, 1, 1, 1, 1, 0, 1});

// A value goes to the nearest multiple of the grid: 1.24 on 0.25 is 4.96 steps, so 5 steps, 1.25.
// A grid of 0 leaves the value as it is.
TEST(PlanEdits, SnappingToTheGrid) {
    const struct {
        double value, grid, snapped;
    } cases[] = {
        {0.26, 0.1, 0.3}, {-0.04, 0.1, 0}, {1.24, 0.25, 1.25}, {-3.7, 1, -4}, {0.123, 0, 0.123},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Snapped(c.value, c.grid), c.snapped, 1e-12) << c.value << " on " << c.grid;
    // EXPECT_NEAR takes -0 and 0 as equal, so the sign bit is asked for: -0.04 is -0.4 of a step,
    // which plain rounding turns into -0.
    EXPECT_FALSE(std::signbit(Snapped(-0.04, 0.1))) << "no -0 for the file";
    // The nearest step is the 23rd, and 23 * 0.1 in doubles is not 2.3. The comparison is exact,
    // so multiplying the steps back is not enough.
    EXPECT_EQ(Snapped(2.26, 0.1), 2.3) << "as the file would write it, not 2.3000000000000003";
}

TEST(PlanEdits, MovesShiftCornersOnlyAndKeepSizesFlagsAndMaterial) {
    EXPECT_EQ(ValueNumbers(Moved(Upright, {1, 0.5, -2})),
              (Numbers{7, 2, 0.5, 0, 5, 0.5, 0, 5, 3.5, 0, 2, 3.5, 0}));
    // Only the origin shifts, from (1, 0, 1) to (0, 1, 2); the three numbers after it are sizes,
    // not another corner.
    EXPECT_EQ(ValueNumbers(Moved(Crate, {-1, 1, 1})),
              (Numbers{3, 0, 1, 2, 2, 3, 4, 1, 1, 1, 1, 0, 1}));
    // A step of the grid lands on the decimal, and what does not move keeps its digits.
    const TObjectNumbers fine = Box({1, -4.7, 0.123456789012, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // In doubles -4.7 + 0.1 is -4.6000000000000005, so x is compared exactly with the decimal.
    const Numbers moved = ValueNumbers(Moved(fine, {0.1, 0, 0}));
    EXPECT_EQ(moved[1], -4.6);
    EXPECT_EQ(moved[2], 0.123456789012);
}

// A drag moves by whole grid steps, taking the grabbed object's corner nearest the press onto
// the grid: an object off the grid lands on it.
TEST(PlanEdits, DragOffsetPutsTheNearestCornerOnTheGrid) {
    const std::vector<PlanSpot> outline{{1.03, 2}, {4.03, 2}};
    const struct {
        const char* what;
        PlanSpot pressed, now;
        double grid;
        TVertex offset;
    } cases[] = {
        {"near the first end", {1.2, 2.1}, {2.5, 2.0}, 0.5, {1.47, 0, 0}},
        {"near the second end", {3.9, 2}, {3.9, 3.34}, 0.1, {-0.03, 0, 1.3}},
        {"a free drag", {3.9, 2}, {3.95, 3.34}, 0, {0.05, 0, 1.34}},
    };
    for (const auto& c : cases) {
        // The first case traced: the corner nearest the press is (1.03, 2), and the pointer has
        // moved by (1.3, -0.1). That takes the corner to (2.33, 1.9), which snaps to (2.5, 2) on a
        // grid of 0.5, so the offset is 1.47 in x and 0 in z. With a grid of 0 the pointer's own
        // movement is the offset.
        const TVertex offset = DragOffset(outline, c.pressed, c.now, c.grid);
        EXPECT_NEAR(offset.x, c.offset.x, 1e-9) << c.what;
        EXPECT_EQ(offset.y, 0) << c.what;
        EXPECT_NEAR(offset.z, c.offset.z, 1e-9) << c.what;
    }
}

TEST(PlanEdits, HandlesAreAnUprightWallsEndsAndAFloorsCorners) {
    const auto spots = [](const std::vector<PlanSpot>& handles) {
        std::vector<std::pair<double, double>> pairs;
        for (const PlanSpot h : handles) pairs.emplace_back(h.x, h.z);
        return pairs;
    };
    using Pairs = std::vector<std::pair<double, double>>;
    // The wall's lower and upper corners coincide on the plan, so its four corners give two
    // handles.
    EXPECT_EQ(spots(HandlesOf(Upright)), (Pairs{{1, 2}, {4, 2}}));
    EXPECT_EQ(spots(HandlesOf(Floor)), (Pairs{{0, 0}, {2, 0}, {2, 3}, {0, 3}}));
    EXPECT_TRUE(HandlesOf(Crate).empty());
    // This wall rises from y 0 to 1 while z runs from 0 to 2. It is neither upright nor level, so
    // it has no handles.
    EXPECT_TRUE(HandlesOf(Wall({1, 0, 0, 0, 2, 0, 0, 2, 1, 2, 0, 1, 2})).empty());
    // Heights a rounding apart make a slanted wall to the model, which draws it so: no floor's
    // handles for it.
    EXPECT_TRUE(HandlesOf(Wall({1, 0, 1, 0, 2, 1, 0, 2, 1 + 1e-12, 3, 0, 1, 3})).empty());
}

TEST(PlanEdits, ReshapingMovesOnlyTheCornersOfTheHandle) {
    const struct {
        const char* what;
        TObjectNumbers before;
        PlanSpot handle, to;
        Numbers after;
    } cases[] = {
        {"an upright wall's end: both its corners",
         Upright,
         {4, 2},
         {5, 6},
         {7, 1, 0, 2, 5, 0, 6, 5, 3, 6, 1, 3, 2}},
        {"an upright wall along z: only the dragged end",
         Wall({1, 0, 0, 0, 0, 0, 5, 0, 2, 5, 0, 2, 0}),
         {0, 5},
         {0, 7},
         {1, 0, 0, 0, 0, 0, 7, 0, 2, 7, 0, 2, 0}},
        {"a rectangular floor stays a rectangle",
         Floor,
         {2, 3},
         {3, 4},
         {7, 0, 1, 0, 3, 1, 0, 3, 1, 4, 0, 1, 4}},
        {"any other floor moves that corner alone",
         Wall({1, 0, 0, 0, 4, 0, 1, 3, 0, 5, -1, 0, 2}),
         {3, 5},
         {2, 6},
         {1, 0, 0, 0, 4, 0, 1, 2, 0, 6, -1, 0, 2}},
        {"a box is not reshaped", Crate, {1, 1}, {0, 0}, ValueNumbers(Crate)},
    };
    // A handle is matched by its place on the plan, so both corners above it move, and heights
    // stay. For the rectangular floor, dragging (2, 3) to (3, 4) leaves (0, 0) fixed and takes the
    // neighbours along, (2, 0) to (3, 0) and (0, 3) to (0, 4). The wall along z has both ends at x
    // 0, so a match on x alone would move the wrong end too.
    for (const auto& c : cases)
        EXPECT_EQ(ValueNumbers(Reshaped(c.before, c.handle, c.to)), c.after) << c.what;
}

TEST(PlanEdits, DrawnWallsFloorsAndBoxes) {
    const struct {
        const char* what;
        TDrawKind kind;
        PlanSpot from, to;
        std::optional<TObjectNumbers> drawn;
    } cases[] = {
        {"a wall runs from the press to the release",
         TDrawKind::Wall,
         {3, 1},
         {-1, 1},
         Wall({2, 3, 0.5, 1, -1, 0.5, 1, -1, 3, 1, 3, 3, 1})},
        {"a floor is a rectangle whichever way it is drawn",
         TDrawKind::Floor,
         {3, 4},
         {1, 2},
         Wall({2, 1, 0.5, 2, 3, 0.5, 2, 3, 0.5, 4, 1, 0.5, 4})},
        {"a box has all six faces",
         TDrawKind::Box,
         {3, 4},
         {1, 2},
         Box({2, 1, 0.5, 2, 2, 2, 2.5, 1, 1, 1, 1, 1, 1})},
        {"a wall of no length", TDrawKind::Wall, {1, 1}, {1, 1}, std::nullopt},
        {"a floor of no depth", TDrawKind::Floor, {1, 1}, {4, 1}, std::nullopt},
        {"a box of no width", TDrawKind::Box, {1, 1}, {1, 4}, std::nullopt},
    };
    for (const auto& c : cases) {
        // Material 2, base height 0.5 and height 2.5 are shared by all cases. The wall's top is at
        // 0.5 + 2.5 = 3, the box stores 2.5 as its size, and the floor lies at 0.5 and ignores the
        // height.
        const auto drawn = Drawn(c.kind, 2, c.from, c.to, 0.5, 2.5);
        ASSERT_EQ(drawn.has_value(), c.drawn.has_value()) << c.what;
        if (!drawn) continue;
        // Wall and box values both hold 13 numbers, so the numbers alone would not show the wrong
        // type.
        EXPECT_EQ(TypeOf(*drawn), TypeOf(*c.drawn)) << c.what;
        EXPECT_EQ(ValueNumbers(*drawn), ValueNumbers(*c.drawn)) << c.what;
    }
}

TEST(PlanEdits, OutlinesSeenFromAbove) {
    const auto xs = [](const std::vector<PlanSpot>& outline) {
        std::vector<double> values;
        for (const PlanSpot p : outline) values.insert(values.end(), {p.x, p.z});
        return values;
    };
    EXPECT_EQ(xs(OutlineOf(Crate)), (std::vector<double>{1, 1, 3, 1, 3, 4, 1, 4}));
    // Seen from above the wall has no thickness, so its outline runs to the far end and back, four
    // points where the handles are two.
    EXPECT_EQ(xs(OutlineOf(Upright)), (std::vector<double>{1, 2, 4, 2, 4, 2, 1, 2}));
    EXPECT_FALSE(FromValueNumbers(TObjectType::Wall, {1, 2, 3})) << "numbers cut short";
}

// A click near any face of a box is the box; near a wall the wall; elsewhere the floor under it.
TEST(PlanEdits, ObjectUnderThePointIsTheBoxOfAFace) {
    ScopedTempDir dir;
    // The crate covers 1 to 3 in x and z and is 1 high, just over the eye height of 0.9 passed
    // below. The room covers the whole ground, so each point inside it also tests which object
    // wins.
    const SceneLoad load = LoadSceneWithoutGL(dir.Write("s.tvk",
                                                        "[Objekty]\n"
                                                        "oGround=1 -5 0 -5 5 0 -5 5 0 5 -5 0 5\n"
                                                        "kRoom=1 -5 0 -5 10 10 3 1 1 1 1 0 0\n"
                                                        "kCrate=1 1 0 1 2 2 1 1 1 1 1 1 1\n"
                                                        "oWall=1 -4 0 -3 0 0 -3 0 2 -3 -4 2 -3\n"),
                                              ReaderMessages::Keep);
    const auto under = [&](double x, double z) {
        const auto object = ObjectUnder(load.scene, load.sources, x, z, 0.1, 0.9);
        return object ? load.sources.objects[*object].key : std::string("none");
    };
    EXPECT_EQ(under(2, 1.05), "kCrate") << "its front face";
    EXPECT_EQ(under(2.98, 2), "kCrate") << "its right face";
    EXPECT_EQ(under(2, 2), "kCrate") << "its middle, where its top is above the eye";
    EXPECT_EQ(under(-2, -3), "oWall");
    EXPECT_EQ(under(-2, 2), "oGround")
        << "a room's shell, open from above, is not under its inside";
    // The point is 0.02 from the room's side at x -5, within the reach of 0.1, and over the ground
    // as well: the near face wins over the floor.
    EXPECT_EQ(under(-4.98, 0), "kRoom") << "its wall";
    EXPECT_EQ(under(8, 8), "none");
}

// The start dragged onto a box stands on its top as high as it stood over the ground; off every
// floor it keeps its height.
TEST(PlanEdits, StartLandsOnTheFloorItIsDraggedTo) {
    ScopedTempDir dir;
    const SceneLoad load = LoadSceneWithoutGL(dir.Write("s.tvk",
                                                        "[Globals]\nStart=0 0.15 4\n[Objekty]\n"
                                                        "oGround=1 -5 0 -5 5 0 -5 5 0 5 -5 0 5\n"
                                                        "kCrate=1 1 0 1 2 2 1 1 1 1 1 1 1\n"
                                                        "kTower=1 -4 0 -4 1 1 3 1 1 1 1 1 1\n"),
                                              ReaderMessages::Keep);
    const struct {
        const char* where;
        double x, z, y;
    } cases[] = {
        {"the ground", -2, 2, 0.15},
        {"the crate's top", 2, 2, 1.15},
        {"a tower above the eye: the ground under it", -3.5, -3.5, 0.15},
        {"no floor", 8, 8, 0.15},
    };
    for (const auto& c : cases) {
        // The start stands 0.15 over ground at height 0, and that clearance is carried along: the
        // crate's top at 1 gives 1.15. The tower's top at 3 is passed over for the ground beneath
        // it.
        const TVertex lands = StartLanding(load.scene, c.x, c.z);
        EXPECT_EQ(lands.y, c.y) << c.where;
        EXPECT_EQ(lands.x, c.x);
        EXPECT_EQ(lands.z, c.z);
    }
}

TEST(PlanEdits, YawTowardAPointOfThePlan) {
    const struct {
        PlanSpot to;
        double step, yaw;
    } cases[] = {
        {{0, -1}, 0, 0},   {{1, 0}, 0, 90},    {{0, 1}, 0, 180},
        {{-1, 0}, 0, -90}, {{1, -1.1}, 5, 40}, {{-0.01, 1}, 5, 180},
    };
    // Yaw 0 looks along -z and 90 along +x. Toward (1, -1.1) the angle is about 42.3, which a step
    // of 5 takes to 40. Toward (-0.01, 1) it is about -179.4, which rounds to -180 and has to come
    // back as 180, the same direction.
    for (const auto& c : cases)
        EXPECT_NEAR(YawToward({0, 0}, c.to, c.step), c.yaw, 1e-9) << c.to.x << ", " << c.to.z;
}

}  // namespace
