// The scene window under Xvfb: opening, the picture, the overlay, the cursor count through
// closing, resizing and a failed opening, and one walk driven through the window system.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Cursor.h"
#include "platform/KeyCodes.h"
#include "platform/Messages.h"
#include "scene/uScena.h"
#include "support/TestSupport.h"
#include "window/WalkerInput.h"
#include "window/fPracuji.h"
#include "window/fScene.h"

namespace {

// The worked example of the scene format, with texture files the loader does not read, so
// every material is drawn untextured in white.
std::string WriteWorkedScene(const ScopedTempDir& dir) {
    for (const char* name : {"cihly.png", "dlazba.png", "sklo.png"}) dir.Write(name, "-");
    return dir.Write("scene.tvk", "[Globals]\nStart=0 0 5\nTexturyDir=" + dir.folder() +
                                      "\n"
                                      "[mZed]\nID=1\nSoubor=cihly.png\nSirkaNa1=0.5\nVyskaNa1=0.5\n"
                                      "[mPodlaha]\nID=2\nSoubor=dlazba.png\n"
                                      "[mSklo]\nID=3\nSoubor=sklo.png\nPruhledny=1\n"
                                      "[Objekty]\no1=2 -5 0 -5 5 0 -5 5 0 5 -5 0 5\n"
                                      "k1=1 -1 0 -1 2 2 3 1 1 1 1 0 1\n");
}

// A walk on a wide untextured floor, starting 0.5 above it at z = 5 and looking along -z,
// with the given objects of the same material besides.
std::string WriteWalkScene(const ScopedTempDir& dir, const std::string& objects) {
    dir.Write("floor.png", "-");
    return dir.Write("walk.tvk", "[Globals]\nStart=0 0.5 5\nTexturyDir=" + dir.folder() +
                                     "\n[mPodlaha]\nID=1\nSoubor=floor.png\n"
                                     "[Objekty]\n"
                                     "oPodlaha=1 -20 0 -20 20 0 -20 20 0 20 -20 0 20\n" +
                                     objects);
}

// Runs each step after its delay, one after the other, while a modal walk runs.
struct Step {
    int delayMs;
    std::function<void()> run;
};

void RunSteps(std::shared_ptr<std::vector<Step>> steps, size_t index = 0) {
    if (index >= steps->size()) return;
    QTimer::singleShot((*steps)[index].delayMs, [steps, index] {
        (*steps)[index].run();
        RunSteps(steps, index + 1);
    });
}

void RunSteps(std::vector<Step> steps) {
    RunSteps(std::make_shared<std::vector<Step>>(std::move(steps)));
}

// A walk that has not ended in time is closed, so a failing test does not hang.
void CloseLater(TfrmScena& form, int ms) {
    QTimer::singleShot(ms, &form, [&form] {
        if (form.isVisible()) {
            ADD_FAILURE() << "the walk was still open";
            form.close();
        }
    });
}

// Real input through the X server, as a user's keyboard and mouse give it.
void Xdotool(const QStringList& arguments) {
    EXPECT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0)
        << "xdotool " << arguments.join(' ').toStdString();
}

QImage Screenshot(TfrmScena& form) {
    return form.screen()->grabWindow(form.winId()).toImage();
}

int VisibleWindows() {
    int count = 0;
    for (const QWindow* window : QGuiApplication::topLevelWindows()) count += window->isVisible();
    return count;
}

bool IsWhite(QRgb pixel) {
    return pixel == qRgb(255, 255, 255);
}

