// The walk driven frame by frame through UpdateMotion, in small scenes built here.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scene/Walker.h"

namespace {

// Runs the walker through UpdateMotion frame by frame in scenes made of a few rectangles, or none,
// and checks where his feet end up. A test adds walls to the scene, sets the walker's fields
// directly in place of key and mouse input, runs frames and reads the feet back. PlaceFeet and
// Feet speak in scene coordinates, while the walker stores his position negated; a positive VSpeed
// or FallStep moves him down, so a jump is negative. Tests that walk on a floor let him land
// first, because feet within 0.1 of it cannot move sideways. Each test gets a fresh scene, but a
// loop over cases within one test must reset the walker itself.
class WalkerMotion : public ::testing::Test {
  protected:
    // Must stay the first member: the initialisers of the walker and the two materials below
    // already use it.
    TScene scene;
    TWalker walker = WalkerAtStart(scene, 0);  // FallStep 0 as at program start
    double keySpeed = 10;                      // a step of 0.2
    const TMaterial* solid = AddMaterial(1, false);
    const TMaterial* passable = AddMaterial(2, true);

    // A walker as a walk begins at the scene's start (the origin), at rest.
    void Reset() { walker = WalkerAtStart(scene, 0); }

    // The pointer is kept while further materials are added and walls refer to it, so Materials
    // has to leave its elements in place as it grows.
    const TMaterial* AddMaterial(int32_t id, bool isPassable) {
        TMaterial& material = scene.Materials.emplace_back();
        material.ID = id;
        material.Passable = isPassable;
        return &material;
    }

    // A floor or ceiling at height y over x0..x1, z0..z1.
    void AddFloor(double y, double x0, double x1, double z0, double z1, const TMaterial* material) {
        scene.Walls.push_back(
            TZed{{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}, material, "floor", PlaneY});
    }
    // A wall of constant x over y0..y1, z0..z1.
    void AddWallX(double x, double y0, double y1, double z0, double z1, const TMaterial* material) {
        scene.Walls.push_back(
            TZed{{x, y0, z0}, {x, y0, z1}, {x, y1, z1}, {x, y1, z0}, material, "wall", PlaneX});
    }

    // The leading :: is needed because this member hides the free function of the same name.
    void PlaceFeet(double x, double y, double z) { ::PlaceFeet(walker, {x, y, z}); }
    TVertex Feet() const { return FeetOf(walker); }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) UpdateMotion(walker, scene, keySpeed);
    }
    // The feet's rise in each of the next frames (negative when falling).
    std::vector<double> Rises(int count) {
        std::vector<double> rises;
        for (int i = 0; i < count; ++i) {
            const double before = Feet().y;
            Frames(1);
            rises.push_back(Feet().y - before);
        }
        return rises;
    }
    // Drops the walker from `height` above the floor at 0 and lets him come to rest.
    void LandOnFloorAtZero(double height = 0.5) {
        PlaceFeet(0, height, 0);
        // Enough for the longest drop used, 1000: n frames fall about 0.0025 * n * n, so he
        // reaches the floor after some 632 frames. The rest is for the short falls that follow,
        // since a step that hits is taken back whole and leaves a gap to fall through again.
        Frames(2000);
        ASSERT_EQ(walker.VSpeed, 0);
    }
    void StartJump() {  // what the jump key does when the walker stands
        walker.VSpeed = -scene.JumpSpeed;
        // A frame applies the FallStep it finds, so VSpeed alone would not lift him in the first
        // frame. A JumpSpeed of 0.02 gives a FallStep of -0.2, a rise of 0.2.
        walker.FallStep = FallStepPerVSpeed * walker.VSpeed;
    }
};

