// tarvik-scene view --plan: the plan's geometry (pointing, landing) as plain functions, and the
// plan window beside the scene window driven through the X server as a user drives it.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <cmath>
#include <memory>
#include <sstream>

#include "PlanOnScreen.h"
#include "ToolProcess.h"
#include "ToolRun.h"
#include "e2e/XWindows.h"
#include "library/PlanDrawing.h"
#include "library/PlanGeometry.h"
#include "library/PlanLayout.h"
#include "library/SceneLoad.h"
#include "windows/PlanWindow.h"

namespace {

TZed Wall(TVertex p1, TVertex p2, TVertex p3, TVertex p4) {
    TZed wall;
    wall.P1 = p1;
    wall.P2 = p2;
    wall.P3 = p3;
    wall.P4 = p4;
    wall.Plane = ClassifyPlane(p1, p2, p3, p4);
    return wall;
}

TZed Floor(double y, double x0, double z0, double x1, double z1) {
    return Wall({x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1});
}

// Two storeys: the ground floor at y 0 everywhere from x -12 to 12, an upper floor at y 2 over
// x 0..12, and a roof at y 5 over x 6..12.
TScene TwoStoreys() {
    TScene scene;
    scene.Walls.push_back(Floor(0, -12, -6, 12, 6));
    scene.Walls.push_back(Floor(2, 0, -6, 12, 6));
    scene.Walls.push_back(Floor(5, 6, -6, 12, 6));
    scene.Walls.push_back(Wall({-10, 0, -5}, {10, 0, -5}, {10, 4, -5}, {-10, 4, -5}));  // PlaneZ
    return scene;
}

TWalker WalkerAt(double x, double y, double z, double eye) {
    TWalker walker;
    PlaceFeet(walker, {x, y, z});
    walker.EyeHeight = eye;
    return walker;
}

TEST(PlanGeometry, DistanceToAWallAsThePlanShowsIt) {
    const TScene scene = TwoStoreys();
    const TZed& upright = scene.Walls[3];
    EXPECT_DOUBLE_EQ(DistanceOnPlan(upright, 0, -5), 0);
    EXPECT_DOUBLE_EQ(DistanceOnPlan(upright, 3, -4), 1);
    EXPECT_DOUBLE_EQ(DistanceOnPlan(upright, 13, -5), 3) << "past its end";
    EXPECT_DOUBLE_EQ(DistanceOnPlan(scene.Walls[1], 5, 0), 0) << "inside a floor";
    EXPECT_DOUBLE_EQ(DistanceOnPlan(scene.Walls[1], -2, 0), 2);
    const TZed slanted = Wall({0, 0, 0}, {2, 0, 0}, {2, 1, 2}, {0, 1, 2});
    EXPECT_DOUBLE_EQ(DistanceOnPlan(slanted, 1, 1), 0);
    EXPECT_DOUBLE_EQ(DistanceOnPlan(slanted, 1, 3), 1);
}

TEST(PlanGeometry, WallUnderThePointer) {
    const TScene scene = TwoStoreys();
    EXPECT_EQ(WallUnder(scene, 0, -5.1, 0.2, 0.9), 3u) << "a wall near beats the floor under";
    EXPECT_EQ(WallUnder(scene, 3, 0, 0.2, 0.9), 0u) << "the storey of the eye";
    EXPECT_EQ(WallUnder(scene, 3, 0, 0.2, 2.9), 1u);
    EXPECT_EQ(WallUnder(scene, 20, 0, 0.2, 0.9), std::nullopt);
}

// Where the walker's feet land, sent to a point: the highest floor there no higher than his
// eye, else the highest there, else his own height.
TEST(PlanGeometry, LandingHeight) {
    const TScene scene = TwoStoreys();
    const struct {
        const char* what;
        TWalker walker;
        double x, z;
        double landsAt;
    } cases[] = {
        {"ground, one floor there", WalkerAt(-5, 0, 0, 0.9), -3, 0, 0},
        {"ground, upper floor above the eye", WalkerAt(-5, 0, 0, 0.9), 3, 0, 0},
        {"ground, eye just at the upper floor", WalkerAt(-5, 1.1, 0, 0.9), 3, 0, 2},
        {"upstairs, both floors below the eye", WalkerAt(3, 2, 0, 0.9), 4, 1, 2},
        {"upstairs, roof above the eye", WalkerAt(3, 2, 0, 0.9), 8, 1, 2},
        {"upstairs to where there is only ground", WalkerAt(3, 2, 0, 0.9), -4, 1, 0},
        {"under every floor there: the highest", WalkerAt(3, -5, 0, 0.9), 8, 0, 5},
        {"no floor: his own height", WalkerAt(3, 2, 0, 0.9), 30, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TWalker sent = WalkerSentTo(scene, c.walker, c.x, c.z);
        const TVertex feet = FeetOf(sent);
        EXPECT_DOUBLE_EQ(feet.x, c.x);
        EXPECT_DOUBLE_EQ(feet.y, c.landsAt);
        EXPECT_DOUBLE_EQ(feet.z, c.z);
    }
}

TEST(PlanGeometry, SentWalkerKeepsHisAnglesStandsAndStopsCrouching) {
    TWalker walker = WalkerAt(-5, 3, 0, 0.3);
    walker.UhelX = 12;
    walker.UhelY = 200;
    walker.VSpeed = 0.05;
    walker.KeyFlags = KeyCrouch | KeyForward;
    const TWalker sent = WalkerSentTo(TwoStoreys(), walker, 3, 0);
    EXPECT_EQ(sent.UhelX, 12);
    EXPECT_EQ(sent.UhelY, 200);
    EXPECT_EQ(sent.VSpeed, 0);
    EXPECT_EQ(sent.KeyFlags, KeyForward);
}

TEST(PlanView, ZoomKeepsThePointUnderTheCursorAndFitShowsTheBounds) {
    const PlanView fitted = FitView({-10, 10, -5, 5}, 400, 100);
    EXPECT_DOUBLE_EQ(fitted.pixelsPerUnit, 10);
    const PlanLayout layout = fitted.LayoutFor(400, 100);
    const PlanPoint corner = layout.frame.ToPage(-20, -5);
    EXPECT_DOUBLE_EQ(corner.x, 0);
    EXPECT_DOUBLE_EQ(corner.y, 0);
    const PlanSpot before = fitted.ToScene(layout, 300, 30);
    const PlanView zoomed = ZoomedAbout(fitted, 400, 100, 300, 30, 2.5);
    const PlanSpot after = zoomed.ToScene(zoomed.LayoutFor(400, 100), 300, 30);
    EXPECT_NEAR(after.x, before.x, 1e-9);
    EXPECT_NEAR(after.z, before.z, 1e-9);
    EXPECT_DOUBLE_EQ(zoomed.pixelsPerUnit, 25);
}

std::string Shown(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

// Check's findings as the plan marks them: numbered in check's order, one mark for the first
// finding at each point.
TEST(PlanFindings, OneMarkPerPointForTheFirstFindingThere) {
    const auto finding = [](int line, std::optional<TVertex> at) {
        return TFinding{Finding::StartStuck{{1, 2, 3}}, {"a.tvk", line, "Globals", "Start"}, at};
    };
    const std::vector<TFinding> findings{finding(3, std::nullopt), finding(7, TVertex{1, 0, 2}),
                                         finding(8, TVertex{1, 5, 2}),
                                         finding(0, TVertex{1, 0, 3})};
    const PlanFindings plan = PlanFindingsOf(findings, FindingWording::WithoutFile);
    ASSERT_EQ(plan.all.size(), 3u);
    EXPECT_EQ(plan.all[1].text.toStdString(),
              "8: warning: [Globals] Start: the walker cannot move from the start position (1 2 "
              "3): every step is taken back (a floor lies at most 0.1 below his feet, or between "
              "his feet and his head)");
    EXPECT_TRUE(plan.all[2].text.startsWith(" warning: ")) << "no line where there is none";
    EXPECT_EQ(plan.marked, (std::vector<std::size_t>{0, 2})) << "a height apart is one point";
    EXPECT_TRUE(PlanFindingsOf(findings, FindingWording::WithFile)
                    .all[0]
                    .text.startsWith("a.tvk:7: warning: [Globals] Start: "));
}

// A page of the plan of scene, 200 pixels wide for x and z from -10 to 10.
struct DrawnPlan {
    PlanLayout layout;
    QImage page{200, 200, QImage::Format_RGB32};

    DrawnPlan(const TScene& scene, const MaterialLooks& looks) {
        const PlanFindings findings;
        layout = FitView({-10, 10, -10, 10}, 200, 200).LayoutFor(200, 200);
        const Plan plan{scene, looks, layout, 5, findings, std::nullopt};
        page.fill(Qt::white);
        QPainter painter(&page);
        painter.setRenderHint(QPainter::Antialiasing);
        DrawScenePlan(painter, plan, {-10, 10, -10, 10});
    }
    QColor At(double x, double z) const {
        const PlanPoint point = layout.frame.ToPage(x, z);
        return page.pixelColor(int(point.x), int(point.y));
    }
};

// Floors are drawn to whole pixels when they are axis-aligned rectangles on the page, and as
// polygons otherwise: both are filled in their colour, and a floor of no material in red.
TEST(PlanDrawing, RectangularAndSlantedFloorsAreFilled) {
    TScene scene;
    scene.Materials.resize(1);
    scene.Walls.push_back(Floor(0, -10, -10, 0, 10));
    scene.Walls.back().Material = &scene.Materials[0];
    scene.Walls.push_back(Wall({5, 0, -4}, {9, 0, 0}, {5, 0, 4}, {1, 0, 0}));  // a diamond
    const DrawnPlan drawn(scene, {{&scene.Materials[0], {"mGreen", QColor(0, 160, 0), Qt::black}}});
    EXPECT_EQ(drawn.At(-5, 3), QColor(0, 160, 0));
    EXPECT_EQ(drawn.At(5, 1), NoMaterialColour) << "inside the diamond";
    EXPECT_EQ(drawn.At(8, 3), QColor(Qt::white)) << "beside the diamond";
}

// A curtain in a wall, passable and in the same place as the solid wall around it, is drawn over
// the wall wherever it lies in the file.
TEST(PlanDrawing, PassableWallShowsOverASolidOneInTheSamePlace) {
    TScene scene;
    scene.Materials.resize(2);
    scene.Materials[1].Passable = true;
    scene.Walls.push_back(Wall({-4, 0, 0}, {4, 0, 0}, {4, 2, 0}, {-4, 2, 0}));  // the curtain
    scene.Walls.push_back(Wall({-8, 0, 0}, {8, 0, 0}, {8, 3, 0}, {-8, 3, 0}));  // the wall
    scene.Walls[0].Material = &scene.Materials[1];
    scene.Walls[1].Material = &scene.Materials[0];
    const QColor curtain(0, 0, 200), wall(200, 100, 0);
    const DrawnPlan drawn(scene, {{&scene.Materials[0], {"mWall", wall, Qt::black}},
                                  {&scene.Materials[1], {"mCurtain", curtain, Qt::black}}});
    int curtainPixels = 0;
    for (double x = -3.5; x <= 3.5; x += 0.1) curtainPixels += drawn.At(x, 0) == curtain;
    EXPECT_GT(curtainPixels, 10);
    EXPECT_EQ(drawn.At(6, 0), wall);
}

// ---------------------------------------------------------------------------------------------
// The command, started as a separate program under the test's X display.

QPoint Pointer() {
    QMap<QString, int> shell;
    for (const QString& line : Xdotool({"getmouselocation", "--shell"}).split('\n'))
        shell[line.section('=', 0, 0)] = line.section('=', 1).toInt();
    return {shell["X"], shell["Y"]};
}

// Two storeys, walls coloured by height: from the ground floor the middle of the view falls on
// green, from the upper floor on red. The plan's bounds are wider than high, so that its
// scale is the window's width over their width.
std::string TwoStoreyScene(const ScopedTempDir& dir) {
    dir.Write("floor.bmp", BmpFile(1, 1, {0x505050}));
    dir.Write("low.bmp", BmpFile(1, 1, {0x00FF00}));
    dir.Write("high.bmp", BmpFile(1, 1, {0xFF0000}));
    return dir.Write("s.tvk", "[Globals]\nStart=-8 0 3\nTexturyDir=" + dir.folder() +
                                  "\n[mFloor]\nID=1\nSoubor=floor.bmp\n"
                                  "[mLow]\nID=2\nSoubor=low.bmp\n"
                                  "[mHigh]\nID=3\nSoubor=high.bmp\n[Objekty]\n"
                                  "oGround=1 -12 0 -6  12 0 -6  12 0 6  -12 0 6\n"
                                  "oUpper=1 0 2 -6  12 2 -6  12 2 6  0 2 6\n"
                                  "oLow=2 -10 0 -5  10 0 -5  10 2 -5  -10 2 -5\n"
                                  "oHigh=3 -10 2 -5  10 2 -5  10 4 -5  -10 4 -5\n"
                                  "oEast=2 10 0 -4  10 0 4  10 4 4  10 4 -4\n");
}
constexpr int EastLine = 18;  // of oEast in the file

class PlanProcess : public ToolProcess {
  public:
    testing::AssertionResult Start(const std::string& scene, const std::vector<std::string>& more,
                                   const std::string& size = "160x120") {
        std::vector<std::string> words{"view", scene, "--plan", "--size", size};
        words.insert(words.end(), more.begin(), more.end());
        if (!Launch(words)) return testing::AssertionFailure() << "not started";
        scene_ = WaitForWindow("^This program uses your OpenGL$");
        // xdotool reads the title in the locale's encoding, which need not be UTF-8: "á" is
        // matched as whatever stands between "pl" and "n".
        plan_ = WaitForWindow(" pl.*n$");
        if (scene_.isEmpty() || plan_.isEmpty())
            return testing::AssertionFailure() << "no windows; stderr: " << Err().toStdString();
        load_ = LoadSceneWithoutGL(scene, ReaderMessages::Keep);
        return testing::AssertionSuccess();
    }

    // The centre of the walker's dot on the screen, once it is drawn.
    std::optional<QPointF> WalkerDot() const {
        const QRect g = WindowOnScreen(plan_);
        const QImage image = QGuiApplication::primaryScreen()
                                 ->grabWindow(0, g.x(), g.y(), g.width(), g.height())
                                 .toImage();
        double sumX = 0, sumY = 0;
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == qRgb(0, 0, 255)) {
                    sumX += x;
                    sumY += y;
                    ++count;
                }
        if (count == 0) return std::nullopt;
        return QPointF(g.x() + sumX / count, g.y() + sumY / count);
    }
    std::optional<QPointF> WaitForWalkerDot(const std::function<bool(QPointF)>& where) const {
        std::optional<QPointF> dot;
        (void)QTest::qWaitFor([&] { return (dot = WalkerDot()) && where(*dot); },
                              OutcomeDeadlineMs);
        return dot;
    }

    // The screen point of a scene point, measured from the walker's dot at his known feet: the
    // view fits the scene's width to the window's.
    QPoint OnScreen(QPointF dot, TVertex feet, double x, double z) const {
        const PlanBounds bounds = SceneBounds(load_.scene);
        const double scale = WindowOnScreen(plan_).width() / (bounds.maxX - bounds.minX);
        return QPointF(dot.x() + (x - feet.x) * scale, dot.y() + (z - feet.z) * scale).toPoint();
    }

    // The colour a little below the middle of the scene window, near its right edge, where
    // the position overlay does not reach.
    QColor SceneMiddle() const {
        const QRect g = WindowOnScreen(scene_);
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, g.x() + g.width() * 97 / 100, g.y() + g.height() * 6 / 10, 1, 1)
            .toImage()
            .pixelColor(0, 0);
    }
    bool WaitForSceneMiddle(QColor colour) const {
        return QTest::qWaitFor([&] { return SceneMiddle() == colour; }, OutcomeDeadlineMs);
    }

    const QString& SceneWindow() const { return scene_; }
    const QString& PlanWindow() const { return plan_; }

  private:
    QString scene_, plan_;
    SceneLoad load_;
};

// NumLock on, for the keypad's walking keys, and off again however the test ends.
struct NumLockOn {
    NumLockOn() { Xdotool({"key", "Num_Lock"}); }
    ~NumLockOn() { Xdotool({"key", "Num_Lock"}); }
};

// Hovering, in the window itself: the status line shows the scene point under the pointer, and
// over a wall its key, its material's section and FILE:LINE; over a finding's mark its text.
TEST(PlanWindow, HoverNamesTheWallOrTheFindingUnderThePointer) {
    ScopedTempDir dir;
    const std::string scene = TwoStoreyScene(dir);
    const SceneLoad load = LoadSceneWithoutGL(scene, ReaderMessages::Keep);
    const std::vector<TFinding> findings{
        {Finding::NoSuchMaterial{7, false}, {scene, 17, "Objekty", "oHigh"}, TVertex{-6, 3, 0}}};
    std::ostringstream out;
    TPlanWindow plan("s.tvk", out);
    plan.ShowScene(load.Facts(), findings);
    plan.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plan));
    QWidget& canvas = *plan.centralWidget();
    const auto status = [&] { return plan.statusBar()->findChild<QLabel*>()->text(); };
    const auto hover = [&](double x, double z) {
        const PlanLayout layout = FitView(SceneBounds(load.scene), canvas.width(), canvas.height())
                                      .LayoutFor(canvas.width(), canvas.height());
        const PlanPoint at = layout.frame.ToPage(x, z);
        QTest::mouseMove(&canvas, QPointF(at.x, at.y).toPoint());
        return status();
    };
    const struct {
        double x, z;
        const char* shows;
    } cases[] = {
        {10, 1, "     oEast  [mLow]  s.tvk:18"},
        {-6, 0, "s.tvk:17: warning: [Objekty] oHigh: material 7 matches no material"},
        {-11, 5.5, "     oGround  [mFloor]  s.tvk:14"},
    };
    for (const auto& c : cases) {
        QString shown;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (shown = hover(c.x, c.z)).contains(c.shows); },
                                    OutcomeDeadlineMs))
            << c.x << ", " << c.z << ": " << shown.toStdString();
        EXPECT_TRUE(QRegularExpression("^x -?[0-9.]+   z -?[0-9.]+ ").match(shown).hasMatch())
            << shown.toStdString();
    }
    EXPECT_EQ(out.str(), "") << "hovering prints nothing";
}

