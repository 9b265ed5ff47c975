// tarvik-scene edit, run as a user runs it: the plan window driven through the X server with
// clicks, drags and keys, the scene file read after each action, and the scene window's pixels
// for what it shows.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTest>
#include <cmath>
#include <filesystem>

#include "PlanOnScreen.h"
#include "ToolProcess.h"
#include "ToolRun.h"
#include "e2e/XWindows.h"
#include "library/SceneText.h"

namespace {

namespace fs = std::filesystem;

const QColor FloorGrey(80, 80, 80);

// A long narrow ground, green wall oSide across it at x 10, the start at x -8 looking up the
// plan. The wall's material is listed first, so it is the one new walls get.
std::string EditedScene(const ScopedTempDir& dir) {
    dir.Write("wall.bmp", BmpFile(1, 1, {0x00FF00}));
    dir.Write("floor.bmp", BmpFile(1, 1, {0x505050}));
    return "[Globals]\nStart=-8 0.15 2\nNatoceni=0 0\nTexturyDir=" + dir.folder() +
           "\n[mWall]\nID=2\nSoubor=wall.bmp\n"
           "[mFloor]\nID=1\nSoubor=floor.bmp\n"
           "[Objekty]\n"
           "oGround=1 -12 0 -3 12 0 -3 12 0 3 -12 0 3\n"
           "oSide=2 10 0 -2 10 0 2 10 2 2 10 2 -2\n";
}
// The walker, away from the start on its z, looking up the plan at nothing but the ground.
const TVertex Feet{0, 0, 2};
const std::vector<std::string> WalkerWords{"--feet", "0", "0", "2", "--angles", "0", "0"};
constexpr double StartX = -8;

class EditProcess : public ToolProcess {
  public:
    testing::AssertionResult Start(const std::string& scene, const std::vector<std::string>& more,
                                   const std::string& size = "160x120") {
        std::vector<std::string> words{"edit", scene, "--size", size};
        words.insert(words.end(), more.begin(), more.end());
        if (!Launch(words)) return testing::AssertionFailure() << "not started";
        return FindWindows();
    }
    // Starts edit on a file that does not exist: it asks first.
    bool StartAsking(const std::string& scene) {
        return Launch({"edit", scene, "--size", "160x120"}) &&
               !(question_ = WaitForWindow("^tarvik-scene edit$")).isEmpty();
    }
    testing::AssertionResult FindWindows() {
        scene_ = WaitForWindow("^This program uses your OpenGL$");
        plan_ = WaitForWindow(" pl.*n$");
        if (scene_.isEmpty() || plan_.isEmpty())
            return testing::AssertionFailure() << "no windows; stderr: " << Err().toStdString();
        return testing::AssertionSuccess();
    }

    bool WaitForScenePixel(double fractionX, double fractionY, QColor colour) const {
        return QTest::qWaitFor([&] { return WindowPixel(scene_, fractionX, fractionY) == colour; },
                               OutcomeDeadlineMs);
    }

    const QString& PlanWindow() const { return plan_; }
    const QString& SceneWindow() const { return scene_; }
    const QString& Question() const { return question_; }

  private:
    QString scene_, plan_, question_;
};

// The file's text once it is no longer before; empty when it did not change in time.
std::string WaitForChange(const std::string& path, const std::string& before) {
    std::string now;
    (void)QTest::qWaitFor([&] { return (now = ReadWholeFile(path)) != before; }, OutcomeDeadlineMs);
    return now == before ? std::string() : now;
}
bool WaitForText(const std::string& path, const std::string& text) {
    return QTest::qWaitFor([&] { return ReadWholeFile(path) == text; }, OutcomeDeadlineMs);
}

void Keys(const QStringList& keys) {
    Xdotool(QStringList{"key", "--delay", "80"} + keys);
}

// The text without the line that starts with prefix.
std::string WithoutLine(const std::string& text, const std::string& prefix) {
    const std::size_t at = text.find("\n" + prefix) + 1;
    return text.substr(0, at) + text.substr(text.find('\n', at) + 1);
}

// A number the grid of 0.1 gives, as the file writes it: at most one decimal.
const QString GridNumber = R"((-?\d+(?:\.\d)?))";

// The plan is reached with a click where it shows nothing, as a user makes it the active window.
void ClickIntoThePlan(const PlanOnScreen& plan) {
    ClickOnScreen(plan.At(-12.4, 0));
}

// edit on a copy of the edited scene, its plan found on the screen.
class EditCommand : public testing::Test {
  protected:
    void Open() {
        ASSERT_TRUE(edit.Start(scene, WalkerWords));
        plan = FindPlanOnScreen(edit.PlanWindow(), Feet, StartX);
        ASSERT_TRUE(plan) << "no walker or start on the plan";
    }

