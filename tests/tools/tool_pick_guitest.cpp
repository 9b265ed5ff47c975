// Picking in the scene window of view --plan and edit, run as a user runs it: a Ctrl+click on a
// wall the scene window shows prints the wall's FILE:LINE as a click on the plan does, leaves the
// pointer where it is, picks at the view's centre once the window holds the pointer, and in the
// editing selects the wall's object.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <string>

#include "PlanOnScreen.h"
#include "ToolProcess.h"
#include "ToolRun.h"
#include "e2e/XWindows.h"

namespace {

// Two walls side by side across the view of a walker at (0, 0, 3) looking along -z, their edge
// at x -0.3: at a fifth of the scene window's width the pointer is on green oLeft, at its
// centre on red oRight.
std::string PickedScene(const ScopedTempDir& dir) {
    dir.Write("floor.bmp", BmpFile(1, 1, {0x505050}));
    dir.Write("left.bmp", BmpFile(1, 1, {0x00FF00}));
    dir.Write("right.bmp", BmpFile(1, 1, {0xFF0000}));
    return dir.Write("s.tvk", "[Globals]\nStart=0 0 3\nTexturyDir=" + dir.folder() +
                                  "\n[mFloor]\nID=1\nSoubor=floor.bmp\n"
                                  "[mLeft]\nID=2\nSoubor=left.bmp\n"
                                  "[mRight]\nID=3\nSoubor=right.bmp\n[Objekty]\n"
                                  "oFloor=1 -9 0 -9  9 0 -9  9 0 9  -9 0 9\n"
                                  "oLeft=2 -5 0 -3  -0.3 0 -3  -0.3 4 -3  -5 4 -3\n"
                                  "oRight=3 -0.3 0 -3  5 0 -3  5 4 -3  -0.3 4 -3\n");
}
constexpr double LeftX = 0.2, WallY = 0.4;  // of the scene window's width and height

// What the plan prints for a click on the wall in the file.
std::string LineOf(const std::string& scene, const std::string& key) {
    const std::string text = ReadWholeFile(scene);
    const auto lines = std::count(text.begin(), text.begin() + text.find("\n" + key + "="), '\n');
    return scene + ":" + std::to_string(lines + 2) + ": [Objekty] " + key + "\n";
}

class PickProcess : public ToolProcess {
  public:
    testing::AssertionResult Start(const std::string& command, const std::string& scene) {
        std::vector<std::string> words{command, scene, "--size",   "320x240", "--feet", "0",
                                       "0",     "3",   "--angles", "0",       "0"};
        if (command == "view") words.push_back("--plan");
        if (!Launch(words)) return testing::AssertionFailure() << "not started";
        scene_ = WaitForWindow("^This program uses your OpenGL$");
        plan_ = WaitForWindow(" pl.*n$");
        if (scene_.isEmpty() || plan_.isEmpty())
            return testing::AssertionFailure() << "no windows; stderr: " << Err().toStdString();
        if (!QTest::qWaitFor([&] { return WindowPixel(scene_, LeftX, WallY) == Qt::green; },
                             OutcomeDeadlineMs))
            return testing::AssertionFailure() << "oLeft is not shown";
        return testing::AssertionSuccess();
    }

    QPoint OnScene(double fractionX, double fractionY) const {
        const QRect area = WindowOnScreen(scene_);
        return area.topLeft() +
               QPointF(area.width() * fractionX, area.height() * fractionY).toPoint();
    }
    bool WaitForOut(const std::string& out) {
        return QTest::qWaitFor([&] { return Out().toStdString() == out; }, OutcomeDeadlineMs);
    }
    bool WaitForFocusOnThePlan() const {
        return QTest::qWaitFor([&] { return Xdotool({"getwindowfocus"}) == plan_; },
                               OutcomeDeadlineMs);
    }

  private:
    QString scene_, plan_;
};

QPoint Pointer() {
    QMap<QString, int> shell;
    for (const QString& line : Xdotool({"getmouselocation", "--shell"}).split('\n'))
        shell[line.section('=', 0, 0)] = line.section('=', 1).toInt();
    return {shell["X"], shell["Y"]};
}

// Ctrl held for one click of the left button where the pointer is.
void CtrlClick() {
    Xdotool({"keydown", "ctrl", "click", "1", "keyup", "ctrl"});
}

TEST(PickInTheSceneWindow, ViewPrintsTheLineAndAtTheCentreOnceThePointerIsTaken) {
    ScopedTempDir dir;
    const std::string scene = PickedScene(dir);
    PickProcess view;
    ASSERT_TRUE(view.Start("view", scene));
    const std::string left = LineOf(scene, "oLeft"), right = LineOf(scene, "oRight");

    const QPoint onLeft = view.OnScene(LeftX, WallY);
    PointerTo(onLeft);
    CtrlClick();
    EXPECT_TRUE(view.WaitForOut(left)) << view.Out().toStdString();
    EXPECT_EQ(Pointer(), onLeft) << "the pointer was taken for looking around";
    EXPECT_TRUE(view.WaitForFocusOnThePlan()) << "the plan is no longer active";

    // A plain click takes the pointer home; a Ctrl+click then picks what the view's centre shows.
    ClickOnScreen(onLeft);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Pointer() != onLeft; }, OutcomeDeadlineMs))
        << "the scene window did not take the pointer";
    CtrlClick();
    EXPECT_TRUE(view.WaitForOut(left + right)) << view.Out().toStdString();

    Xdotool({"key", "Escape"});
    EXPECT_EQ(view.Finish(), 0) << view.Err().toStdString();
}

// The picked wall's object is the editing's selection: Del, in the plan that stayed active,
// takes its line out of the file.
TEST(PickInTheSceneWindow, EditSelectsThePickedWallsObject) {
    ScopedTempDir dir;
    const std::string scene = PickedScene(dir);
    const std::string original = ReadWholeFile(scene);
    PickProcess edit;
    ASSERT_TRUE(edit.Start("edit", scene));
    ASSERT_TRUE(edit.WaitForFocusOnThePlan());

    PointerTo(edit.OnScene(LeftX, WallY));
    CtrlClick();
    EXPECT_TRUE(edit.WaitForOut(LineOf(scene, "oLeft"))) << edit.Out().toStdString();
    ASSERT_TRUE(edit.WaitForFocusOnThePlan());
    Xdotool({"key", "Delete"});
    std::string without = original;
    without.erase(without.find("oLeft="), without.find("oRight=") - without.find("oLeft="));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ReadWholeFile(scene) == without; }, OutcomeDeadlineMs))
        << ReadWholeFile(scene);

    Xdotool({"key", "ctrl+q"});
    EXPECT_EQ(edit.Finish(), 0) << edit.Err().toStdString();
}

}  // namespace