bool WaitForFocusOn(const QString& window) {
    return QTest::qWaitFor([&] { return Xdotool({"getwindowfocus"}) == window; },
                           OutcomeDeadlineMs);
}

// The view opens with the plan beside the scene window, clear of it, and active with the
// pointer free: a click on a wall prints its line. A click into the scene window takes the
// pointer for looking around; Tab there gives it back to the plan, which is active again.
TEST(PlanWindow, OpensBesideTheSceneWithThePointerFreeAndTabInTheSceneHandsItBack) {
    ScopedTempDir dir;
    const std::string scene = TwoStoreyScene(dir);
    PlanProcess view;
    ASSERT_TRUE(view.Start(scene, {"--feet", "-8", "0", "3"}, "480x360"));
    const auto dot = view.WaitForWalkerDot([](QPointF) { return true; });
    ASSERT_TRUE(dot);
    const QRect sceneWindow = WindowOnScreen(view.SceneWindow());
    const QRect planWindow = WindowOnScreen(view.PlanWindow());
    EXPECT_FALSE(planWindow.intersects(sceneWindow))
        << "plan " << Shown(planWindow) << ", scene window " << Shown(sceneWindow);
    EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(planWindow));
    EXPECT_TRUE(WaitForFocusOn(view.PlanWindow())) << "the plan is not the active window";

    // The pointer is the author's: moved over the scene window, it stays.
    for (const QPoint at : {sceneWindow.topLeft() + QPoint(5, 5), sceneWindow.center()}) {
        PointerTo(at);
        EXPECT_EQ(Pointer(), at);
    }
    const QPoint wall = view.OnScreen(*dot, {-8, 0, 3}, 10, 1);
    const std::string line = scene + ":" + std::to_string(EastLine) + ": [Objekty] oEast\n";
    ClickOnScreen(wall);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return view.Out().toStdString() == line; }, OutcomeDeadlineMs))
        << view.Out().toStdString();
    EXPECT_EQ(Pointer(), wall) << "the scene window took the pointer while the plan was active";

    const QPoint clicked = sceneWindow.topLeft() + QPoint(20, 20);
    ClickOnScreen(clicked);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Pointer() != clicked; }, OutcomeDeadlineMs))
        << "the scene window took the pointer home";
    Xdotool({"key", "Tab"});
    EXPECT_TRUE(WaitForFocusOn(view.PlanWindow())) << "Tab did not hand back to the plan";
    ClickOnScreen(wall);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return view.Out().toStdString() == line + line; }, OutcomeDeadlineMs))
        << view.Out().toStdString();
    EXPECT_EQ(Pointer(), wall);

    // Esc in the plan ends the view.
    Xdotool({"key", "Escape"});
    EXPECT_EQ(view.Finish(), 0) << view.Err().toStdString();
}

