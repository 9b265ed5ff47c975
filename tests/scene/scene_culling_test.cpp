// What a frame may leave out, without a display: the runs a material's walls are cut into, the
// view-volume test and the coverage of drawn walls. The eye is at the origin looking along -z
// through the scene window's projection (30 degrees high, near 0.01, far 50) on 640 x 480
// pixels; the pixel tests of the same rules are in tests/window/scene_culling_guitest.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "scene/SceneDrawingCulling.h"

namespace {

constexpr int Width = 640, Height = 480;

// gluPerspective's matrix, column-major.
TMatrix Perspective(double fovY, double aspect, double zNear, double zFar) {
    const double f = 1 / std::tan(fovY / 2 * std::numbers::pi / 180);
    TMatrix m{};
    m[0] = f / aspect;
    m[5] = f;
    m[10] = (zFar + zNear) / (zNear - zFar);
    m[11] = -1;
    m[14] = 2 * zFar * zNear / (zNear - zFar);
    return m;
}

TView LookingDownZ() {
    const TMatrix identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return ViewOf(Perspective(30, double(Width) / Height, 0.01, 50), identity, Width, Height);
}

// An upright rectangle facing +z at depth z: x from x0 to x1, y from y0 to y1.
TZed Quad(const TVertex& p1, const TVertex& p2, const TVertex& p3, const TVertex& p4) {
    TZed wall;
    wall.P1 = p1, wall.P2 = p2, wall.P3 = p3, wall.P4 = p4;
    return wall;
}

TZed Facing(double z, double x0, double x1, double y0, double y1) {
    return Quad({x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z});
}

std::vector<std::vector<uint32_t>> WallsOf(const std::vector<TWallRun>& runs) {
    std::vector<std::vector<uint32_t>> walls;
    for (const TWallRun& run : runs) walls.push_back(run.Walls);
    return walls;
}

// -------------------------------------------------------------------------------------------
// Runs

TEST(CutIntoRuns, KeepTheWallsOrderAndBreakAtDistanceOrCount) {
    TScene scene;
    const TMaterial& brick = scene.Materials.emplace_back();
    const TMaterial& glass = scene.Materials.emplace_back();
    const auto add = [&](const TMaterial* material, double x) {
        scene.Walls.push_back(Facing(-5, x, x + 1, 0, 2));
        scene.Walls.back().Material = material;
    };
    add(&brick, 0);    // 0
    add(&glass, 1);    // 1: another material's, between the brick walls
    add(&brick, 2);    // 2: the box 0..3 wide: same run
    add(&brick, 20);   // 3: too far: a new run
    add(nullptr, 21);  // 4: no material
    add(&brick, 19);   // 5: near wall 3
    add(&brick, 0);    // 6: back near the first, but the runs keep the order
    const std::vector<bool> all(scene.Walls.size(), true);
    EXPECT_EQ(WallsOf(CutIntoRuns(scene, brick, all)),
              (std::vector<std::vector<uint32_t>>{{0, 2}, {3, 5}, {6}}));
    EXPECT_EQ(WallsOf(CutIntoRuns(scene, glass, all)), (std::vector<std::vector<uint32_t>>{{1}}));
    std::vector<bool> some = all;
    some[2] = some[3] = false;
    EXPECT_EQ(WallsOf(CutIntoRuns(scene, brick, some)),
              (std::vector<std::vector<uint32_t>>{{0}, {5}, {6}}));

    const std::vector<TWallRun> runs = CutIntoRuns(scene, brick, all);
    EXPECT_DOUBLE_EQ(runs[1].Low.x, 19);
    EXPECT_DOUBLE_EQ(runs[1].High.x, 21);
    EXPECT_DOUBLE_EQ(runs[1].High.y, 2);
    EXPECT_DOUBLE_EQ(runs[1].Low.z, -5);

    TScene many;
    const TMaterial& tile = many.Materials.emplace_back();
    for (std::size_t i = 0; i < MostWallsInRun + 1; ++i) {
        many.Walls.push_back(Facing(-5, 0, 1, 0, 1));
        many.Walls.back().Material = &tile;
    }
    const std::vector<TWallRun> full =
        CutIntoRuns(many, tile, std::vector<bool>(many.Walls.size(), true));
    ASSERT_EQ(full.size(), 2u);
    EXPECT_EQ(full[0].Walls.size(), MostWallsInRun);

    TScene empty;
    EXPECT_TRUE(CutIntoRuns(empty, empty.Materials.emplace_back(), {}).empty());
}

// A wall the same as one drawn before it, corner for corner as GL receives them, cannot show;
// drawn before means an earlier material's, whatever the file order, or earlier in its own.
TEST(WallsThatCanShow, OnlyTheFirstDrawnOfTheSameCornersAndNoneWithoutAMaterial) {
    TScene scene;
    const TMaterial& first = scene.Materials.emplace_back();
    const TMaterial& second = scene.Materials.emplace_back();
    const auto add = [&](const TMaterial* material, const TZed& corners) {
        scene.Walls.push_back(corners);
        scene.Walls.back().Material = material;
    };
    const TZed wall = Facing(-5, 0, 1, 0, 2);
    TZed turned = wall;  // the same square from another first corner: another split
    std::swap(turned.P1, turned.P3);
    std::swap(turned.P2, turned.P4);
    TZed nearlySame = wall;
    nearlySame.P3.x = std::nextafter(1.0f, 2.0f);
    TZed sameAsSent = wall;
    sameAsSent.P3.y = 2 + 1e-12;           // the same float
    add(&second, wall);                    // 0: drawn after wall 1, whose material is first
    add(&first, wall);                     // 1
    add(&first, turned);                   // 2
    add(&first, nearlySame);               // 3
    add(&first, sameAsSent);               // 4
    add(nullptr, Facing(-6, 0, 1, 0, 2));  // 5
    add(&second, Facing(-6, 0, 1, 0, 2));  // 6: the one without a material is not drawn
    add(&second, wall);                    // 7
    EXPECT_EQ(WallsThatCanShow(scene),
              (std::vector<bool>{false, true, true, true, false, false, true, false}));
}

// -------------------------------------------------------------------------------------------
// The view volume

TEST(OutsideView, OnlyBoxesWhollyBeyondOnePlane) {
    struct Case {
        const char* name;
        TVertex low, high;
        bool outside;
    };
    const Case cases[] = {
        {"ahead", {-1, -1, -6}, {1, 1, -4}, false},
        {"behind the eye", {-1, -1, 1}, {1, 1, 3}, true},
        {"around the eye", {-1, -1, -1}, {1, 1, 1}, false},
        {"far off to the left", {-30, -1, -6}, {-10, 1, -4}, true},
        {"reaching in from the left", {-30, -1, -6}, {-1, 1, -4}, false},
        {"above", {-1, 10, -6}, {1, 12, -4}, true},
        {"well beyond the far plane", {-1, -1, -70}, {1, 1, -55}, true},
        {"across the far plane", {-1, -1, -60}, {1, 1, -49}, false},
        {"nearer than the near plane", {-0.001, -0.001, -0.005}, {0.001, 0.001, -0.001}, true},
    };
    const TView view = LookingDownZ();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OutsideView(view, c.low, c.high), c.outside);
    }
}