TEST(SceneWindow, WorkedSceneShowsFloorAndBoxInWhite) {
    ScopedTempDir dir;
    const std::string path = WriteWorkedScene(dir);
    TFixedSceneSettings settings;
    settings.showPos = false;
    TfrmScena form(nullptr, settings);
    form.PrepareScene(path);

    EXPECT_EQ(form.width(), 640);
    EXPECT_EQ(form.height(), 480);
    EXPECT_EQ(form.Walker().PosZ, -5);
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);

    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.FormPaint();
    const QImage shot = Screenshot(form);
    shot.save(QStringLiteral(TARVIK_BINARY_DIR "/window-worked-scene.png"));  // to look at
    EXPECT_TRUE(IsWhite(shot.pixel(320, 240))) << "the box ahead";
    EXPECT_TRUE(IsWhite(shot.pixel(60, 470))) << "the floor, lower left";
    EXPECT_EQ(shot.pixel(5, 5), qRgb(0, 0, 0)) << "nothing above the horizon";
}

// FallStep lives as long as the program: the next window's walk starts with the step the last
// one left, here that of a jump just begun.
TEST(SceneWindow, FallStepOutlivesTheWindow) {
    ScopedTempDir dir;
    const std::string path = WriteWalkScene(dir, "");
    const TFixedSceneSettings settings;
    double left = 0;
    {
        TfrmScena first(nullptr, settings);
        first.PrepareScene(path);
        first.FormKeyDown(VK_DECIMAL);
        left = first.Walker().FallStep;
        ASSERT_LT(left, 0);
    }
    TfrmScena second(nullptr, settings);
    second.PrepareScene(path);
    EXPECT_EQ(second.Walker().FallStep, left);
    EXPECT_EQ(second.Walker().VSpeed, 0);
}

TEST(SceneWindow, OverlayFollowsTheSwitch) {
    ScopedTempDir dir;
    const std::string path = dir.Write("empty.tvk", "[Globals]\nStart=2 0 0\n");
    for (const bool showPos : {true, false}) {
        SCOPED_TRACE(showPos);
        TFixedSceneSettings settings;
        settings.showPos = showPos;
        TfrmScena form(nullptr, settings);
        form.PrepareScene(path);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.FormPaint();
        const QImage shot = Screenshot(form);
        int white = 0, other = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 120; ++x) {
                const QRgb pixel = shot.pixel(x, y);
                if (IsWhite(pixel))
                    ++white;
                else if (pixel != qRgb(0, 0, 0))
                    ++other;
            }
        EXPECT_EQ(white > 0, showPos);
        EXPECT_EQ(other > 0, showPos) << "text in the window-text colour";
        EXPECT_FALSE(IsWhite(shot.pixel(9, 12))) << "left of x = 10";
        EXPECT_FALSE(IsWhite(shot.pixel(60, 9))) << "above y = 10";
    }
}

TEST(SceneWindow, MalformedSceneLeavesNothingBehindAndTheNextOpens) {
    ScopedTempDir dir;
    const std::string bad = dir.Write("bad.tvk", "[Globals]\nStart=0 x 0\n");
    const std::string good = WriteWorkedScene(dir);
    const TFixedSceneSettings settings;
    MessageRecorder messages;
    const int cursorCount = CursorDisplayCount();
    const int windows = int(QGuiApplication::topLevelWindows().size());

    RunReportingErrors([&] {
        TfrmScena form(nullptr, settings);
        form.OpenScene(bad);
        ADD_FAILURE() << "the opening went on";
    });
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.calls[0].text, "'x' is not a valid floating point value.");
    EXPECT_EQ(messages.calls[0].caption, "Tarvik");
    EXPECT_EQ(messages.calls[0].icon, MessageIcon::Error);
    EXPECT_EQ(CursorDisplayCount(), cursorCount);
    EXPECT_EQ(int(QGuiApplication::topLevelWindows().size()), windows);
    EXPECT_EQ(VisibleWindows(), 0);
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);

    TfrmScena form(nullptr, settings);
    bool walked = false;
    RunSteps({{300, [&] {
                   walked = form.isVisible();
                   EXPECT_EQ(CursorDisplayCount(), cursorCount - 1);
                   QTest::keyClick(&form, Qt::Key_Escape);
               }}});
    CloseLater(form, 10000);
    form.OpenScene(good);
    EXPECT_TRUE(walked);
    EXPECT_EQ(CursorDisplayCount(), cursorCount);
    EXPECT_EQ(messages.calls.size(), 1u);
}

