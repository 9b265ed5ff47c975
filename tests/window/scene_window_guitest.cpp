// The scene window under Xvfb: opening, the picture, the overlay, the cursor count through
// closing, resizing and a failed opening, and one walk driven through the window system.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPixmap>
#include <QProcess>
#include <QResizeEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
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

// A scripted walk: each step waits until its condition holds, polled between frames, then
// runs. A step whose condition has not come true by the deadline fails the test and closes
// the window, as does a walk still open after its last step, so a failing test never hangs.
// Waits are for outcomes, never for a fixed time: a loaded machine or a sanitizer build only
// makes them longer.
constexpr int StepDeadlineMs = 30000;
constexpr int PollMs = 5;

struct Step {
    const char* awaiting;  // what the condition waits for, named in the failure
    std::function<bool()> ready;
    std::function<void()> run;
};

void RunSteps(TfrmScena& form, std::shared_ptr<std::vector<Step>> steps, size_t index,
              QDeadlineTimer deadline) {
    const bool last = index == steps->size();
    const bool ready = last ? !form.isVisible() : (*steps)[index].ready();
    if (ready) {
        if (last) return;
        (*steps)[index].run();
        RunSteps(form, steps, index + 1, QDeadlineTimer(StepDeadlineMs));
    } else if (deadline.hasExpired()) {
        ADD_FAILURE() << "timed out waiting for "
                      << (last ? "the walk to close" : (*steps)[index].awaiting);
        form.close();
    } else {
        QTimer::singleShot(PollMs, &form, [&form, steps, index, deadline] {
            RunSteps(form, steps, index, deadline);
        });
    }
}

// Starts the steps; they run while the modal walk that the caller opens next runs.
void RunSteps(TfrmScena& form, std::vector<Step> steps) {
    auto shared = std::make_shared<std::vector<Step>>(std::move(steps));
    QTimer::singleShot(
        0, &form, [&form, shared] { RunSteps(form, shared, 0, QDeadlineTimer(StepDeadlineMs)); });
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
    settings.showPosition = false;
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
        settings.showPosition = showPos;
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
    RunSteps(form, {{"the walk", [&] { return form.isExposed(); },
                     [&] {
                         walked = form.isVisible();
                         EXPECT_EQ(CursorDisplayCount(), cursorCount - 1);
                         QTest::keyClick(&form, Qt::Key_Escape);
                     }}});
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
        RunSteps(form, {{"the walk", [&] { return form.isExposed(); },
                         [&] {
                             hidden = CursorDisplayCount() == cursorCount - 1;
                             closeIt(form);
                             closeIt(form);  // a second close of the closed window changes nothing
                         }}});
        form.OpenScene(path);
        EXPECT_TRUE(hidden);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(CursorDisplayCount(), cursorCount);
        form.close();
        EXPECT_EQ(CursorDisplayCount(), cursorCount);
    }
}

// What a window's last resize and mouse move events carried (client pixels). The window's
// handler for an event has run once the event loop is back. (The window's own width changes
// as soon as a new size is asked for, before the resize event.)
class EventWatch : public QObject {
  public:
    explicit EventWatch(QWindow& window) { window.installEventFilter(this); }
    int resizedWidth = 0;
    QPoint mouseAt;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            resizedWidth = static_cast<QResizeEvent*>(event)->size().width();
        if (event->type() == QEvent::MouseMove)
            mouseAt = static_cast<QMouseEvent*>(event)->position().toPoint();
        return false;
    }
};

// Halves round to even: width 641 puts the cursor 320 right of the left edge, 643 puts it 322.
TEST(SceneWindow, ResizePlacesTheCursorAtTheKeepBox) {
    ScopedTempDir dir;
    const std::string path = WriteWorkedScene(dir);
    const TFixedSceneSettings settings;
    TfrmScena form(nullptr, settings);
    std::vector<QPoint> offsets;
    const EventWatch events(form);
    auto resizeTo = [&](int width, std::function<bool()> ready) {
        return Step{"the window", std::move(ready), [&form, width] { form.resize(width, 480); }};
    };
    auto record = [&](int width) {
        return Step{"the resize event", [&events, width] { return events.resizedWidth == width; },
                    [&] { offsets.push_back(GetCursorPos() - form.position()); }};
    };
    RunSteps(form, {resizeTo(641, [&] { return form.isExposed(); }),
                    record(641),
                    resizeTo(643, [] { return true; }),
                    record(643),
                    {"", [] { return true; }, [&] { QTest::keyClick(&form, Qt::Key_Escape); }}});
    form.OpenScene(path);
    EXPECT_EQ(offsets, (std::vector<QPoint>{{320, 200}, {322, 200}}));
}