// The walker, sent by double-clicks, lands on the storey his eye is on; on the plan his dot
// goes there.
TEST(PlanWindow, DoubleClickSendsTheWalkerOntoTheRightStorey) {
    ScopedTempDir dir;
    const std::string scene = TwoStoreyScene(dir);
    PlanProcess view;
    ASSERT_TRUE(view.Start(scene, {"--feet", "-8", "0", "3", "--angles", "0", "0"}));
    const auto dot = view.WaitForWalkerDot([](QPointF) { return true; });
    ASSERT_TRUE(dot);
    ASSERT_TRUE(view.WaitForSceneMiddle(Qt::green));

    const QPoint target = view.OnScreen(*dot, {-8, 0, 3}, 4, 3);
    ClickOnScreen(target, 2);
    const auto moved = view.WaitForWalkerDot(
        [&](QPointF at) { return std::hypot(at.x() - target.x(), at.y() - target.y()) < 3; });
    EXPECT_TRUE(moved && std::hypot(moved->x() - target.x(), moved->y() - target.y()) < 3)
        << "dot at " << (moved ? moved->x() : -1) << "," << (moved ? moved->y() : -1)
        << ", sent to " << target.x() << "," << target.y();
    EXPECT_TRUE(view.WaitForSceneMiddle(Qt::green)) << "under the upper floor, on the ground";
    Xdotool({"key", "Escape"});
    EXPECT_EQ(view.Finish(), 0);

    // Upstairs: a point over both floors keeps him up.
    PlanProcess upstairs;
    ASSERT_TRUE(upstairs.Start(scene, {"--feet", "6", "2", "3", "--angles", "0", "0"}));
    const auto high = upstairs.WaitForWalkerDot([](QPointF) { return true; });
    ASSERT_TRUE(high);
    ASSERT_TRUE(upstairs.WaitForSceneMiddle(Qt::red));
    const QPoint over = upstairs.OnScreen(*high, {6, 2, 3}, 2, 3);
    ClickOnScreen(over, 2);
    EXPECT_TRUE(upstairs.WaitForWalkerDot(
        [&](QPointF at) { return std::hypot(at.x() - over.x(), at.y() - over.y()) < 3; }));
    EXPECT_EQ(upstairs.SceneMiddle(), QColor(Qt::red));
    // And a point over the ground alone takes him down.
    const QPoint ground = upstairs.OnScreen(*high, {6, 2, 3}, -4, 3);
    ClickOnScreen(ground, 2);
    EXPECT_TRUE(upstairs.WaitForSceneMiddle(Qt::green));
    Xdotool({"key", "Escape"});
    EXPECT_EQ(upstairs.Finish(), 0);
}