TEST(SceneWindow, EscAndCloseCommandShowTheCursorOnce) {
    ScopedTempDir dir;
    const std::string path = WriteWorkedScene(dir);
    const TFixedSceneSettings settings;
    const std::pair<const char*, std::function<void(TfrmScena&)>> ways[] = {
        {"Esc", [](TfrmScena& form) { QTest::keyClick(&form, Qt::Key_Escape); }},
        {"close command", [](TfrmScena& form) { form.close(); }},
    };
    for (const auto& [name, closeIt] : ways) {
        SCOPED_TRACE(name);
        const int cursorCount = CursorDisplayCount();
        TfrmScena form(nullptr, settings);
        bool hidden = false;
        RunSteps({{300, [&] {
                       hidden = CursorDisplayCount() == cursorCount - 1;
                       closeIt(form);
                       closeIt(form);  // a second close of the closed window changes nothing
                   }}});
        CloseLater(form, 10000);
        form.OpenScene(path);
        EXPECT_TRUE(hidden);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(CursorDisplayCount(), cursorCount);
        form.close();
        EXPECT_EQ(CursorDisplayCount(), cursorCount);
    }
}

// Halves round to even: width 641 puts the cursor 320 right of the left edge, 643 puts it 322.
TEST(SceneWindow, ResizePlacesTheCursorAtTheKeepBox) {
    ScopedTempDir dir;
    const std::string path = WriteWorkedScene(dir);
    const TFixedSceneSettings settings;
    TfrmScena form(nullptr, settings);
    std::vector<QPoint> offsets;
    auto resizeTo = [&](int width) {
        return Step{200, [&form, width] { form.resize(width, 480); }};
    };
    auto record = [&] {
        return Step{300, [&] { offsets.push_back(GetCursorPos() - form.position()); }};
    };
    RunSteps({resizeTo(641), record(), resizeTo(643), record(), {0, [&] {
                                                                     QTest::keyClick(
                                                                         &form, Qt::Key_Escape);
                                                                 }}});
    CloseLater(form, 10000);
    form.OpenScene(path);
    EXPECT_EQ(offsets, (std::vector<QPoint>{{320, 200}, {322, 200}}));
}

