// tarvik-scene view: the watching of a scene's files, and the command run as a user runs it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <sstream>

#include "ToolProcess.h"
#include "ToolRun.h"
#include "e2e/XWindows.h"
#include "library/Findings.h"
#include "library/SceneChecks.h"
#include "windows/LiveReload.h"

namespace {

namespace fs = std::filesystem;

// An editor's save: the new text into a file beside the old, renamed over it.
void SaveByRename(const ScopedTempDir& dir, const std::string& name, const std::string& text) {
    dir.Write(name + ".new", text);
    fs::rename(dir.path() / (name + ".new"), dir.path() / name);
}

// A watch of a scene file and of a texture that does not exist yet, counting its changes.
class SceneWatchTest : public testing::Test {
  protected:
    void SetUp() override {
        dir.Write("s.tvk", "");
        fs::create_directories(dir.path() / "tex");
        clock.start();
        watch.onChange = [this] { changedAt.push_back(clock.elapsed()); };
        watch.Watch({dir.folder() + "s.tvk", dir.folder() + "tex/new.bmp"});
    }
    bool WaitForChanges(std::size_t count) {
        return QTest::qWaitFor([&] { return changedAt.size() >= count; }, OutcomeDeadlineMs);
    }

    ScopedTempDir dir;
    TSceneWatch watch;
    QElapsedTimer clock;
    std::vector<qint64> changedAt;  // ms on clock
};

TEST_F(SceneWatchTest, WriteInPlaceIsSeen) {
    dir.Write("s.tvk", "[Globals]\n");
    EXPECT_TRUE(WaitForChanges(1));
}

TEST_F(SceneWatchTest, TextureThatAppearsIsSeen) {
    dir.Write("tex/new.bmp", WhiteBmp());
    EXPECT_TRUE(WaitForChanges(1));
}

// After a rename-over save the new file is the one watched: a second save is seen too.
TEST_F(SceneWatchTest, RenameOverIsSeenAndTheNewFileFollowed) {
    SaveByRename(dir, "s.tvk", "[A]\n");
    ASSERT_TRUE(WaitForChanges(1));
    dir.Write("s.tvk", "[B]\n");
    EXPECT_TRUE(WaitForChanges(2));
}

// Many writes at once, as from an editor that writes in pieces, make one change, reported no
// sooner than the coalescing time after the last write.
TEST_F(SceneWatchTest, BurstOfWritesIsOneChange) {
    for (int i = 0; i < 20; ++i) dir.Write("s.tvk", std::string(std::size_t(i), 'x'));
    const qint64 lastWrite = clock.elapsed();
    ASSERT_TRUE(WaitForChanges(1));
    EXPECT_GE(changedAt[0], lastWrite + CoalesceMs - 5);
    // A later save is a change of its own, and the burst left no second change behind it.
    const qint64 laterSave = clock.elapsed();
    dir.Write("s.tvk", "[C]\n");
    ASSERT_TRUE(WaitForChanges(2));
    EXPECT_GE(changedAt[1], laterSave + CoalesceMs - 5);
}

// ---------------------------------------------------------------------------------------------
// The reload's report, over a stand-in for the window that loads without GL.

TEST(LiveReload, PrintsALinePerReloadAndCheckWordingForAFailedOne) {
    ScopedTempDir dir;
    dir.Write("w.bmp", WhiteBmp());
    const std::string head =
        "[Globals]\nTexturyDir=" + dir.folder() + "\n[mW]\nID=1\nSoubor=w.bmp\n[Objekty]\n";
    const std::string wall = "o1=1 -5 0 -3  5 0 -3  5 3 -3  -5 3 -3\n";
    const std::string path = dir.Write("s.tvk", head + wall);
    std::string shown;
    int frames = 0;
    std::ostringstream out, err;
    SceneLoad load;
    const TReloadTarget standIn{[&](const std::string& file) {
                                    load = LoadSceneWithoutGL(file, ReaderMessages::Keep);
                                    TReloadOutcome outcome;
                                    outcome.loadMs = 1.5;
                                    outcome.materials = load.scene.Materials.size();
                                    outcome.walls = load.scene.Walls.size();
                                    outcome.files = load.sources.Files();
                                    if (load.error) {
                                        outcome.error = load.error->what();
                                        outcome.loadFailure = *load.error;
                                        shown = *outcome.error;
                                    }
                                    return outcome;
                                },
                                [&](const std::string& text) { shown = text; },
                                [&] { ++frames; },
                                [&] { return load.Facts(); },
                                {}};
    TLiveReload live(path, {path}, standIn, out, err);

    dir.Write("s.tvk", head + wall + "o2=1 -5 0 3  5 0 3  5 3 3  -5 3 3\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return live.Reloads() == 1; }, OutcomeDeadlineMs));
    // Each of check's findings follows on standard error, as check words it.
    std::vector<std::string> warnings;
    for (const TFinding& finding :
         CheckScene(LoadSceneWithoutGL(path, ReaderMessages::Keep).Facts()))
        warnings.push_back(FindingLine(finding));
    ASSERT_FALSE(warnings.empty()) << "the start has no floor under it";
    EXPECT_THAT(out.str(), testing::MatchesRegex("loaded in 1\\.5 ms, on screen after [0-9.]+ ms: "
                                                 "1 material, 2 walls, " +
                                                 std::to_string(warnings.size()) + " warnings?\n"));
    std::string warningLines;
    for (const std::string& warning : warnings) warningLines += warning + "\n";
    EXPECT_THAT(warningLines, testing::HasSubstr(path + ":1: warning: [Globals] Start: no floor"));
    EXPECT_EQ(err.str(), warningLines);
    EXPECT_EQ(frames, 1);

    SaveByRename(dir, "s.tvk", head + "o1=1 -5 0 x\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return live.Reloads() == 2; }, OutcomeDeadlineMs));
    const std::string line =
        path + ":7: error: [Objekty] o1: load fails: 'x' is not a valid floating point value";
    EXPECT_EQ(err.str(), warningLines + line + "\n");
    EXPECT_EQ(shown, line) << "the window shows check's wording, not the reader's alone";
    EXPECT_EQ(frames, 2);
}

// ---------------------------------------------------------------------------------------------
// The command, started as a separate program under the test's X display.

class ViewProcess : public ToolProcess {
  public:
    // Starts the view and waits for its window.
    testing::AssertionResult Start(std::vector<std::string> words) {
        words.insert(words.begin(), "view");
        if (!Launch(words)) return testing::AssertionFailure() << "not started";
        window_ = WaitForWindow("^This program uses your OpenGL$");
        if (window_.isEmpty())
            return testing::AssertionFailure() << "no window; stderr: " << Err().toStdString();
        return testing::AssertionSuccess();
    }

    // The colour at a point of the window, as the screen shows it.
    QColor Pixel(double fractionX, double fractionY) {
        QMap<QString, int> geometry;
        for (const QString& line : Xdotool({"getwindowgeometry", "--shell", window_}).split('\n'))
            geometry[line.section('=', 0, 0)] = line.section('=', 1).toInt();
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return screen.pixelColor(geometry["X"] + int(geometry["WIDTH"] * fractionX),
                                 geometry["Y"] + int(geometry["HEIGHT"] * fractionY));
    }
    bool WaitForPixel(double fractionX, double fractionY, QColor colour) {
        return QTest::qWaitFor([&] { return Pixel(fractionX, fractionY) == colour; },
                               OutcomeDeadlineMs);
    }

    void PressKeys(const QStringList& keys) { PressKeysIn(window_, keys); }

  private:
    QString window_;
};

// A wall across the view at z -3 in the texture "w.bmp".
std::string WallScene(const ScopedTempDir& dir) {
    dir.Write("w.bmp", WhiteBmp());
    return dir.Write("s.tvk", "[Globals]\nTexturyDir=" + dir.folder() +
                                  "\n[mW]\nID=1\nSoubor=w.bmp\n"
                                  "[Objekty]\no1=1 -5 -5 -3 5 -5 -3 5 5 -3 -5 5 -3\n");
}

TEST(ViewCommand, ShowsTheSceneAndEscEndsIt) {
    ScopedTempDir dir;
    ViewProcess view;
    ASSERT_TRUE(view.Start({WallScene(dir), "--size", "160x120"}));
    EXPECT_TRUE(view.WaitForPixel(0.5, 0.75, Qt::white));
    view.PressKeys({"Escape"});
    EXPECT_EQ(view.Finish(), 0) << view.Err().toStdString();
}

TEST(ViewCommand, SceneThatFailsToLoadNamesTheKey) {
    ScopedTempDir dir;
    const std::string scene = dir.Write("s.tvk", "[Objekty]\no1=1 0 0 x\n");
    const ToolResult result = RunTool(dir, {"view", scene});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("[Objekty] o1: load fails: 'x'"), std::string::npos) << result.err;
}

// A grey floor, a wall across z -3 in "a.bmp" and a wall across x 3 in "b.bmp"; each wall
// fills the view of a walker at the origin looking at it.
std::string TwoWalls(const std::string& folder, const std::string& wallB) {
    return "[Globals]\nStart=0 0.15 0\nTexturyDir=" + folder +
           "\n[mFloor]\nID=1\nSoubor=floor.bmp\n[mA]\nID=2\nSoubor=a.bmp\n"
           "[mB]\nID=3\nSoubor=b.bmp\n[Objekty]\n"
           "oFloor=1 -9 0 -9  9 0 -9  9 0 9  -9 0 9\n"
           "oA=2 -5 0 -3  5 0 -3  5 5 -3  -5 5 -3\n" +
           wallB;
}
const std::string WallBAcross = "oB=3 3 0 -5  3 0 5  3 5 5  3 5 -5\n";
const std::string WallBOnTheRight = "oB=3 3 0 0.5  3 0 5  3 5 5  3 5 0.5\n";

std::string Flat(QRgb rgb) {
    return BmpFile(1, 1, {uint32_t(rgb) & 0xFFFFFF});
}

// The walker looks along +x, away from the start's yaw: a reload that put him back at the start
// would show wall A.
TEST(ViewWatch, SavesShowInTheNewFrameWithTheWalkerWhereHeWas) {
    ScopedTempDir dir;
    dir.Write("floor.bmp", Flat(qRgb(80, 80, 80)));
    dir.Write("a.bmp", Flat(qRgb(255, 255, 255)));
    dir.Write("b.bmp", Flat(qRgb(0, 255, 0)));
    const std::string scene = dir.Write("s.tvk", TwoWalls(dir.folder(), WallBAcross));
    ViewProcess view;
    ASSERT_TRUE(view.Start({scene, "--watch", "--size", "160x120", "--angles", "0", "90"}));
    ASSERT_TRUE(view.WaitForPixel(0.5, 0.4, Qt::green));

    // A texture saved in place.
    dir.Write("b.bmp", Flat(qRgb(255, 0, 0)));
    EXPECT_TRUE(view.WaitForPixel(0.5, 0.4, Qt::red));

    // The wall moved, in a save renamed over the scene file: the centre now looks past it.
    SaveByRename(dir, "s.tvk", TwoWalls(dir.folder(), WallBOnTheRight));
    EXPECT_TRUE(view.WaitForPixel(0.5, 0.4, Qt::black));
    EXPECT_TRUE(view.WaitForPixel(0.9, 0.4, Qt::red));

    // A broken save, written in place over the renamed file: the last good scene stays.
    dir.Write("s.tvk", TwoWalls(dir.folder(), "oB=3 3 0 x\n"));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return view.Err().contains("load fails"); }, OutcomeDeadlineMs));
    EXPECT_TRUE(view.Err().contains("[Objekty] oB: load fails: 'x'")) << view.Err().toStdString();
    EXPECT_EQ(view.Pixel(0.9, 0.4), QColor(Qt::red));
    EXPECT_EQ(view.Out().count("loaded in "), 2) << view.Out().toStdString();

    view.PressKeys({"Escape"});
    EXPECT_EQ(view.Finish(), 0);
}

}  // namespace

