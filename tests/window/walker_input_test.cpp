// The walker's key and mouse handlers on a plain walker and mouse look.
#include <gtest/gtest.h>

#include <tuple>

#include "platform/KeyCodes.h"
#include "window/WalkerInput.h"

namespace {

class WalkerKeys : public ::testing::Test {
  protected:
    TScene scene;
    TWalker walker = WalkerAtStart(scene, RestingFallStep);

    KeyResult Down(uint16_t key) { return WalkerKeyDown(walker, scene, key); }
};

TEST_F(WalkerKeys, MovementKeysSetAndClearTheirBits) {
    const struct {
        uint16_t key;
        uint8_t bit;
    } cases[] = {{VK_NUMPAD5, KeyForward},
                 {VK_NUMPAD2, KeyBack},
                 {VK_NUMPAD1, KeyLeft},
                 {VK_NUMPAD3, KeyRight}};
    for (const auto& c : cases) {
        walker.KeyFlags = KeyCrouch;
        EXPECT_EQ(Down(c.key), KeyResult::None);
        EXPECT_EQ(walker.KeyFlags, KeyCrouch | c.bit) << c.key;
        Down(c.key);  // auto-repeat
        EXPECT_EQ(walker.KeyFlags, KeyCrouch | c.bit) << c.key;
        WalkerKeyUp(walker, c.key);
        EXPECT_EQ(walker.KeyFlags, KeyCrouch) << c.key;
    }
    Down(VK_NUMPAD5);
    Down(VK_NUMPAD2);
    EXPECT_EQ(walker.KeyFlags, KeyCrouch | KeyForward | KeyBack) << "opposite keys both held";
}

TEST_F(WalkerKeys, UnlistedKeysAndEscapeChangeNothing) {
    walker.UhelY = 12;
    walker.VSpeed = 0;
    // Keypad 4, 6, 7, 8, 9, arrows, the main keyboard's 5 and 0, Del and no key at all.
    for (uint16_t key : {100, 102, 103, 104, 105, 37, 38, 39, 40, 0x35, 0x30, 46, 0}) {
        EXPECT_EQ(Down(key), KeyResult::None) << key;
        WalkerKeyUp(walker, key);
    }
    EXPECT_EQ(Down(VK_ESCAPE), KeyResult::CloseWindow);
    EXPECT_EQ(walker.KeyFlags, 0);
    EXPECT_EQ(walker.VSpeed, 0);
    EXPECT_EQ(walker.FallStep, RestingFallStep);
    EXPECT_EQ(walker.EyeHeight, scene.StandHeight);
}

TEST_F(WalkerKeys, CrouchLowersTheEyeOnceWhileHeldAndReleaseLeavesItLow) {
    Down(VK_NUMPAD0);
    EXPECT_EQ(walker.EyeHeight, scene.CrouchHeight);
    EXPECT_EQ(walker.KeyFlags, KeyCrouch);

    walker.EyeHeight = 0.5;  // a repeat while held must not lower it again
    Down(VK_NUMPAD0);
    EXPECT_EQ(walker.EyeHeight, 0.5);

    WalkerKeyUp(walker, VK_NUMPAD0);
    EXPECT_EQ(walker.KeyFlags, 0);
    EXPECT_EQ(walker.EyeHeight, 0.5) << "standing up is the motion's";
}

TEST_F(WalkerKeys, JumpStartsOnlyWhenStanding) {
    scene.JumpSpeed = 0.01;
    Down(VK_DECIMAL);
    EXPECT_EQ(walker.VSpeed, -0.01);
    EXPECT_DOUBLE_EQ(walker.FallStep, -0.1);
    EXPECT_EQ(walker.KeyFlags, 0);

    for (double moving : {-0.004, 0.003}) {
        walker.VSpeed = moving;
        walker.FallStep = 0.03;
        Down(VK_DECIMAL);
        EXPECT_EQ(walker.VSpeed, moving);
        EXPECT_EQ(walker.FallStep, 0.03);
    }
}

TEST_F(WalkerKeys, ReturnToStartKeepsAnglesAndVerticalMotion) {
    scene.StartPos = {1, 2, -3};
    walker = {.KeyFlags = KeyForward,
              .PosX = 7,
              .PosY = 8,
              .PosZ = 9,
              .UhelX = 20,
              .UhelY = 725,
              .VSpeed = 0.02,
              .EyeHeight = scene.CrouchHeight,
              .FallStep = 0.2};
    for (char32_t ch : {U'R', U'r'}) {
        walker.PosX = walker.PosY = walker.PosZ = 5;
        WalkerKeyPress(walker, scene, ch);
        EXPECT_EQ(walker.PosX, -1);
        EXPECT_EQ(walker.PosY, -2);
        EXPECT_EQ(walker.PosZ, 3);
    }
    EXPECT_EQ(walker.UhelX, 20);
    EXPECT_EQ(walker.UhelY, 725);
    EXPECT_EQ(walker.VSpeed, 0.02);
    EXPECT_EQ(walker.KeyFlags, KeyForward);
    EXPECT_EQ(walker.FallStep, 0.2);
    EXPECT_EQ(walker.EyeHeight, scene.CrouchHeight);

    WalkerKeyPress(walker, scene, U'x');
    EXPECT_EQ(walker.PosX, -1);
}

// Mouse look in a window at (100, 50). Client positions are the cursor's less the window's
// corner: the window has no border.
class WalkerMouse : public ::testing::Test {
  protected:
    TWalker walker;
    TMouseLook mouse;
    // The settings' initial values: 0.2 deg/px yaw, 0.1 inverted pitch.
    TWalkerParams params = WalkerParamsFrom(TFixedSceneSettings());
    TWindowRect window{100, 50, 640, 480};