// -------------------------------------------------------------------------------------------
// Coverage

TEST(Coverage, HidesOnlyBoxesWhollyBehindWallsThatCoverThem) {
    struct Case {
        const char* name;
        TVertex low, high;
        bool hidden;
    };
    const Case cases[] = {
        {"behind the middle", {-0.5, -0.5, -8}, {0.5, 0.5, -6}, true},
        {"far behind", {-5, -5, -40}, {5, 5, -30}, true},
        {"touching the wall's plane", {-0.5, -0.5, -8}, {0.5, 0.5, -5}, false},
        {"through the wall", {-0.5, -0.5, -8}, {0.5, 0.5, -4}, false},
        {"in front of it", {-0.5, -0.5, -4.5}, {0.5, 0.5, -4}, false},
        {"behind, but reaching past its edge", {-0.5, -0.5, -8}, {4, 0.5, -6}, false},
        {"around the eye", {-1, -1, -1}, {1, 1, 1}, false},
    };
    const TView view = LookingDownZ();
    TCoverage drawn(view);
    drawn.AddWall(Facing(-5, -1.5, 1.5, -1, 1));  // the middle of the screen
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(drawn.Hides(c.low, c.high), c.hidden);
    }
}

TEST(Coverage, WallsThatMayNotCoverTheirCellsAddNothing) {
    const TZed folded = Quad({-3, -2, -5}, {3, 2, -5}, {3, -2, -5}, {-3, 2, -5});
    const TZed acrossTheNearPlane = Quad({-3, -2, -5}, {3, -2, -5}, {3, 2, 1}, {-3, 2, 1});
    const TZed acrossTheFarPlane =
        Quad({-30, -20, -40}, {30, -20, -40}, {30, 20, -60}, {-30, 20, -60});
    const TZed tiny = Facing(-5, -0.01, 0.01, -0.01, 0.01);
    const TZed line = Quad({-3, 0, -5}, {3, 0, -5}, {3, 0, -5}, {-3, 0, -5});
    const TView view = LookingDownZ();
    for (const TZed& wall : {folded, acrossTheNearPlane, acrossTheFarPlane, tiny, line}) {
        TCoverage drawn(view);
        drawn.AddWall(wall);
        EXPECT_FALSE(drawn.Hides({-0.005, -0.005, -49}, {0.005, 0.005, -48}));
    }
}