TEST_F(WalkerMotion, AWalkBeginsAtTheStartStandingWithTheFallStepItIsGiven) {
    scene.StartPos = {1, 2, -3};
    scene.StartPitch = 80;  // out of the mouse's range: it holds until the first mouse move
    scene.StartYaw = -30;
    scene.StandHeight = 1.5;
    walker = WalkerAtStart(scene, -0.1);
    EXPECT_EQ(FeetOf(walker).x, 1);
    EXPECT_EQ(walker.PosY, -2) << "stored negated";
    EXPECT_EQ(walker.PosZ, 3);
    EXPECT_EQ(walker.UhelX, 80);
    EXPECT_EQ(walker.UhelY, -30);
    EXPECT_EQ(walker.EyeHeight, 1.5);
    EXPECT_EQ(walker.VSpeed, 0);
    EXPECT_EQ(walker.KeyFlags, 0);
    EXPECT_EQ(walker.FallStep, -0.1) << "the last walk's, applied by the first frame";
    Frames(1);
    EXPECT_NEAR(FeetOf(walker).y, 2.1, 1e-12);
}

TEST_F(WalkerMotion, ASceneReplacedUnderTheWalkerGivesHimItsEyeHeightsOnly) {
    TScene fresh;
    fresh.StandHeight = 1.7;
    fresh.CrouchHeight = 0.5;
    // A start far from the walker's place, so that a restart at the new scene's start would show
    // in the comparison.
    fresh.StartPos = {9, 9, 9};
    for (const bool crouched : {false, true}) {
        walker = WalkerAtStart(scene, 0.02);
        PlaceFeet(1, 2, 3);
        walker.VSpeed = 0.002;
        walker.EyeHeight = crouched ? scene.CrouchHeight : scene.StandHeight;
        walker.KeyFlags = crouched ? KeyCrouch : 0;
        TWalker carried = walker;
        CarryWalkerOver(carried, scene, fresh);
        EXPECT_EQ(carried.EyeHeight, crouched ? 0.5 : 1.7);
        // With the one expected difference undone, the comparison covers the remaining fields at
        // once.
        carried.EyeHeight = walker.EyeHeight;
        EXPECT_TRUE(carried == walker) << "nothing else changes";
    }
}

TEST_F(WalkerMotion, LandingRestsJustAboveTheMarginFromAnyHeight) {
    AddFloor(0, -5, 5, -5, 5, solid);
    // From 1000 he falls over 3 units in a frame, far more than the 0.1 margin, so the landing
    // also depends on a step right across the floor counting as a hit.
    for (double height : {0.5, 3.0, 1000.0}) {
        Reset();
        LandOnFloorAtZero(height);
        EXPECT_GT(Feet().y, 0.1) << height;
        // He sinks by pushes of 0.0005 until the next one would end within 0.1 of the floor, so
        // the gap left is at most one push above the margin.
        EXPECT_LE(Feet().y, 0.1005) << height;
        EXPECT_EQ(walker.FallStep, RestingFallStep);
        const double rested = Feet().y;
        Frames(10);
        EXPECT_EQ(Feet().y, rested) << "the floor takes back every push";
    }
}

TEST_F(WalkerMotion, FallGainsHalfAThousandthPerFrameAfterAStillFirstFrame) {
    PlaceFeet(0, 10, 0);
    const std::vector<double> rises = Rises(5);
    // After the still frame comes a small push of 0.0005. From then on VSpeed grows by 0.0005 a
    // frame, which at ten times the speed makes each step 0.005 longer.
    const double expected[] = {0, -0.0005, -0.005, -0.010, -0.015};
    for (size_t i = 0; i < rises.size(); ++i) EXPECT_NEAR(rises[i], expected[i], 1e-12) << i;
}