// The walker stands on the floor at height 0, for good. A frame that leaves his height as it
// was sets VSpeed to 0, but a falling walker has such frames above the floor too, whenever his
// next step would reach within the margin of it; only where the floor takes back even the
// resting push does he stay, and only from there does a jump start.
bool OnTheFloor(const TWalker& walker) {
    return walker.VSpeed == 0 && -(walker.PosY + RestingFallStep) <= CollisionMargin;
}

// Frames of walking at keyboard speed 1 that take at least 0.4 s at the paced rate.
constexpr int WalkFrames = 24;

// X's modifier bit for NumLock's lock (Mod2, where the standard keymaps put it).
constexpr quint32 NumLockModifier = 0x10;

// NumLock's lock, which the keypad's walking keys need on; its state is what the tests before
// left in the X server. Given a keypad key by its NumLock name (KP_5), xdotool presses NumLock
// around it, which flips the lock, so the key's release can come under its other name
// (KP_Begin) and the walker never sees the key go up. So the lock is turned on once, and the
// keys are given by their names without NumLock (KP_Begin, KP_Insert, KP_Delete), which
// xdotool sends alone and the lock makes the keypad's digits, as for a user. The first press
// of NumLock tells whether the lock was on; the lock is left as it was found.
class KeypadNumLock : public QObject {
  public:
    explicit KeypadNumLock(QWindow& window) { window.installEventFilter(this); }
    ~KeypadNumLock() override {
        if (presses_ % 2) Press();
    }
    void Press() {
        Xdotool({"key", "Num_Lock"});
        ++presses_;
    }
    bool PressSeen() const { return wasOn_.has_value(); }
    // After the first press was seen: the lock on.
    void TurnOn() {
        if (*wasOn_) Press();
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && !wasOn_) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_NumLock)
                wasOn_ = (key->nativeModifiers() & NumLockModifier) != 0;
        }
        return false;
    }

  private:
    int presses_ = 0;
    std::optional<bool> wasOn_;  // whether the lock was on as NumLock was first pressed
};

// The walk end to end: real key and pointer events from the X server, through Qt, into the
// window's handlers and the next frames.
TEST(SceneWindow, WalkWithKeypadAndMouseThroughTheWindowSystem) {
    ScopedTempDir dir;
    const std::string path = WriteWalkScene(dir, "");
    TFixedSceneSettings settings;
    settings.keyboardSpeed = 1;  // one step is 0.02 units
    TfrmScena form(nullptr, settings);
    const TWalker& walker = form.Walker();

    TWalker start, walked, beforeTurn;
    QElapsedTimer held;
    double heldSeconds = 0;
    QPoint home;
    int stepsDone = 0;
    const EventWatch events(form);
    KeypadNumLock numLock(form);
    auto pointerAt = [&](int x, int y) { return events.mouseAt == QPoint(x, y); };
    RunSteps(
        form,
        {
            {"the walker to drop from 0.5 and stand 0.1 above the floor",
             [&] { return form.isExposed() && OnTheFloor(walker); },
             [&] {
                 numLock.Press();
                 ++stepsDone;
             }},
            {"NumLock's press", [&] { return numLock.PressSeen(); },
             [&] {
                 numLock.TurnOn();
                 start = walker;
                 home = QPoint(form.x() + 320, form.y() + 200);
                 Xdotool({"keydown", "KP_Begin"});
                 held.start();
                 ++stepsDone;
             }},
            {"frames of walking", [&] { return walker.PosZ >= start.PosZ + WalkFrames * 0.02; },
             [&] {
                 Xdotool({"keyup", "KP_Begin"});
                 ++stepsDone;
             }},
            {"the key to go up", [&] { return (walker.KeyFlags & KeyForward) == 0; },
             [&] {
                 heldSeconds = held.nsecsElapsed() / 1e9;
                 walked = walker;
                 Xdotool({"mousemove", QString::number(home.x() + 10), QString::number(home.y())});
                 ++stepsDone;
             }},
            {"the first pointer move", [&] { return pointerAt(330, 200); },
             [&] {
                 beforeTurn = walker;
                 Xdotool(
                     {"mousemove", QString::number(home.x() + 50), QString::number(home.y() + 20)});
                 ++stepsDone;
             }},
            {"the second pointer move", [&] { return pointerAt(370, 220); },
             [&] {
                 // Defaults: 0.2 degrees of yaw per pixel right, 0.1 of pitch per pixel down, the
                 // vertical axis inverted.
                 EXPECT_DOUBLE_EQ(walker.UhelY - beforeTurn.UhelY, 8.0);
                 EXPECT_DOUBLE_EQ(walker.UhelX - beforeTurn.UhelX, -2.0);
                 Xdotool({"keydown", "KP_Insert"});
                 ++stepsDone;
             }},
            {"keypad 0 held to crouch", [&] { return walker.EyeHeight == Scene.CrouchHeight; },
             [&] {
                 Xdotool({"keyup", "KP_Insert"});
                 ++stepsDone;
             }},
            {"the walker to stand on the floor, whence a jump starts",
             [&] { return OnTheFloor(walker); },
             [&] {
                 Xdotool({"key", "KP_Delete"});
                 ++stepsDone;
             }},
            {"the jump to lift the feet", [&] { return walker.PosY < start.PosY - 0.1; },
             [&] {
                 Xdotool({"key", "r"});
                 ++stepsDone;
             }},
            {"R to put the walker back at the start",
             [&] { return walker.PosX == start.PosX && walker.PosZ == start.PosZ; },
             [&] {
                 Xdotool({"key", "Escape"});
                 ++stepsDone;
             }},
        });
    const int cursorCount = CursorDisplayCount();
    form.OpenScene(path);

    EXPECT_EQ(stepsDone, 10);
    EXPECT_EQ(CursorDisplayCount(), cursorCount);
    // Walking forward at yaw 0 goes towards -z: the stored, negated z grows by 0.02 a frame.
    const double frames = (walked.PosZ - start.PosZ) / 0.02;
    EXPECT_GE(frames, 1);
    EXPECT_EQ(walked.PosX, start.PosX);
    EXPECT_EQ(walked.UhelY, start.UhelY);
    // Frames are paced, not drawn as fast as the machine can: at most a little over 60 a second
    // while the key was down (timed from before it went down until its release was seen).
    EXPECT_LE(frames, 60 * heldSeconds * 1.2 + 3);
}

