// The wall tests and the collision of one move against a few walls.
#include <gtest/gtest.h>

#include <random>

#include "scene/Walker.h"

namespace {

// A wall of constant x = 2 spanning y 0..3 and z -1..1, corners running round its edge.
TZed WallAtX2(const TMaterial* material) {
    return TZed{{2, 0, -1}, {2, 0, 1}, {2, 3, 1}, {2, 3, -1}, material, "w", PlaneX};
}

struct CrossingCase {
    const char* name;
    double from, to;
    bool hits;
};

TEST(WallHit, CrossingComesWithinTheMarginFromEitherSide) {
    const TMaterial material;
    const TZed wall = WallAtX2(&material);
    const CrossingCase cases[] = {
        {"stops short of the margin", 1.0, 1.89, false},
        {"ends on the margin", 1.5, 1.9, true},
        {"crosses the plane", 1.5, 2.5, true},
        {"from behind, crossing back", 2.5, 1.5, true},
        {"from behind, ends on the margin", 2.5, 2.1, true},
        {"from behind, stays away", 2.5, 2.2, false},
        {"already in the band, moving away", 1.95, 1.92, true},
        {"already in the band, standing still", 1.95, 1.95, true},
        {"starting in the plane is no crossing", 2.0, 5.0, false},
        {"starting in the plane, going back", 2.0, -5.0, false},
    };
    for (const auto& c : cases) {
        const TVertex from{c.from, 1, 0}, to{c.to, 1, 0};
        EXPECT_EQ(WallHitX(from, from, to, wall), c.hits) << c.name;
    }
}

TEST(WallHit, ExtentIncludesItsBoundsInEitherCornerOrder) {
    const TMaterial material;
    // Same rectangle with P2 differing from P1 in the first axis (y) or in the second (z).
    const TZed roundTheEdge = WallAtX2(&material);
    const TZed upFirst{{2, 0, -1}, {2, 3, -1}, {2, 3, 1}, {2, 0, 1}, &material, "w", PlaneX};
    const TVertex from{1, 0, 0}, to{2.5, 0, 0};
    struct {
        double y, z;
        bool inside;
    } points[] = {{0, -1, true},       {3, 1, true},       {1.5, 0, true},     {3.0001, 0, false},
                  {-0.0001, 0, false}, {1, 1.0001, false}, {1, -1.0001, false}};
    for (const TZed& wall : {roundTheEdge, upFirst}) {
        for (const auto& p : points) {
            EXPECT_EQ(WallHitX({1, p.y, p.z}, from, to, wall), p.inside) << p.y << " " << p.z;
        }
    }
}

TEST(WallHit, EachTestUsesItsOwnAxes) {
    const TMaterial material;
    // A floor at y = 1 over x 0..4, z 0..2, and a wall of constant z = 3 over x 0..4, y 0..2.
    const TZed floor{{0, 1, 0}, {4, 1, 0}, {4, 1, 2}, {0, 1, 2}, &material, "f", PlaneY};
    const TZed wallZ{{0, 0, 3}, {4, 0, 3}, {4, 2, 3}, {0, 2, 3}, &material, "z", PlaneZ};

    EXPECT_TRUE(WallHitY({3, 2, 1}, {3, 2, 1}, {3, 0.5, 1}, floor));
    EXPECT_FALSE(WallHitY({5, 2, 1}, {5, 2, 1}, {5, 0.5, 1}, floor));  // beyond x
    EXPECT_FALSE(WallHitY({3, 2, 3}, {3, 2, 3}, {3, 0.5, 3}, floor));  // beyond z
    EXPECT_TRUE(WallHitZ({3, 1, 2}, {3, 1, 2}, {3, 1, 2.95}, wallZ));
    EXPECT_FALSE(WallHitZ({3, 2.5, 2}, {3, 2.5, 2}, {3, 2.5, 2.95}, wallZ));  // above it
    EXPECT_FALSE(WallHitZ({5, 1, 2}, {5, 1, 2}, {5, 1, 2.95}, wallZ));        // beside it
}

class Collision : public ::testing::Test {
  protected:
    TScene scene;
    double eye = 0.9;  // standing
    const TMaterial* solid = &scene.Materials.emplace_back();
};

TEST_F(Collision, WallTakesBackOnlyTheComponentThatCrossesIt) {
    scene.Walls.push_back(WallAtX2(solid));
    TVertex newFeet{2.05, 1, 0.3};
    EXPECT_TRUE(ResolveCollision(scene, eye, {1.95, 1, 0.1}, newFeet));
    EXPECT_DOUBLE_EQ(newFeet.x, 1.95);
    EXPECT_DOUBLE_EQ(newFeet.y, 1);
    EXPECT_DOUBLE_EQ(newFeet.z, 0.3);
}

TEST_F(Collision, HeadPointAloneHitsAWallAboveTheFeet) {
    // The wall spans y 0.5..1.5: the feet (y 0) miss it, the head (y 0.9) meets it.
    scene.Walls.push_back(
        TZed{{2, 0.5, -1}, {2, 0.5, 1}, {2, 1.5, 1}, {2, 1.5, -1}, solid, "w", PlaneX});
    TVertex newFeet{1.95, 0, 0};
    EXPECT_TRUE(ResolveCollision(scene, eye, {1.5, 0, 0}, newFeet));
    EXPECT_DOUBLE_EQ(newFeet.x, 1.5);

    eye = 0.3;  // crouched, the head passes under it
    newFeet = {1.95, 0, 0};
    EXPECT_FALSE(ResolveCollision(scene, eye, {1.5, 0, 0}, newFeet));
    EXPECT_DOUBLE_EQ(newFeet.x, 1.95);
}

TEST_F(Collision, FloorBetweenFeetAndHeadCancelsTheWholeMove) {
    scene.Walls.push_back(
        TZed{{0, 0.5, -5}, {5, 0.5, -5}, {5, 0.5, 5}, {0, 0.5, 5}, solid, "f", PlaneY});
    TVertex newFeet{0.2, 0.0, 0.1};
    EXPECT_TRUE(ResolveCollision(scene, eye, {-0.2, 0.0, 0}, newFeet));
    EXPECT_DOUBLE_EQ(newFeet.x, -0.2);
    EXPECT_DOUBLE_EQ(newFeet.y, 0.0);
    EXPECT_DOUBLE_EQ(newFeet.z, 0);
}

TEST_F(Collision, HitIsReportedEvenWhenNothingMoved) {
    scene.Walls.push_back(WallAtX2(solid));
    TVertex newFeet{1.95, 1, 0};
    EXPECT_TRUE(ResolveCollision(scene, eye, {1.95, 1, 0}, newFeet));
}

// The collision exactly as the table of tests reads, one wall test at a time: the reference
// for the faster loop, which shares crossings between tests.
bool ReferenceCollision(const TScene& scene, double eye, const TVertex& oldFeet, TVertex& newFeet) {
    const TVertex oldHead{oldFeet.x, oldFeet.y + eye, oldFeet.z};
    bool hit = false;
    for (const TZed& wall : scene.Walls) {
        if (!wall.Material || wall.Material->Passable || wall.Plane == PlaneNone) continue;
        const TVertex newHead{newFeet.x, newFeet.y + eye, newFeet.z};
        auto test = wall.Plane == PlaneX ? WallHitX : wall.Plane == PlaneY ? WallHitY : WallHitZ;
        if (test(oldFeet, oldFeet, newFeet, wall) || test(newFeet, oldFeet, newFeet, wall) ||
            test(oldHead, oldHead, newHead, wall) || test(newHead, oldHead, newHead, wall)) {
            if (wall.Plane == PlaneX) newFeet.x = oldFeet.x;
            if (wall.Plane == PlaneY) newFeet.y = oldFeet.y;
            if (wall.Plane == PlaneZ) newFeet.z = oldFeet.z;
            hit = true;
        }
        const TVertex head{newFeet.x, newFeet.y + eye, newFeet.z};
        if (wall.Plane == PlaneY && WallHitY(head, head, newFeet, wall)) {
            newFeet = oldFeet;
            return true;
        }
    }
    return hit;
}

TEST_F(Collision, AgreesWithTheTestTableOnRandomMoves) {
    std::mt19937 random(5);
    // Coordinates on a coarse grid, so that touching bounds and planes come up often.
    auto coordinate = [&] { return std::uniform_int_distribution<int>(-8, 8)(random) * 0.05; };
    auto vertex = [&] { return TVertex{coordinate(), coordinate(), coordinate()}; };
    for (int round = 0; round < 2000; ++round) {
        scene.Walls.clear();
        eye = round % 3 == 0 ? 0.05 : 0.3;
        for (int i = 0; i < 6; ++i) {
            const TVertex a = vertex(), b = vertex();
            const uint8_t plane = static_cast<uint8_t>(1 + i % 3);
            TZed wall{a, b, b, a, solid, "w", plane};
            // Flatten onto the plane, with P2 sharing the first axis with P1 half the time.
            double TVertex::*normal = plane == PlaneX   ? &TVertex::x
                                      : plane == PlaneY ? &TVertex::y
                                                        : &TVertex::z;
            for (TVertex* corner : {&wall.P1, &wall.P2, &wall.P3, &wall.P4})
                corner->*normal = a.*normal;
            wall.P2 = i % 2 ? TVertex{b.x, a.y, b.z} : wall.P2;
            wall.P2.*normal = a.*normal;
            scene.Walls.push_back(wall);
        }
        const TVertex oldFeet = vertex();
        const TVertex proposed = vertex();
        TVertex fast = proposed, reference = proposed;
        const bool fastHit = ResolveCollision(scene, eye, oldFeet, fast);
        const bool referenceHit = ReferenceCollision(scene, eye, oldFeet, reference);
        ASSERT_EQ(fastHit, referenceHit) << "round " << round;
        ASSERT_EQ(fast.x, reference.x) << "round " << round;
        ASSERT_EQ(fast.y, reference.y) << "round " << round;
        ASSERT_EQ(fast.z, reference.z) << "round " << round;
    }
}

}  // namespace