    ScopedTempDir dir;
    const std::string original = EditedScene(dir);
    const std::string scene = dir.Write("s.tvk", original);
    EditProcess edit;
    std::optional<PlanOnScreen> plan;
};

TEST_F(EditCommand, DrawingMovingDeletingAndUndoingWriteTheFile) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_TRUE(edit.WaitForScenePixel(0.75, 0.85, FloorGrey));
    ASSERT_TRUE(edit.WaitForScenePixel(0.75, 0.3, Qt::black)) << "nothing above the ground yet";
    ClickIntoThePlan(*plan);

    // W, and a drag across the view: one line more, a wall of the first material on the ground.
    Keys({"w"});
    DragOnScreen(plan->At(-5, -2), plan->At(5, -2));
    const std::string withWall = WaitForChange(scene, original);
    ASSERT_TRUE(withWall.starts_with(original)) << withWall;
    const QString added = QString::fromStdString(withWall.substr(original.size()));
    const auto wall = QRegularExpression("^o1=2 " + GridNumber + " 0 " + GridNumber + " " +
                                         GridNumber + " 0 \\2 \\3 2\\.5 \\2 \\1 2\\.5 \\2\n$")
                          .match(added);
    ASSERT_TRUE(wall.hasMatch()) << added.toStdString();
    EXPECT_NEAR(wall.captured(1).toDouble(), -5, 0.15);
    EXPECT_NEAR(wall.captured(2).toDouble(), -2, 0.15);
    EXPECT_NEAR(wall.captured(3).toDouble(), 5, 0.15);
    EXPECT_TRUE(edit.WaitForScenePixel(0.75, 0.3, Qt::green)) << "the new wall in the view";

    // S, and oSide dragged along x: its x numbers alone change, to one place on the grid.
    Keys({"s"});
    DragOnScreen(plan->At(10, 0), plan->At(8, 0));
    const std::string moved = WaitForChange(scene, withWall);
    ASSERT_EQ(WithoutLine(moved, "oSide="), WithoutLine(withWall, "oSide=")) << moved;
    const auto side =
        QRegularExpression("\noSide=2 " + GridNumber + " 0 -2 \\1 0 2 \\1 2 2 \\1 2 -2\n")
            .match(QString::fromStdString(moved));
    ASSERT_TRUE(side.hasMatch()) << moved;
    EXPECT_NEAR(side.captured(1).toDouble(), 8, 0.15);

    // Del takes the dragged wall's line out.
    Keys({"Delete"});
    EXPECT_TRUE(WaitForText(scene, WithoutLine(moved, "oSide="))) << ReadWholeFile(scene);

    // Each Ctrl+Z gives the bytes back, step by step; Ctrl+Shift+Z makes the last step again.
    for (const std::string* before : {&moved, &withWall, &original}) {
        Keys({"ctrl+z"});
        EXPECT_TRUE(WaitForText(scene, *before)) << ReadWholeFile(scene);
    }
    EXPECT_TRUE(edit.WaitForScenePixel(0.75, 0.3, Qt::black)) << "the wall undone";
    Keys({"ctrl+shift+z"});
    EXPECT_TRUE(WaitForText(scene, withWall)) << ReadWholeFile(scene);

