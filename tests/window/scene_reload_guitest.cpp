// Reloading the open scene in place: the new scene on screen with the walker where he was, a
// broken file keeping the last good scene under its message, no texture or display list left
// behind over many reloads, only changed texture files decoded again, and what each load read
// handed to an observer.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/GLBinding.h"
#include "platform/Ini.h"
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

    void WriteTexture(const std::string& name, Rgba colour, int side = 8) const {
        dir.Write(name,
                  WriteBmp({.width = side, .height = side}, [colour](int, int) { return colour; }));
    }
    // Dates a file back by the given hours, as if saved long before, so that its time tells
    // any later write apart.
    void DateBack(const std::string& name, int hours) const {
        std::filesystem::last_write_time(
            dir.path() / name,
            std::filesystem::file_time_type::clock::now() - std::chrono::hours(hours));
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
    const TCurrentContext current(form.GLContext(), form);
    EXPECT_TRUE(current);
    int live = 0;
    for (GLuint name = 1; name < 4096; ++name) live += isName(name) == GL_TRUE;
    return live;
}

// What an observer of the window's loads was handed.
struct Observed {
    std::vector<std::vector<std::string>> filesRead;  // each load's section names
    std::vector<std::string> decoded;                 // file names, in the order reported
    std::vector<bool> decodedImage;                   // whether each decode gave an image

    TLoadObserver Observer() {
        return {[this](std::shared_ptr<const IniFile> file) {
                    filesRead.push_back(file->SectionNames());
                },
                [this](const std::string& fileName, const TextureDecode& decode) {
                    decoded.push_back(std::filesystem::path(fileName).filename().string());
                    decodedImage.push_back(decode.image.has_value());
                }};
    }
};

// The textures the scene on screen uses, in material order.
std::vector<uint32_t> TextureNames() {
    std::vector<uint32_t> names;
    for (const TMaterial& material : Scene.Materials) names.push_back(material.Texture);
    return names;
}

class SceneReload : public testing::Test {
  protected:
    void Open() {
        scene_.WriteTexture("stena.bmp", {255, 0, 0});
        scene_.WriteTexture("druha.bmp", {0, 255, 0});
        scene_.DateBack("stena.bmp", 2);
        scene_.DateBack("druha.bmp", 2);
        scene_.WriteScene(0);
        form_.ObserveLoads(observed_.Observer());
        settings_.showPosition = false;
        form_.PrepareScene(scene_.path);
        form_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form_));
    }

    ReloadScene scene_;
    Observed observed_;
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

TEST_F(SceneReload, ASaveOfTheSceneFileAloneDecodesNoTextureAndKeepsTheirNames) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_EQ(observed_.filesRead.size(), 1u);
    EXPECT_EQ(observed_.filesRead[0],
              (std::vector<std::string>{"Globals", "mStena", "mDruha", "Objekty"}));
    EXPECT_EQ(observed_.decoded, (std::vector<std::string>{"stena.bmp", "druha.bmp"}));
    EXPECT_EQ(observed_.decodedImage, (std::vector<bool>{true, true}));
    const std::vector<uint32_t> names = TextureNames();

    scene_.WriteScene(0, "oDruha=2 -3 -3 1 3 -3 1 3 3 1 -3 3 1\n");
    const TReloadOutcome outcome = form_.ReloadScene(scene_.path);
    ASSERT_FALSE(outcome.error) << *outcome.error;
    EXPECT_EQ(outcome.texturesDecoded, 0u);
    EXPECT_EQ(outcome.walls, 2u) << "the new file was read";
    EXPECT_EQ(TextureNames(), names);
    EXPECT_EQ(observed_.filesRead.size(), 2u) << "the file is handed over on every load";
    EXPECT_EQ(observed_.decoded.size(), 2u) << "no decode reported";
    EXPECT_EQ(CentrePixel(form_), 0x00FF00u) << "the kept texture on the new wall in front";
    EXPECT_EQ(LiveNames(form_, glIsTexture), 2);
}

// A texture file that changed by its size alone, or by its time alone, is decoded again; its
// neighbour keeps its texture.
TEST_F(SceneReload, AChangedTextureFileIsTheOnlyOneDecodedAndShowsItsNewPixels) {
    ASSERT_NO_FATAL_FAILURE(Open());
    const auto stena = scene_.dir.path() / "stena.bmp";
    struct Case {
        const char* change;
        int side;
        Rgba colour;
        QRgb pixel;
        bool sameTime;
    };
    for (const Case& c : {Case{"size", 16, {0, 0, 255}, 0x0000FF, true},
                          Case{"time", 16, {255, 255, 0}, 0xFFFF00, false}}) {
        SCOPED_TRACE(c.change);
        const auto time = std::filesystem::last_write_time(stena);
        const uint32_t druha = TextureNames().at(1);
        observed_.decoded.clear();
        scene_.WriteTexture("stena.bmp", c.colour, c.side);
        std::filesystem::last_write_time(stena, c.sameTime ? time : time - std::chrono::hours(1));
        const TReloadOutcome outcome = form_.ReloadScene(scene_.path);
        ASSERT_FALSE(outcome.error) << *outcome.error;
        EXPECT_EQ(outcome.texturesDecoded, 1u);
        EXPECT_EQ(observed_.decoded, std::vector<std::string>{"stena.bmp"});
        EXPECT_EQ(TextureNames().at(1), druha);
        EXPECT_EQ(CentrePixel(form_), c.pixel);
        EXPECT_EQ(LiveNames(form_, glIsTexture), 2) << "the file's old texture went";
    }
}

// The failed load decoded the changed file and made its texture before the malformed number:
// that texture goes, and the scene on screen keeps drawing with its own.
TEST_F(SceneReload, AFailedReloadKeepsTheOldTexturesWorking) {
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::vector<uint32_t> names = TextureNames();
    scene_.WriteTexture("stena.bmp", {0, 0, 255});
    scene_.WriteScene(0, "oRozbita=2 0 x 0\n");
    const TReloadOutcome broken = form_.ReloadScene(scene_.path);
    ASSERT_TRUE(broken.error);
    EXPECT_EQ(TextureNames(), names);
    EXPECT_EQ(CentrePixel(form_), 0xFF0000u) << "the last good scene's texture";
    EXPECT_EQ(LiveNames(form_, glIsTexture), 2);

    scene_.WriteScene(0);
    const TReloadOutcome good = form_.ReloadScene(scene_.path);
    ASSERT_FALSE(good.error) << *good.error;
    EXPECT_EQ(good.texturesDecoded, 1u) << "the changed file, whose failed load was dropped";
    EXPECT_EQ(CentrePixel(form_), 0x0000FFu);
    EXPECT_EQ(LiveNames(form_, glIsTexture), 2);
}

}  // namespace
