// The scene window of `tarvik-scene edit` showing an edit without loading the file afresh: a drag
// under way (the objects' values as the drag would write them), and the load after the write,
// which takes the edit's proof and compiles only the materials whose walls changed. Each is held
// pixel for pixel against the same file loaded afresh, on a real Mesa context: the demo, and
// walls that share a plane, where the drawing order decides which shows.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QTest>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ToolRun.h"
#include "library/DragView.h"
#include "library/PlanEdits.h"
#include "library/SceneText.h"
#include "platform/GLBinding.h"
#include "platform/Paths.h"
#include "scene/SceneDrawing.h"
#include "windows/LiveReload.h"

namespace {

struct Place {
    const char* name;
    TVertex feet;
    double pitch, yaw;
};

// An object moved by an offset, in scene units, and given another material where one is named.
struct Move {
    const char* key;
    TVertex by;
    std::optional<double> material = std::nullopt;
};

using Frame = std::vector<uint8_t>;

int DifferingPixels(const Frame& a, const Frame& b) {
    int differing = 0;
    for (std::size_t i = 0; i < a.size(); i += 4)
        differing += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    return differing;
}

class LiveEditPixels : public testing::Test {
  protected:
    void TearDown() override { SetExecutableFolder(previousFolder_); }

    void Open(const std::string& text) {
        path_ = dir_.Write("s.tvk", text);
        settings_.showPosition = false;
        form_.PrepareScene(path_);
        form_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form_));
    }

    // The scene from each place, as a frame draws it (without the frame's motion step).
    std::vector<Frame> Frames(const std::vector<Place>& places) {
        std::vector<Frame> frames;
        const TCurrentContext current(form_.GLContext(), form_);
        EXPECT_TRUE(current);
        const QSize size = DevicePixels(form_);
        for (const Place& place : places) {
            TWalker walker = form_.Walker();
            PlaceFeet(walker, place.feet);
            walker.UhelX = place.pitch;
            walker.UhelY = place.yaw;
            RenderFrame(walker, Scene);
            Frame& pixels = frames.emplace_back(std::size_t(size.width() * size.height()) * 4);
            glFinish();
            glReadBuffer(GL_BACK);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                         pixels.data());
        }
        return frames;
    }

    void ExpectSame(const std::vector<Frame>& shown, const std::vector<Frame>& fresh,
                    const std::vector<Place>& places, const char* what) {
        for (std::size_t i = 0; i < places.size(); ++i)
            EXPECT_EQ(DifferingPixels(shown[i], fresh[i]), 0) << what << ", " << places[i].name;
    }

    std::size_t ObjectNamed(const SceneFacts& facts, const std::string& key) {
        const auto& objects = facts.sources.objects;
        for (std::size_t i = 0; i < objects.size(); ++i)
            if (objects[i].key == key) return i;
        ADD_FAILURE() << "no object " << key;
        return 0;
    }

    // Each move shown as a drag, written, loaded from its proof and loaded afresh; the drag
    // and the load from the proof must show what the fresh load shows, and a drag given up
    // what the file showed before it.
    void ExpectMovesShowAsLoaded(const std::vector<Move>& moves, const std::vector<Place>& places) {
        for (const Move& move : moves) {
            SCOPED_TRACE(move.key);
            const std::vector<Frame> before = Frames(places);
            const SceneFacts facts = onScreen_.Facts();
            const std::size_t object = ObjectNamed(facts, move.key);
            TObjectNumbers moved = Moved(ObjectNumbersOf(facts, object).value(), move.by);
            if (move.material) SetMaterial(moved, *move.material);
            const std::vector<TObjectText> drag =
                DragTextsOf(facts, {{{object, moved}}, {}, {}, 0});

            ASSERT_TRUE(form_.ShowObjectsAs(drag));
            ASSERT_TRUE(form_.ShowObjectsAs({}));
            ExpectSame(Frames(places), before, places, "the drag given up");
            ASSERT_TRUE(form_.ShowObjectsAs(drag));
            const std::vector<Frame> dragged = Frames(places);

            TSceneEdit edit(facts);
            edit.SetNumbers(object, moved);
            std::shared_ptr<const TSceneRead> readBack;
            const TEditOutcome outcome = edit.Finish(&readBack);
            ASSERT_TRUE(std::holds_alternative<TTextChange>(outcome));
            ASSERT_TRUE(readBack && readBack->changedObjects);
            dir_.Write("s.tvk", *Applied(facts.ini.Text(), std::get<TTextChange>(outcome)));
            const TZed* walls = Scene.Walls.data();

            ASSERT_FALSE(form_.ReloadScene(path_, readBack).error);
            const std::vector<Frame> loadedFromProof = Frames(places);
            EXPECT_EQ(Scene.Walls.data(), walls) << "the scene read anew, not put in place";

            ASSERT_FALSE(form_.ReloadScene(path_).error);
            const std::vector<Frame> fresh = Frames(places);
            ExpectSame(dragged, fresh, places, "the drag");
            ExpectSame(loadedFromProof, fresh, places, "the load from the proof");
            // The next edit is made on what the window shows.
            (void)onScreen_.Facts();
        }
    }

    // A drawn object, written and loaded with the proof's reading of the text (an object added:
    // the scene read anew from it, not parsed again), shows what the file loaded afresh shows.
    void ExpectDrawnShowsAsLoaded(const TObjectNumbers& drawn, const std::vector<Place>& places) {
        const std::vector<Frame> before = Frames(places);
        const SceneFacts facts = onScreen_.Facts();
        TSceneEdit edit(facts);
        edit.Add(drawn);
        std::shared_ptr<const TSceneRead> readBack;
        const TEditOutcome outcome = edit.Finish(&readBack);
        ASSERT_TRUE(std::holds_alternative<TTextChange>(outcome));
        ASSERT_TRUE(readBack);
        EXPECT_FALSE(readBack->changedObjects);
        dir_.Write("s.tvk", *Applied(facts.ini.Text(), std::get<TTextChange>(outcome)));
        ASSERT_FALSE(form_.ReloadScene(path_, readBack).error);
        const std::vector<Frame> loadedFromProof = Frames(places);
        EXPECT_GT(DifferingPixels(loadedFromProof.front(), before.front()), 0) << "drawn";
        ASSERT_FALSE(form_.ReloadScene(path_).error);
        ExpectSame(loadedFromProof, Frames(places), places, "the drawing");
        (void)onScreen_.Facts();
    }

    ScopedTempDir dir_;
    std::string path_;
    TFixedSceneSettings settings_;
    TfrmScena form_{nullptr, settings_};
    TSceneOnScreen onScreen_{form_};
    std::string previousFolder_ = ExecutableFolder();
};