// A wall ahead and a low ceiling before it: the standing walker cannot go under the ceiling,
// crouched he walks on until the wall stops him. Where he should stop, a few more frames,
// run here with the key still down, must leave him there.
TEST(SceneWindow, WalkStopsAtALowCeilingAndCrouchedAtTheWall) {
    ScopedTempDir dir;
    const std::string path = WriteWalkScene(dir,
                                            "oStrop=1 -2 0.8 0.5 2 0.8 0.5 2 0.8 4.5 -2 0.8 4.5\n"
                                            "oStena=1 -2 0 1 2 0 1 2 3 1 -2 3 1\n");
    TFixedSceneSettings settings;  // keyboard speed 10: one step is 0.2 units
    TfrmScena form(nullptr, settings);
    const TWalker& walker = form.Walker();
    auto moreFrames = [&form] {
        for (int frame = 0; frame < 3; ++frame) form.FormPaint();
    };
    KeypadNumLock numLock(form);
    int stepsDone = 0;
    RunSteps(
        form,
        {
            {"the walker to settle on the floor",
             [&] { return form.isExposed() && OnTheFloor(walker); },
             [&] {
                 numLock.Press();
                 ++stepsDone;
             }},
            {"NumLock's press", [&] { return numLock.PressSeen(); },
             [&] {
                 numLock.TurnOn();
                 Xdotool({"keydown", "KP_Begin"});
                 ++stepsDone;
             }},
            {"two steps to the ceiling's edge", [&] { return -walker.PosZ < 4.6 + 1e-9; },
             [&] {
                 // The next step would put his head through the ceiling.
                 moreFrames();
                 EXPECT_NEAR(-walker.PosZ, 4.6, 1e-9) << "the standing walker stops at the ceiling";
                 Xdotool({"keydown", "KP_Insert"});
                 ++stepsDone;
             }},
            {"the crouched walk to the wall", [&] { return -walker.PosZ < 1.2 + 1e-9; },
             [&] {
                 // Crouched, he walks under the ceiling until the next step would come within 0.1
                 // of the wall at z = 1.
                 moreFrames();
                 EXPECT_NEAR(-walker.PosZ, 1.2, 1e-9) << "the crouched walker stops at the wall";
                 EXPECT_EQ(walker.EyeHeight, Scene.CrouchHeight);
                 Xdotool({"key", "Escape"});
                 ++stepsDone;
             }},
        });
    form.OpenScene(path);
    // The keys go up after the walk, so no key stays down for the tests that follow.
    Xdotool({"keyup", "KP_Insert"});
    Xdotool({"keyup", "KP_Begin"});

    EXPECT_EQ(stepsDone, 4);
}

}  // namespace