// A wall counts only with the part of it inside the view: a floor that runs under the eye and
// behind it is hidden behind a wall that fills the view, though its box reaches the near plane.
TEST(Coverage, AWallIsTestedByItsPartInView) {
    const TView view = LookingDownZ();
    TCoverage drawn(view);
    drawn.AddWall(Facing(-1, -1, 1, -0.5, 0.5));  // fills the view
    const TZed floorUnderTheEye = Quad({-50, -1, 50}, {50, -1, 50}, {50, -1, -50}, {-50, -1, -50});
    EXPECT_TRUE(drawn.HidesWall(floorUnderTheEye));
    EXPECT_FALSE(drawn.Hides({-50, -1, -50}, {50, -1, 50}));
    EXPECT_TRUE(drawn.HidesWall(Facing(5, -1, 1, -1, 1))) << "behind the eye: nothing in view";
    EXPECT_FALSE(drawn.HidesWall(Facing(-0.5, -1, 1, -1, 1))) << "in front of the wall";
    const TZed throughIt = Quad({-1, -0.1, -0.5}, {1, -0.1, -0.5}, {1, -0.1, -3}, {-1, -0.1, -3});
    EXPECT_FALSE(drawn.HidesWall(throughIt));
    EXPECT_FALSE(TCoverage(view).HidesWall(floorUnderTheEye)) << "nothing drawn yet";
}

// Two walls side by side cover what neither covers alone; the farther one sets the depth where
// both cover.
TEST(Coverage, WallsAddUpAndTheNearestCountsPerCell) {
    const TView view = LookingDownZ();
    TCoverage drawn(view);
    drawn.AddWall(Facing(-5, -3, 0.1, -2, 2));
    const TVertex low{-1, -0.5, -9}, high{1, 0.5, -8};
    EXPECT_FALSE(drawn.Hides(low, high));
    drawn.AddWall(Facing(-5, -0.1, 3, -2, 2));
    EXPECT_TRUE(drawn.Hides(low, high));

    TCoverage farther(view);
    farther.AddWall(Facing(-9, -6, 6, -4, 4));
    EXPECT_FALSE(farther.Hides({-1, -0.5, -8.5}, {1, 0.5, -7}));
    farther.AddWall(Facing(-5, -3, 3, -2, 2));
    EXPECT_TRUE(farther.Hides({-1, -0.5, -8.5}, {1, 0.5, -7}));
}

}  // namespace