// The walk end to end: real key and pointer events from the X server, through Qt, into the
// window's handlers and the next frames.
TEST(SceneWindow, WalkWithKeypadAndMouseThroughTheWindowSystem) {
    ScopedTempDir dir;
    const std::string path = WriteWalkScene(dir, "");
    TFixedSceneSettings settings;
    settings.klavCit = 1;  // one step is 0.02 units
    TfrmScena form(nullptr, settings);
    const TWalker& walker = form.Walker();

    TWalker start, walked, beforeTurn;
    QElapsedTimer held;
    double heldSeconds = 0;
    QPoint home;
    int stepsDone = 0;
    RunSteps({
        {800,  // the walker drops from 0.5 to stand 0.1 above the floor
         [&] {
             ASSERT_TRUE(form.isExposed());
             EXPECT_EQ(walker.VSpeed, 0);
             start = walker;
             home = QPoint(form.x() + 320, form.y() + 200);
             Xdotool({"keydown", "KP_5"});
             held.start();
             ++stepsDone;
         }},
        {400,
         [&] {
             Xdotool({"keyup", "KP_5"});
             heldSeconds = held.nsecsElapsed() / 1e9;
             ++stepsDone;
         }},
        {200,
         [&] {
             walked = walker;
             Xdotool({"mousemove", QString::number(home.x() + 10), QString::number(home.y())});
             ++stepsDone;
         }},
        {200,
         [&] {
             beforeTurn = walker;
             Xdotool({"mousemove", QString::number(home.x() + 50), QString::number(home.y() + 20)});
             ++stepsDone;
         }},
        {200,
         [&] {
             // Defaults: 0.2 degrees of yaw per pixel right, 0.1 of pitch per pixel down, the
             // vertical axis inverted.
             EXPECT_DOUBLE_EQ(walker.UhelY - beforeTurn.UhelY, 8.0);
             EXPECT_DOUBLE_EQ(walker.UhelX - beforeTurn.UhelX, -2.0);
             Xdotool({"keydown", "KP_0"});
             ++stepsDone;
         }},
        {100,
         [&] {
             EXPECT_EQ(walker.EyeHeight, Scene.CrouchHeight) << "keypad 0 held crouches";
             Xdotool({"keyup", "KP_0"});
             Xdotool({"key", "KP_Decimal"});
             ++stepsDone;
         }},
        {150,
         [&] {
             EXPECT_LT(walker.PosY, start.PosY - 0.1) << "the jump lifts the feet";
             Xdotool({"key", "r"});
             ++stepsDone;
         }},
        {50,
         [&] {
             EXPECT_EQ(walker.PosX, start.PosX);
             EXPECT_EQ(walker.PosZ, start.PosZ);
             Xdotool({"key", "Escape"});
             ++stepsDone;
         }},
    });
    CloseLater(form, 15000);
    const int cursorCount = CursorDisplayCount();
    form.OpenScene(path);

    EXPECT_EQ(stepsDone, 8);
    EXPECT_EQ(CursorDisplayCount(), cursorCount);
    // Walking forward at yaw 0 goes towards -z: the stored, negated z grows by 0.02 a frame.
    const double frames = (walked.PosZ - start.PosZ) / 0.02;
    EXPECT_GE(frames, 1);
    EXPECT_EQ(walked.PosX, start.PosX);
    EXPECT_EQ(walked.UhelY, start.UhelY);
    // Frames are paced, not drawn as fast as the machine can: at most a little over 60 a second.
    EXPECT_LE(frames, 60 * heldSeconds * 1.2 + 3);
}

// A wall ahead and a low ceiling before it: the standing walker cannot go under the ceiling,
// crouched he walks on until the wall stops him.
TEST(SceneWindow, WalkStopsAtALowCeilingAndCrouchedAtTheWall) {
    ScopedTempDir dir;
    const std::string path = WriteWalkScene(dir,
                                            "oStrop=1 -2 0.8 0.5 2 0.8 0.5 2 0.8 4.5 -2 0.8 4.5\n"
                                            "oStena=1 -2 0 1 2 0 1 2 3 1 -2 3 1\n");
    TFixedSceneSettings settings;  // keyboard speed 10: one step is 0.2 units
    TfrmScena form(nullptr, settings);
    const TWalker& walker = form.Walker();
    int stepsDone = 0;
    RunSteps({
        {800,  // the walker settles on the floor
         [&] {
             Xdotool({"keydown", "KP_5"});
             ++stepsDone;
         }},
        {500,
         [&] {
             // Two steps, then the next would put his head through the ceiling.
             EXPECT_NEAR(-walker.PosZ, 4.6, 1e-9) << "the standing walker stops at the ceiling";
             Xdotool({"keydown", "KP_0"});
             ++stepsDone;
         }},
        {800,
         [&] {
             // Crouched, he walks under the ceiling until the next step would come within 0.1
             // of the wall at z = 1.
             EXPECT_NEAR(-walker.PosZ, 1.2, 1e-9) << "the crouched walker stops at the wall";
             EXPECT_EQ(walker.EyeHeight, Scene.CrouchHeight);
             Xdotool({"key", "Escape"});
             ++stepsDone;
         }},
    });
    CloseLater(form, 15000);
    form.OpenScene(path);
    // The keys go up after the walk, so no key stays down for the tests that follow.
    Xdotool({"keyup", "KP_0"});
    Xdotool({"keyup", "KP_5"});

    EXPECT_EQ(stepsDone, 3);
}

}  // namespace