TEST_F(LiveEditPixels, DemoWallsBoxAndGlass) {
    const std::string assets = std::string(TARVIK_TEST_SOURCE_DIR) + "/../assets/";
    SetExecutableFolder(assets);
    Open(ReadWholeFile(assets + "scene.tvk"));
    ExpectMovesShowAsLoaded({{"oStenaZapad", {0.5, 0, 0.3}},
                             {"kBedna", {1.2, 0, -0.4}},
                             {"oOkno", {0, 0, 1}},
                             {"oOkno", {0, 0, -1}}},
                            {{"the start", {0, 0.15, 4}, 0, 0},
                             {"before the glass", {3.5, 0.15, 0}, 5, 0},
                             {"by the crate", {-4, 0.15, 3}, 20, 90},
                             {"a corner, across both rooms", {5.5, 0.15, 5.5}, 0, -30}});
}

// Red, green and see-through blue walls in the plane z 0, in that material order: where two
// overlap, the one drawn first wins the depth test, or the glass adds its blue. A wall moved
// onto an earlier one's very corners is never drawn, and shows again, its material's lists
// unchanged by the edit, once that one moves off. A wall given another material leaves the
// lists of one for the other's.
TEST_F(LiveEditPixels, WallsThatShareAPlane) {
    dir_.Write("red.bmp", BmpFile(1, 1, {0xFF0000}));
    dir_.Write("green.bmp", BmpFile(1, 1, {0x00FF00}));
    dir_.Write("blue.bmp", BmpFile(1, 1, {0x0000C0}));
    Open("[Globals]\nStart=0.5 0 4\nTexturyDir=" + dir_.folder() +
         "\n[mRed]\nID=1\nSoubor=red.bmp\n[mGreen]\nID=2\nSoubor=green.bmp\n"
         "[mBlue]\nID=3\nSoubor=blue.bmp\nPruhledny=1\n"
         "[Objekty]\n"
         "oA=1 -2 0 0 1 0 0 1 2 0 -2 2 0\n"
         "oB=2 -1 0 0 2 0 0 2 2 0 -1 2 0\n"
         "oC=3 0 0.5 0 3 0.5 0 3 1.5 0 0 1.5 0\n");
    ExpectMovesShowAsLoaded(
        {{"oB", {-1, 0, 0}},
         {"oA", {0.5, 0, 0}},
         {"oC", {-1.5, 0, 0}},
         {"oB", {0.7, 0.3, 0}},
         {"oA", {0, 0, 0}, 3},
         {"oC", {0, 0, 0}, 1}},
        {{"in front", {0.5, -0.5, 4}, 0, 0}, {"from aside", {3, -0.5, 2}, 0, -40}});
    // A green wall drawn over part of the others, last of all walls, but of the second material.
    ExpectDrawnShowsAsLoaded(TWallNumbers{2, {{{-1, 0, 0}, {0.5, 0, 0}, {0.5, 1, 0}, {-1, 1, 0}}}},
                             {{"in front", {0.5, -0.5, 4}, 0, 0}});
}

}  // namespace