TEST_F(WalkerMotion, JumpRisesTwentyFramesStandsOneThenFalls) {
    AddFloor(0, -5, 5, -5, 5, solid);
    LandOnFloorAtZero();
    const double ground = Feet().y;
    StartJump();
    const std::vector<double> rises = Rises(24);
    double risen = 0;
    for (int i = 0; i < 20; ++i) {
        EXPECT_NEAR(rises[i], 0.1 - 0.005 * i, 1e-12) << "frame " << i;
        risen += rises[i];
    }
    // Twenty rises of 0.1 less 0.005 * (0 + 1 + ... + 19) = 0.95 leave 2 - 0.95 = 1.05.
    EXPECT_NEAR(risen, 1.05, 1e-9);
    EXPECT_EQ(rises[20], 0) << "the top of the jump counts as standing";
    EXPECT_NEAR(rises[21], -0.0005, 1e-12);
    EXPECT_NEAR(rises[22], -0.005, 1e-12);
    EXPECT_NEAR(rises[23], -0.010, 1e-12);

    Frames(400);
    // Both landings end somewhere in the same band, 0.0005 wide, but not necessarily at the same
    // height.
    EXPECT_NEAR(Feet().y, ground, 0.0005) << "lands again";
}

TEST_F(WalkerMotion, StandingAtTheTopOfAJumpAllowsAnotherJump) {
    AddFloor(0, -5, 5, -5, 5, solid);
    LandOnFloorAtZero();
    StartJump();
    // Twenty rising frames and the still one at the top.
    Frames(21);
    EXPECT_EQ(walker.VSpeed, 0);
    const double top = Feet().y;
    StartJump();
    Frames(1);
    EXPECT_NEAR(Feet().y - top, 0.1, 1e-12);
}

TEST_F(WalkerMotion, CeilingWithinTheMarginOfTheHeadStopsTheRise) {
    AddFloor(0, -5, 5, -5, 5, solid);
    AddFloor(1.5, -5, 5, -5, 5, solid);  // ceiling
    // Lower than the default drop: from 0.5 the standing head would begin at 1.4, already on the
    // ceiling's margin.
    LandOnFloorAtZero(0.3);
    StartJump();
    // Head from about 1.0003: +0.1, +0.095, +0.09, +0.085 reaches 1.3703; the next rise would
    // bring it within 0.1 of the ceiling.
    const std::vector<double> rises = Rises(7);
    // The stopped rise is lost and its speed with it: the fall starts over from 0 and 0.0005, as
    // at the top of a free jump.
    const double expected[] = {0.1, 0.095, 0.09, 0.085, 0, -0.0005, -0.005};
    for (size_t i = 0; i < rises.size(); ++i) EXPECT_NEAR(rises[i], expected[i], 1e-12) << i;
}

TEST_F(WalkerMotion, WalkingAtAWallStopsWhereTheNextStepWouldComeWithinTheMargin) {
    AddFloor(0, -5, 5, -5, 5, solid);
    AddWallX(2, -1, 3, -5, 5, solid);
    LandOnFloorAtZero();
    walker.UhelY = 90;
    walker.KeyFlags = KeyForward;
    const std::vector<double> xs = [&] {
        std::vector<double> seen;
        for (int i = 0; i < 12; ++i) {
            Frames(1);
            seen.push_back(Feet().x);
        }
        return seen;
    }();
    // Nine steps reach 1.8. The tenth would end at 2.0, past 1.9 where the margin begins, and is
    // taken back whole rather than shortened.
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(xs[i], 0.2 * (i + 1), 1e-12) << "frame " << i;
    for (int i = 9; i < 12; ++i) EXPECT_NEAR(xs[i], 1.8, 1e-12) << "frame " << i;
    EXPECT_EQ(Feet().z, 0) << "yaw 90 walks along +x only";
}

TEST_F(WalkerMotion, ObliqueWalkSlidesAlongTheWall) {
    // Long in z because 40 frames at 45 degrees carry him about 5.66 that way, beyond a floor
    // ending at 5.
    AddFloor(0, -50, 50, -50, 50, solid);
    AddWallX(2, -1, 3, -50, 50, solid);
    LandOnFloorAtZero();
    walker.UhelY = 45;  // forward is (+x, -z)
    walker.KeyFlags = KeyForward;
    Frames(30);
    const TVertex stopped = Feet();
    // Each step adds about 0.141 to x, so thirteen reach 1.838 and the fourteenth would pass 1.9.
    EXPECT_LT(stopped.x, 1.9);
    EXPECT_GT(stopped.x, 1.9 - 0.2);
    Frames(10);
    EXPECT_EQ(Feet().x, stopped.x);
    // Only the x part is taken back. The z part goes on at its own 0.141 a frame and is not raised
    // to the full 0.2.
    EXPECT_NEAR(Feet().z - stopped.z, -10 * 0.2 * std::sin(45 * DegToRad), 1e-9);
}