    std::optional<TPoint> MoveTo(TPoint cursor) {
        const TPoint client{cursor.x - window.Left, cursor.y - window.Top};
        return WalkerMouseMove(walker, mouse, params, client, cursor, window);
    }
    // Opens the window: a walker at rest, the cursor at home, the next move only records.
    TPoint Open() {
        const TPoint home = CursorHome(window);
        mouse.Recentre = true;
        EXPECT_FALSE(MoveTo(home));
        return home;
    }
    void Reset() {
        walker = {};
        mouse = {};
    }
};

TEST_F(WalkerMouse, FirstMoveAfterOpeningOnlyRecords) {
    walker.UhelX = 3;
    walker.UhelY = 4;
    mouse.Recentre = true;
    EXPECT_FALSE(MoveTo({440, 260}));
    EXPECT_FALSE(mouse.Recentre);
    EXPECT_EQ(mouse.LastMouseX, 340);
    EXPECT_EQ(mouse.LastMouseY, 210);
    EXPECT_EQ(walker.UhelX, 3);
    EXPECT_EQ(walker.UhelY, 4);
}

TEST_F(WalkerMouse, SensitivityAndInversionFromTheSettings) {
    const struct {
        double sensX, sensY, invX, invY;
        int dx, dy;
        double yaw, pitch;
    } cases[] = {
        {2.0, 1.0, 1, -1, 10, 10, 2.0, -1.0},  // initial settings: right turns right, down up
        {2.0, 1.0, -1, 1, 10, 10, -2.0, 1.0},  // both inverted the other way
        {0.0, 0.0, 1, -1, 50, -50, 0.0, 0.0},  // sensitivity 0 holds the view
        {20.0, 5.0, 1, 1, -3, 7, -6.0, 3.5},   // 2 and 0.5 degrees a pixel
    };
    for (const auto& c : cases) {
        Reset();
        params = {c.sensX, c.sensY, c.invX, c.invY, 10};
        const TPoint home = Open();
        EXPECT_FALSE(MoveTo({home.x + c.dx, home.y + c.dy}));
        EXPECT_DOUBLE_EQ(walker.UhelY, c.yaw);
        EXPECT_DOUBLE_EQ(walker.UhelX, c.pitch);
    }
}

TEST_F(WalkerMouse, PitchIsClampedToExactlySeventyEitherWay) {
    params.MouseInvY = 1;
    TPoint at = Open();
    walker.UhelX = 65;
    at.y += 80;  // 8 degrees down: past the limit
    MoveTo(at);
    EXPECT_EQ(walker.UhelX, 70.0);

    Reset();
    at = Open();
    walker.UhelX = -69.95;
    at.y -= 1;
    MoveTo(at);
    EXPECT_EQ(walker.UhelX, -70.0);

    // A start pitch out of range holds until the first move, which clamps it and turns nothing.
    walker = {.UhelX = 85, .UhelY = 10};
    mouse.Recentre = true;
    MoveTo({300, 400});
    EXPECT_EQ(walker.UhelX, 70.0);
    EXPECT_EQ(walker.UhelY, 10);
}

TEST_F(WalkerMouse, YawIsNeverWrapped) {
    params.MouseSensX = 10;  // a degree a pixel
    TPoint at = Open();
    walker.UhelY = 5;
    for (int i = 0; i < 10; ++i) {
        at.x += 72;
        MoveTo(at);
        at.x -= 72;  // the cursor goes back without the camera seeing it
        mouse.LastMouseX = at.x - window.Left;
    }
    EXPECT_DOUBLE_EQ(walker.UhelY, 725);
}

TEST_F(WalkerMouse, KeepBoxIsTwoHundredBelowTheTopForOrdinaryHeights) {
    const TPoint home = Open();
    EXPECT_EQ(home.x, 100 + 320);
    EXPECT_EQ(home.y, 50 + 200);

    // Bounds included on every side.
    for (TPoint inside : {TPoint{320, 150}, TPoint{320, 350}, TPoint{520, 150}, TPoint{520, 350}}) {
        EXPECT_FALSE(MoveTo(inside)) << inside.x << "," << inside.y;
    }
    EXPECT_EQ(mouse.LastMouseX, 420);
    EXPECT_EQ(mouse.LastMouseY, 300);

    const double yawBefore = walker.UhelY;
    const auto back = MoveTo({521, 350});
    ASSERT_TRUE(back);
    EXPECT_EQ(back->x, 100 + 320);
    EXPECT_EQ(back->y, 50 + 240) << "the window's centre, 40 below the box centre";
    EXPECT_TRUE(mouse.Recentre);
    EXPECT_DOUBLE_EQ(walker.UhelY, yawBefore + 0.2) << "the straying move still turns";
    EXPECT_EQ(mouse.LastMouseX, 420) << "but is not kept";

    const double yaw = walker.UhelY;
    EXPECT_FALSE(MoveTo(*back));
    EXPECT_EQ(walker.UhelY, yaw) << "the move to the recentring point turns nothing";
    EXPECT_FALSE(MoveTo({back->x + 5, back->y}));
    EXPECT_DOUBLE_EQ(walker.UhelY, yaw + 1.0);
}

TEST_F(WalkerMouse, OddWidthsRoundTheBoxCentreToEven) {
    for (const auto& [width, boxX, recentreX] :
         {std::tuple{641, 320, 320}, std::tuple{643, 322, 321}}) {
        window.Width = width;
        EXPECT_EQ(CursorHome(window).x, 100 + boxX) << width;
        Reset();
        Open();
        const auto back = MoveTo({100 + width + 300, 300});
        ASSERT_TRUE(back);
        EXPECT_EQ(back->x, 100 + recentreX) << width;
    }
}

// At every height the recentring point lies in the keep box, so mouse look runs on after each
// recentring. Between 200 and 601 pixels the box sits 200 below the top edge; beyond that it
// is centred on the window's centre, where a stray cursor is put back.
TEST_F(WalkerMouse, MouseLookRunsOnAfterRecentringAtEveryHeight) {
    const struct {
        int32_t height, boxY, recentreY;
    } cases[] = {{10, 5, 5},      {199, 99, 99},   {200, 200, 100}, {480, 200, 240},
                 {601, 200, 300}, {602, 301, 301}, {1200, 600, 600}};
    for (const auto& c : cases) {
        window.Height = c.height;
        Reset();
        const TPoint home = Open();
        EXPECT_EQ(home.y, 50 + c.boxY) << c.height;

        EXPECT_FALSE(MoveTo({home.x, home.y + 100})) << c.height << ": bottom edge of the box";
        const auto back = MoveTo({home.x, home.y - 101});
        ASSERT_TRUE(back) << c.height;
        EXPECT_EQ(back->y, 50 + c.recentreY) << c.height;

        EXPECT_FALSE(MoveTo(*back)) << c.height << ": the recentring point is kept";
        const double yaw = walker.UhelY;
        EXPECT_FALSE(MoveTo({back->x + 10, back->y})) << c.height;
        EXPECT_DOUBLE_EQ(walker.UhelY, yaw + 2.0) << c.height;
    }
}

}  // namespace
