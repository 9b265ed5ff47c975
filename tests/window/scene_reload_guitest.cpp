// Reloading the open scene in place: the new scene on screen with the walker where he was, a
// broken file keeping the last good scene under its message, and no texture or display list
// left behind over many reloads.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <string>

#include "platform/GLBinding.h"
#include "platform/KeyCodes.h"
#include "platform/Messages.h"
#include "scene/uScena.h"
#include "support/TestSupport.h"
#include "textures/TextureFixtures.h"
#include "window/fScene.h"

namespace {

// A square wall of one texture straight ahead of the start (at z = 5, looking along -z), and
// a second material that only a broken file's objects would use.
struct ReloadScene {
    ScopedTempDir dir;
    std::string path = dir.folder() + "scene.tvk";

    void WriteTexture(const std::string& name, Rgba colour) const {
        dir.Write(name, WriteBmp({.width = 8, .height = 8}, [colour](int, int) { return colour; }));
    }
    // wallX: the wall's centre along x; crouch: the crouching eye height.
    void WriteScene(double wallX, const std::string& objectsTail = "",
                    const std::string& crouch = "0.3") const {
        const std::string x0 = std::to_string(wallX - 3), x1 = std::to_string(wallX + 3);
        dir.Write("scene.tvk",
                  "[Globals]\nStart=0 0 5\nSkrceni=" + crouch + "\nTexturyDir=" + dir.folder() +
                      "\n[mStena]\nID=1\nSoubor=stena.bmp\n"
                      "[mDruha]\nID=2\nSoubor=druha.bmp\n"
                      "[Objekty]\noStena=1 " +
                      x0 + " -3 0 " + x1 + " -3 0 " + x1 + " 3 0 " + x0 + " 3 0\n" + objectsTail);
    }
};

QRgb CentrePixel(TfrmScena& form) {
    form.FormPaint();
    const QImage shot = form.screen()->grabWindow(form.winId()).toImage();
    return shot.pixel(shot.width() / 2, shot.height() / 2) & 0xFFFFFF;
}

bool AnyWhiteInOverlayCorner(TfrmScena& form) {
    form.FormPaint();
    const QImage shot = form.screen()->grabWindow(form.winId()).toImage();
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x)
            if ((shot.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) return true;
    return false;
}

// Names alive in the window's context, found by asking for each of the first few thousand.
int LiveNames(TfrmScena& form, GLboolean (*isName)(GLuint)) {
    EXPECT_TRUE(MakeCurrent(form.GLContext(), form));
    int live = 0;
    for (GLuint name = 1; name < 4096; ++name) live += isName(name) == GL_TRUE;
    ReleaseContext(form.GLContext());
    return live;
}

class SceneReload : public testing::Test {
  protected:
    void Open() {
        scene_.WriteTexture("stena.bmp", {255, 0, 0});
        scene_.WriteTexture("druha.bmp", {0, 255, 0});
        scene_.WriteScene(0);
        settings_.showPosition = false;
        form_.PrepareScene(scene_.path);
        form_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form_));
    }

    ReloadScene scene_;
    TFixedSceneSettings settings_;
    TfrmScena form_{nullptr, settings_};
    MessageRecorder messages_;
};

TEST_F(SceneReload, NewTextureAndWallsShowAndTheWalkerStaysWhereHeWas) {
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(CentrePixel(form_), 0xFF0000u);

    form_.FormKeyDown(VK_NUMPAD0);  // crouched
    TWalker& walker = form_.Walker();
    walker.PosX = -0.25;
    walker.UhelX = 2;
    walker.UhelY = 361;
    walker.VSpeed = 0.003;
    const TWalker before = walker;

    scene_.WriteTexture("stena.bmp", {0, 0, 255});
    scene_.WriteScene(0, "", "0.4");
    const TReloadOutcome outcome = form_.ReloadScene(scene_.path);
    ASSERT_FALSE(outcome.error) << *outcome.error;
    EXPECT_EQ(outcome.materials, 2u);
    EXPECT_EQ(outcome.walls, 1u);
    EXPECT_GT(outcome.loadMs, 0);
    EXPECT_EQ(walker.EyeHeight, 0.4) << "the new scene's crouching eye";
    TWalker kept = walker;
    kept.EyeHeight = before.EyeHeight;
    EXPECT_TRUE(kept == before) << "position, angles, VSpeed, FallStep and held keys stay";
    EXPECT_EQ(walker.KeyFlags, KeyCrouch);

    walker = before;  // the frame's motion step is not what this test is about
    walker.EyeHeight = 0.4;
    EXPECT_EQ(CentrePixel(form_), 0x0000FFu) << "the edited texture";
    scene_.WriteScene(10);
    ASSERT_FALSE(form_.ReloadScene(scene_.path).error);
    EXPECT_EQ(CentrePixel(form_), 0x000000u) << "the wall moved out of view";
    EXPECT_TRUE(messages_.calls.empty());
}

TEST_F(SceneReload, BrokenFileKeepsTheLastGoodSceneUnderTheReadersMessage) {
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_FALSE(AnyWhiteInOverlayCorner(form_)) << "the position overlay is switched off";

    scene_.WriteScene(10, "oRozbita=2 0 x 0\n");
    const TReloadOutcome broken = form_.ReloadScene(scene_.path);
    ASSERT_TRUE(broken.error);
    EXPECT_EQ(*broken.error, "'x' is not a valid floating point value");
    EXPECT_EQ(Scene.Walls.size(), 1u);
    EXPECT_EQ(Scene.Walls.front().P1.x, -3) << "the last good scene's wall";
    EXPECT_EQ(CentrePixel(form_), 0xFF0000u) << "and on screen";
    EXPECT_TRUE(AnyWhiteInOverlayCorner(form_)) << "the message stands where the overlay does";

    const TReloadOutcome missing = form_.ReloadScene(scene_.dir.folder() + "none.tvk");
    ASSERT_TRUE(missing.error);
    EXPECT_NE(missing.error->find("none.tvk"), std::string::npos);

    scene_.WriteScene(0);
    EXPECT_FALSE(form_.ReloadScene(scene_.path).error);
    EXPECT_FALSE(AnyWhiteInOverlayCorner(form_)) << "a good load takes the message away";
    EXPECT_TRUE(messages_.calls.empty());
}

// Good loads alternate with files that fail after their textures were made: each must leave
// exactly one scene's textures and display lists alive.
TEST_F(SceneReload, FiftyReloadsLeaveNoTextureOrDisplayListBehind) {
    ASSERT_NO_FATAL_FAILURE(Open());
    const int textures = LiveNames(form_, glIsTexture);
    const int lists = LiveNames(form_, glIsList);
    EXPECT_EQ(textures, 2);
    EXPECT_EQ(lists, 2);
    for (int reload = 1; reload <= 50; ++reload) {
        const bool breakIt = reload % 2 == 0;
        scene_.WriteScene(reload % 3, breakIt ? "oRozbita=2 0 x 0\n" : "");
        ASSERT_EQ(form_.ReloadScene(scene_.path).error.has_value(), breakIt) << reload;
        form_.FormPaint();
    }
    EXPECT_EQ(LiveNames(form_, glIsTexture), textures);
    EXPECT_EQ(LiveNames(form_, glIsList), lists);
}

}  // namespace