TEST_F(WalkerMotion, StepsFollowTheYawAndAddUpUnnormalised) {
    struct {
        double yaw;
        uint8_t keys;
        // Displacement after one frame. Two keys at right angles give 0.2 on each axis, a step
        // about 0.283 long.
        double dx, dz;
    } cases[] = {
        {0, KeyForward, 0, -0.2},
        {0, KeyRight, 0.2, 0},
        {0, KeyLeft, -0.2, 0},
        {90, KeyBack, -0.2, 0},
        {0, KeyForward | KeyRight, 0.2, -0.2},
        {30, KeyForward | KeyBack, 0, 0},
        {-90, KeyLeft | KeyRight, 0, 0},
        {450, KeyForward, 0.2, 0},  // yaw beyond a turn is not wrapped, only its sine matters
    };
    for (const auto& c : cases) {
        Reset();
        walker.UhelY = c.yaw;
        walker.KeyFlags = c.keys;
        PlaceFeet(0, 5, 0);  // in the air, nothing near
        Frames(1);
        // The cast prints the flags as a number; a uint8_t would be streamed as a character.
        EXPECT_NEAR(Feet().x, c.dx, 1e-12) << c.yaw << " " << int(c.keys);
        EXPECT_NEAR(Feet().z, c.dz, 1e-12) << c.yaw << " " << int(c.keys);
    }
}

TEST_F(WalkerMotion, LowCeilingStopsTheStandingWalkerAndLetsTheCrouchedOnePass) {
    AddFloor(0, -5, 10, -5, 5, solid);
    // The ends lie between the multiples of 0.2 where his steps end, so rounding cannot decide a
    // case: 0.8 and 3.2 are in the open, 1.0 and 3.0 under the ceiling. To pass, a head must stay
    // below 0.5.
    AddFloor(0.6, 0.9, 3.1, -5, 5, solid);  // a ceiling between knee and eye
    LandOnFloorAtZero();
    walker.UhelY = 90;
    walker.KeyFlags = KeyForward;
    Frames(10);
    EXPECT_NEAR(Feet().x, 0.8, 1e-12) << "the whole step under the ceiling is cancelled";

    walker.EyeHeight = scene.CrouchHeight;  // the crouch key went down
    // The flag has to go with the lowered eye: without it a frame beginning in the open, as at
    // 0.8, stands him up again.
    walker.KeyFlags = KeyForward | KeyCrouch;
    Frames(6);
    EXPECT_NEAR(Feet().x, 2.0, 1e-12);

    walker.KeyFlags = KeyForward;  // let go under the ceiling
    Frames(5);
    EXPECT_NEAR(Feet().x, 3.0, 1e-12);
    EXPECT_EQ(walker.EyeHeight, scene.CrouchHeight) << "no room to stand";
    Frames(1);  // this frame begins at 3.0, still under the ceiling
    EXPECT_EQ(walker.EyeHeight, scene.CrouchHeight);
    Frames(1);  // begins at 3.2, in the open
    EXPECT_EQ(walker.EyeHeight, scene.StandHeight);
}