    Keys({"ctrl+q"});
    EXPECT_EQ(edit.Finish(), 0) << edit.Err().toStdString();
}

// A wall drawn from near another wall's end starts exactly there: it shares that end's numbers,
// where the grid would have put it beside.
TEST_F(EditCommand, ADrawnWallStartsOnAnotherWallsEnd) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ClickIntoThePlan(*plan);
    Keys({"w"});
    DragOnScreen(plan->At(10.15, 2.15), plan->At(5, 1));
    const std::string withWall = WaitForChange(scene, original);
    EXPECT_EQ(withWall.substr(std::min(original.size(), withWall.size())),
              "o1=2 10 0 2 5 0 1 5 2.5 1 10 2.5 2\n");
    Keys({"ctrl+q"});
    EXPECT_EQ(edit.Finish(), 0) << edit.Err().toStdString();
}

// A scene window too wide to leave the plan room beside it where it opens, centred on the
// 1280x1024 screen, moves aside: the two stand side by side, both on the screen.
TEST_F(EditCommand, TheSceneWindowMakesRoomForThePlan) {
    ASSERT_TRUE(edit.Start(scene, {}, "1024x768"));
    QRect sceneWindow, planWindow;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            sceneWindow = WindowOnScreen(edit.SceneWindow());
            planWindow = WindowOnScreen(edit.PlanWindow());
            return !planWindow.intersects(sceneWindow) && screen.contains(sceneWindow) &&
                   screen.contains(planWindow);
        },
        OutcomeDeadlineMs))
        << "plan " << planWindow.x() << "," << planWindow.y() << " " << planWindow.width() << "x"
        << planWindow.height() << ", scene window " << sceneWindow.x() << "," << sceneWindow.y()
        << " " << sceneWindow.width() << "x" << sceneWindow.height();
    EXPECT_EQ(sceneWindow.size(), QSize(1024, 768));
    ClickOnScreen(planWindow.bottomLeft() + QPoint(8, -4));  // on its status line
    Keys({"ctrl+q"});
    EXPECT_EQ(edit.Finish(), 0) << edit.Err().toStdString();
}

// A drag shows in the scene window while the button is held, and is written only when it is
// released: oSide dragged into the view shows its green before the file changes; Esc gives a drag
// up and brings the file's scene back.
TEST_F(EditCommand, TheSceneWindowFollowsTheDrag) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_TRUE(edit.WaitForScenePixel(0.75, 0.85, FloorGrey));
    const auto greenShown = [&](bool shown) {
        return QTest::qWaitFor(
            [&] { return ColourCentre(edit.SceneWindow(), qRgb(0, 255, 0)).has_value() == shown; },
            OutcomeDeadlineMs);
    };
    ASSERT_TRUE(greenShown(false)) << "oSide is out of view";
    ClickIntoThePlan(*plan);

    const auto dragIntoView = [&] {
        PointerTo(plan->At(10, 0));
        Xdotool({"mousedown", "1"});
        for (const double x : {9.0, 6.0, 3.0, 0.5}) PointerTo(plan->At(x, 0));
    };
    dragIntoView();
    EXPECT_TRUE(greenShown(true)) << "the drag in the scene window before the release";
    Keys({"Escape"});
    EXPECT_TRUE(greenShown(false)) << "the drag given up";
    Xdotool({"mouseup", "1"});

    dragIntoView();
    EXPECT_TRUE(greenShown(true));
    EXPECT_EQ(ReadWholeFile(scene), original) << "nothing written while the button is held";
    Xdotool({"mouseup", "1"});
    const std::string moved = WaitForChange(scene, original);
    EXPECT_EQ(WithoutLine(moved, "oSide="), WithoutLine(original, "oSide=")) << moved;
    EXPECT_TRUE(greenShown(true)) << "the written scene shows it still";

    Keys({"ctrl+q"});
    EXPECT_EQ(edit.Finish(), 0) << edit.Err().toStdString();
}