namespace {

std::vector<std::string> LinesOf(const std::vector<TFinding>& findings) {
    std::vector<std::string> lines;
    for (const TFinding& finding : findings) lines.push_back(FindingLine(finding));
    return lines;
}

}  // namespace

// One save is one load: the view's findings and the plan's colours come from the scene window's
// own load, and a save of the scene file alone decodes no texture, yet the texture's colour and
// findings stay what a load of its own gives.
TEST(SceneOnScreen, TheWindowsLoadIsTheViewsOnlyLoad) {
    ScopedTempDir dir;
    dir.Write("b.bmp", Flat(qRgb(0, 255, 0)));
    // Written long ago: a file written in the last moments is decoded again, to be safe.
    fs::last_write_time(dir.path() / "b.bmp",
                        fs::file_time_type::clock::now() - std::chrono::hours(1));
    const std::string scene = dir.Write("s.tvk", TwoWalls(dir.folder(), WallBAcross));
    TFixedSceneSettings settings;
    TfrmScena window(nullptr, settings);
    TSceneOnScreen onScreen(window);
    window.PrepareScene(scene);
    const auto expectAsOwnLoad = [&] {
        const SceneFacts facts = onScreen.Facts();
        const SceneLoad own = LoadSceneWithoutGL(scene, ReaderMessages::Keep);
        EXPECT_EQ(LinesOf(CheckScene(facts)), LinesOf(CheckScene(own.Facts())));
        ASSERT_EQ(facts.scene.Materials.size(), own.scene.Materials.size());
        for (const TMaterial& material : facts.scene.Materials) {
            const TextureOutcome* texture = facts.textures.Of(material);
            ASSERT_TRUE(texture && texture->image) << material.FileName;
            EXPECT_EQ(texture->image->mean, own.textures.Of(material)->image->mean);
        }
    };
    expectAsOwnLoad();

    SaveByRename(dir, "s.tvk", TwoWalls(dir.folder(), WallBOnTheRight));
    const TReloadOutcome outcome = window.ReloadScene(scene);
    ASSERT_FALSE(outcome.error) << *outcome.error;
    EXPECT_EQ(outcome.texturesDecoded, 0u);
    expectAsOwnLoad();
}