TEST_F(WalkerMotion, RaisedFloorBlocksTheStepAndALowerOneLetsHimFall) {
    // Even 0.0005 blocks: he rests at most 0.1005 above his floor, which leaves at most 0.1 above
    // the next one, and ending on the margin is a hit.
    struct {
        double step;  // height of the next floor above the one he stands on
        bool blocks;
    } cases[] = {{0.0005, true}, {0.3, true}, {-0.5, false}};
    for (const auto& c : cases) {
        scene.Walls.clear();
        Reset();
        AddFloor(0, -5, 1, -5, 5, solid);
        AddFloor(c.step, 1, 10, -5, 5, solid);
        LandOnFloorAtZero();
        walker.UhelY = 90;
        walker.KeyFlags = KeyForward;
        Frames(20);
        if (c.blocks) {
            // The fifth step ends right at the edge, 1.0, so the bounds admit a stop at either 0.8
            // or 1.0.
            EXPECT_LE(Feet().x, 1.0) << c.step;
            EXPECT_GT(Feet().x, 0.7) << c.step;
        } else {
            EXPECT_GT(Feet().x, 3.0) << c.step;
            EXPECT_LT(Feet().y, 0.1) << "walked over the edge and fell";
        }
    }
}

TEST_F(WalkerMotion, FeetOnTheFloorCannotMoveUntilAJumpLiftsThemPastTheMargin) {
    AddFloor(0, -5, 5, -5, 5, solid);
    PlaceFeet(0, 0, 0);
    walker.UhelY = 90;
    walker.KeyFlags = KeyForward;
    Frames(10);
    // The line from head to feet ends in the floor's plane, which cancels the whole move, sideways
    // part included.
    EXPECT_EQ(Feet().x, 0);
    EXPECT_EQ(Feet().y, 0);

    StartJump();  // a first rise of 0.1 is not enough
    Frames(1);
    EXPECT_EQ(Feet().x, 0);

    // A rise of 0.1 ends exactly on the margin and still counts as a hit; 0.2 clears it, and the
    // held key moves him in the same frame.
    scene.JumpSpeed = 0.02;
    StartJump();
    Frames(1);
    EXPECT_NEAR(Feet().x, 0.2, 1e-12);
    EXPECT_NEAR(Feet().y, 0.2, 1e-12);
}

TEST_F(WalkerMotion, WallsThatNeverStopHim) {
    struct {
        const char* name;
        const TMaterial* material;
        uint8_t plane;
        double lean;  // of the wall's top edge along x
    } cases[] = {
        {"passable", passable, PlaneX, 0},
        {"no material", nullptr, PlaneX, 0},
        {"not axis-aligned", solid, PlaneNone, 0.5},
    };
    for (const auto& c : cases) {
        scene.Walls.clear();
        Reset();
        AddFloor(0, -50, 50, -5, 5, solid);
        scene.Walls.push_back(TZed{{2, -1, -5},
                                   {2, -1, 5},
                                   {2 + c.lean, 3, 5},
                                   {2 + c.lean, 3, -5},
                                   c.material,
                                   "w",
                                   c.plane});
        LandOnFloorAtZero();
        walker.UhelY = 90;
        walker.KeyFlags = KeyForward;
        Frames(20);
        EXPECT_NEAR(Feet().x, 4.0, 1e-9) << c.name;
    }
}

TEST_F(WalkerMotion, PassableFloorLetsHimFallThrough) {
    AddFloor(0, -5, 5, -5, 5, passable);
    PlaceFeet(0, 0.5, 0);
    Frames(50);
    // Fifty frames of free fall cover about 5.9, so he is well below the floor and not merely
    // touching it.
    EXPECT_LT(Feet().y, -1);
    EXPECT_GT(walker.VSpeed, 0);
}

TEST_F(WalkerMotion, FeetInThePlaneOfAWallPassThroughIt) {
    AddFloor(0, -5, 5, -5, 5, solid);
    AddWallX(2, -1, 3, -5, 5, solid);
    LandOnFloorAtZero();
    // Stored negated, so this puts the feet at x = 2, exactly in the wall's plane. A move that
    // starts there is no crossing, whereas one starting at 1.95 would be stopped.
    walker.PosX = -2;
    walker.UhelY = 90;
    walker.KeyFlags = KeyForward;
    Frames(1);
    EXPECT_NEAR(Feet().x, 2.2, 1e-12);
}

}  // namespace