// Esc in the plan ends nothing; in the scene window it closes that window alone, the plan and
// its undo stay, and the plan shows the scene window again.
TEST_F(EditCommand, EscClosesNoMoreThanTheSceneWindow) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ClickIntoThePlan(*plan);
    // The first Esc clears the selection, so Del deletes nothing; the second ends nothing. Had
    // either Del deleted oSide, the second would take the ground.
    ClickOnScreen(plan->At(10, 0));
    Keys({"Escape", "Escape", "Delete"});
    // Another point of the wall: the same point soon after would be a double-click.
    ClickOnScreen(plan->At(10, 1));
    Keys({"Delete"});
    const std::string deleted = WaitForChange(scene, original);
    ASSERT_EQ(deleted, WithoutLine(original, "oSide=")) << "the editing goes on after Esc";

    ClickOnScreen(WindowOnScreen(edit.SceneWindow()).center());
    Keys({"Escape"});
    ASSERT_TRUE(WaitUntilGone("^This program uses your OpenGL$"));
    ClickIntoThePlan(*plan);
    Keys({"ctrl+z"});
    EXPECT_TRUE(WaitForText(scene, original)) << "the undo outlives the scene window";
    Keys({"v"});
    EXPECT_TRUE(edit.FindWindows()) << "the scene window again";
    EXPECT_TRUE(edit.WaitForScenePixel(0.75, 0.85, FloorGrey));

    ClickIntoThePlan(*plan);
    Keys({"ctrl+w"});
    EXPECT_EQ(edit.Finish(), 0) << edit.Err().toStdString();
}

// A save from an editor while edit runs is what the next edit is made on, and undo stops at it.
TEST_F(EditCommand, ASaveFromOutsideIsKept) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ClickIntoThePlan(*plan);

    std::string saved = EditedScene(dir);
    saved.replace(saved.find("oSide=2"), 7, "; a note from the other editor\noSide=1");
    dir.Write("s.tvk.new", saved);
    fs::rename(dir.path() / "s.tvk.new", scene);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return edit.Out().contains("loaded in "); }, OutcomeDeadlineMs))
        << edit.Err().toStdString();

    ClickOnScreen(plan->At(10, 0));
    Keys({"Delete"});
    EXPECT_TRUE(WaitForText(scene, WithoutLine(saved, "oSide="))) << ReadWholeFile(scene);
    Keys({"ctrl+z"});
    EXPECT_TRUE(WaitForText(scene, saved)) << ReadWholeFile(scene);
    Keys({"ctrl+z"});
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return edit.Err().contains("Nothing to undo"); }, OutcomeDeadlineMs))
        << edit.Err().toStdString();
    EXPECT_EQ(ReadWholeFile(scene), saved) << "the save from outside is not undone";

    Keys({"ctrl+q"});
    EXPECT_EQ(edit.Finish(), 0);
}

// A file that does not exist: a question, answered with a key, makes it a new scene.
TEST_F(EditCommand, OffersToMakeAFileThatDoesNotExist) {
    const std::string made = dir.folder() + "new.tvk";
    EditProcess yes;
    ASSERT_TRUE(yes.StartAsking(made)) << yes.Err().toStdString();
    ClickOnScreen(WindowOnScreen(yes.Question()).topLeft() + QPoint(8, 8));
    Keys({"Return"});
    ASSERT_TRUE(yes.FindWindows());
    EXPECT_EQ(ReadWholeFile(made), NewSceneText("%e%/textury/", "dlazba.jpg"));
    Keys({"ctrl+q"});
    EXPECT_EQ(yes.Finish(), 0) << yes.Err().toStdString();

    const std::string refused = dir.folder() + "refused.tvk";
    EditProcess no;
    ASSERT_TRUE(no.StartAsking(refused));
    ClickOnScreen(WindowOnScreen(no.Question()).topLeft() + QPoint(8, 8));
    Keys({"Escape"});
    EXPECT_EQ(no.Finish(), 1);
    EXPECT_TRUE(no.Err().contains(QString::fromStdString(refused + ": no such file")))
        << no.Err().toStdString();
    EXPECT_FALSE(fs::exists(refused));
}

}  // namespace