TEST(PlanWindow, WedgeFollowsAWalkInTheSceneWindowAndClickingItBackTakesThePointer) {
    ScopedTempDir dir;
    const std::string scene = TwoStoreyScene(dir);
    PlanProcess view;
    // Feet a little above the floor: on it he could not step (check's finding on a stuck start).
    ASSERT_TRUE(view.Start(scene, {"--feet", "-8", "0.15", "3", "--angles", "0", "0"}));
    const auto before = view.WaitForWalkerDot([](QPointF) { return true; });
    ASSERT_TRUE(before);

    // The plan active from the start, then a click into the scene window: the walk's keys go
    // there.
    const QRect sceneWindow = WindowOnScreen(view.SceneWindow());
    const QPoint clicked = sceneWindow.topLeft() + QPoint(20, 20);
    ClickOnScreen(clicked);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Pointer() != clicked; }, OutcomeDeadlineMs))
        << "the scene window took the pointer home";
    const auto after = [&] {
        const NumLockOn numLock;
        Xdotool({"keydown", "KP_5"});
        const auto dot =
            view.WaitForWalkerDot([&](QPointF at) { return at.y() < before->y() - 10; });
        Xdotool({"keyup", "KP_5"});
        return dot;
    }();
    EXPECT_TRUE(after && after->y() < before->y() - 10)
        << "the walker went up the plan (towards -z)";
    Xdotool({"key", "Escape"});
    EXPECT_EQ(view.Finish(), 0);
}

}  // namespace
