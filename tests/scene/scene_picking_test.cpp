// Picking a wall along a line of sight, without a display: which wall is met first, what is
// passed by, and which walls are never met because no frame draws them. The pixel test of the
// same picking, against frames drawn by Mesa, is in tests/window/scene_picking_guitest.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "scene/ScenePicking.h"

namespace {

TZed Quad(const TVertex& p1, const TVertex& p2, const TVertex& p3, const TVertex& p4,
          const TMaterial* material) {
    TZed wall;
    wall.P1 = p1, wall.P2 = p2, wall.P3 = p3, wall.P4 = p4;
    wall.Material = material;
    return wall;
}

// An upright rectangle facing +z at depth z: x from x0 to x1, y from y0 to y1.
TZed Facing(double z, double x0, double x1, double y0, double y1, const TMaterial* material) {
    return Quad({x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}, material);
}

// A scene of one material, with the given walls.
struct Walls {
    TScene scene;
    explicit Walls(const std::vector<std::vector<double>>& facing) {
        const TMaterial& material = scene.Materials.emplace_back();
        for (const auto& f : facing)
            scene.Walls.push_back(Facing(f[0], f[1], f[2], f[3], f[4], &material));
    }
};

// The eye at (0, 0.9, 0); a sight 50 units long towards a point.
TSight From(const TVertex& eye, const TVertex& towards) {
    return {eye, {eye.x + 50 * towards.x, eye.y + 50 * towards.y, eye.z + 50 * towards.z}};
}
const TVertex Eye{0, 0.9, 0};

TEST(FirstWallOnSight, NearestWallMetAsDrawn) {
    const struct {
        const char* what;
        std::vector<std::vector<double>> walls;  // z, x0, x1, y0, y1 of walls facing +z
        TSight sight;
        std::optional<std::size_t> picked;
    } cases[] = {
        {"the front wall hides the back one, listed first",
         {{-5, -1, 1, 0, 2}, {-3, -1, 1, 0, 2}},
         From(Eye, {0, 0, -1}),
         1},
        {"looking away meets nothing", {{-3, -1, 1, 0, 2}}, From(Eye, {0, 0, 1}), std::nullopt},
        {"seen from behind, the back face is met", {{3, -1, 1, 0, 2}}, From(Eye, {0, 0, 1}), 0},
        {"just inside the right edge", {{-3, -1, 1, 0, 2}}, From({0.9999, 0.9, 0}, {0, 0, -1}), 0},
        {"just outside the right edge",
         {{-3, -1, 1, 0, 2}},
         From({1.0001, 0.9, 0}, {0, 0, -1}),
         std::nullopt},
        {"just over the top edge",
         {{-3, -1, 1, 0, 2}},
         From({0, 2.0001, 0}, {0, 0, -1}),
         std::nullopt},
        {"through the diagonal both triangles share",
         {{-3, -1, 1, 0, 2}},
         From({0, 1, 0}, {0, 0, -1}),
         0},
        {"a near wall outside the sight does not hide the far one",
         {{-5, -1, 1, 0, 2}, {-3, 2, 4, 0, 2}},
         From(Eye, {0, 0, -1}),
         0},
        {"beyond the far plane", {{-60, -1, 1, 0, 2}}, From(Eye, {0, 0, -1}), std::nullopt},
        {"before the near plane",
         {{-0.005, -1, 1, 0, 2}, {-3, -1, 1, 0, 2}},
         TSight{{0, 0.9, -0.01}, {0, 0.9, -50}},
         1},
        {"a sight in the wall's plane",
         {{-3, -1, 1, 0, 2}},
         TSight{{-9, 1, -3}, {9, 1, -3}},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FirstWallOnSight(Walls(c.walls).scene, c.sight), c.picked);
    }
}

// A floor under the eye, seen 30 degrees down, is met where the sight reaches y 0: 1.8 ahead.
TEST(FirstWallOnSight, FloorUnderTheEyeLookingDown) {
    TScene scene;
    const TMaterial& floor = scene.Materials.emplace_back();
    scene.Walls.push_back(Quad({-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}, &floor));
    const TSight down = From(Eye, {0, -0.5, -std::sqrt(0.75)});
    EXPECT_EQ(FirstWallOnSight(scene, down), 0u);
    const std::optional<double> at = SightMeetsWall(down, scene.Walls[0]);
    ASSERT_TRUE(at);
    EXPECT_NEAR(*at * 50, 1.8, 1e-12) << "along the sight";
    EXPECT_EQ(FirstWallOnSight(scene, From(Eye, {0, 0, -1})), std::nullopt) << "level, parallel";
    EXPECT_EQ(FirstWallOnSight(scene, From(Eye, {0, 0.5, -std::sqrt(0.75)})), std::nullopt)
        << "looking up";
}

// Walls no frame draws are never met: one of no material, and one that repeats the corners of
// a wall drawn before it, whose material is listed earlier, though the repeat comes first in
// Walls.
TEST(FirstWallOnSight, OnlyWallsAFrameDraws) {
    TScene scene;
    const TMaterial& first = scene.Materials.emplace_back();
    const TMaterial& second = scene.Materials.emplace_back();
    scene.Walls.push_back(Facing(-2, -1, 1, 0, 2, nullptr));
    scene.Walls.push_back(Facing(-3, -1, 1, 0, 2, &second));
    scene.Walls.push_back(Facing(-3, -1, 1, 0, 2, &first));
    EXPECT_EQ(FirstWallOnSight(scene, From(Eye, {0, 0, -1})), 2u);
}

// Of two walls in one plane the frame keeps the one drawn first: materials in their order, then
// walls in theirs, whatever the order of Walls.
TEST(FirstWallOnSight, InOnePlaneTheWallDrawnFirst) {
    TScene scene;
    const TMaterial& first = scene.Materials.emplace_back();
    const TMaterial& second = scene.Materials.emplace_back();
    scene.Walls.push_back(Facing(-3, -2, 2, 0, 2, &second));
    scene.Walls.push_back(Facing(-3, -1, 1, 0.5, 1.5, &first));
    scene.Walls.push_back(Facing(-3, -1.5, 1.5, 0.2, 1.8, &first));
    EXPECT_EQ(FirstWallOnSight(scene, From(Eye, {0, 0, -1})), 1u);
    EXPECT_EQ(FirstWallOnSight(scene, From({1.2, 0.9, 0}, {0, 0, -1})), 2u);
    EXPECT_EQ(FirstWallOnSight(scene, From({1.8, 0.9, 0}, {0, 0, -1})), 0u);
}

// A bent quad is met on the two triangles either side of P2-P4, as Mesa splits it. Its corner P3
// is pushed back: the triangle P2 P3 P4 has the normal (P3 - P2) x (P4 - P2) = (2, 2, 4), and
// puts (0.6, 0.6) at z -3.1, where a split along P1-P3 would put it at z -3.3.
TEST(SightMeetsWall, BentQuadIsTwoTrianglesAlongP2P4) {
    const TZed bent = Quad({-1, 0, -3}, {1, 0, -3}, {1, 2, -4}, {-1, 2, -3}, nullptr);
    const std::optional<double> at = SightMeetsWall({{0.6, 0.6, 0}, {0.6, 0.6, -10}}, bent);
    ASSERT_TRUE(at);
    EXPECT_NEAR(*at * 10, 3.1, 1e-12);
}

}  // namespace
