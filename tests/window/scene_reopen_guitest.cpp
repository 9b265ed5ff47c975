// Repeated use of the scene window: a scene with one texture of each kind opened, walked a
// few frames and closed 200 times in one run. Each opening must give back its rendering
// context, hide and show the cursor exactly once and release the previous scene's records,
// so that memory stays flat, and leave no thread behind.
#include <gtest/gtest.h>

#include <QOpenGLContext>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/Cursor.h"
#include "platform/KeyCodes.h"
#include "platform/LargeBlocks.h"
#include "platform/Messages.h"
#include "scene/uScena.h"
#include "support/TestSupport.h"
#include "textures/TextureFixtures.h"
#include "window/fScene.h"

namespace {

constexpr int Openings = 200;
// The first openings warm up the GL driver and the allocator (about 7 MB under Mesa's
// software renderer); after those, a healthy run stays flat.
constexpr int WarmOpenings = 50;
constexpr long AllowedGrowthKb = 16 * 1024;
constexpr long AllowedGrowthWhenWarmKb = 4 * 1024;

// The peak resident memory of this process so far (VmHWM), in kB.
long PeakRssKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

int ThreadCount() {
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return int(std::distance(begin(tasks), end(tasks)));
}

std::string WriteTexturedScene(const ScopedTempDir& dir) {
    dir.Write("zed.bmp", WriteBmp({.width = 64, .height = 32}, DistinctPixel));
    dir.Write("podlaha.jpg", WriteJpeg({.width = 64, .height = 64}, DistinctPixel));
    dir.Write("sklo.tga", WriteTga({.width = 32, .height = 32, .depth = 32}, DistinctPixel));
    return dir.Write("scene.tvk", "[Globals]\nStart=0 0 5\nTexturyDir=" + dir.folder() +
                                      "\n[mZed]\nID=1\nSoubor=zed.bmp\n"
                                      "[mPodlaha]\nID=2\nSoubor=podlaha.jpg\n"
                                      "[mSklo]\nID=3\nSoubor=sklo.tga\nPruhledny=1\n"
                                      "[Objekty]\no1=2 -5 0 -5 5 0 -5 5 0 5 -5 0 5\n"
                                      "k1=1 -1 0 -1 2 2 3 1 1 1 1 0 1\n"
                                      "k2=3 2 0 2 1 1 1 1 1 1 1 1 1\n");
}

// Runs act once the window is exposed, polling every 5 ms, so that its frames are drawn for
// real however loaded the machine is.
void WhenExposed(TfrmScena& form, std::function<void()> act) {
    QTimer::singleShot(5, &form, [&form, act] {
        if (form.isExposed()) {
            act();
        } else {
            WhenExposed(form, act);
        }
    });
}

}  // namespace

TEST(SceneReopen, TwoHundredOpeningsLeaveNoContextCursorOrMemoryBehind) {
    KeepLargeBlocksOnTheHeap();  // the program's setting, made at its start
    ScopedTempDir dir;
    const std::string path = WriteTexturedScene(dir);
    const TFixedSceneSettings settings;
    MessageRecorder messages;
    const int cursorCount = CursorDisplayCount();
    int contextsMade = 0;
    int contextsGone = 0;
    long peakAfterFirst = 0;
    long peakWhenWarm = 0;
    int threadsAfterFirst = 0;

    for (int opening = 1; opening <= Openings; ++opening) {
        // The driver keeps threads of its own from the first context on.
        if (opening == 2) threadsAfterFirst = ThreadCount();
        TfrmScena form(nullptr, settings);
        // A few frames of walking, then Esc or the close command, in turns.
        WhenExposed(form, [&form, opening] {
            form.FormKeyDown(VK_NUMPAD5);
            form.FormMouseMove(form.x() + 300, form.y() + 190);
            for (int frame = 0; frame < 3; ++frame) form.FormPaint();
            form.FormKeyUp(VK_NUMPAD5);
            if (opening % 2) {
                QTest::keyClick(&form, Qt::Key_Escape);
            } else {
                form.close();
            }
        });
        QTimer::singleShot(60000, &form, [&form] {
            if (!form.isVisible()) return;
            ADD_FAILURE() << "the walk was still open";  // a failing run must not hang
            form.close();
        });
        form.OpenScene(path);
        ASSERT_FALSE(form.isVisible()) << "opening " << opening;
        ASSERT_EQ(CursorDisplayCount(), cursorCount) << "opening " << opening;
        ASSERT_EQ(Scene.Materials.size(), 3u);
        ASSERT_EQ(Scene.Walls.size(), 12u);
        ASSERT_NE(form.GLContext(), nullptr);
        ++contextsMade;
        QObject::connect(form.GLContext(), &QObject::destroyed,
                         [&contextsGone] { ++contextsGone; });
        if (opening == 1) peakAfterFirst = PeakRssKb();
        if (opening == WarmOpenings) peakWhenWarm = PeakRssKb();
    }
    const long peakAfterAll = PeakRssKb();
    EXPECT_EQ(ThreadCount(), threadsAfterFirst) << "no opening leaves a thread running";

    EXPECT_TRUE(messages.calls.empty());
    EXPECT_EQ(contextsGone, contextsMade) << "every window's rendering context is deleted";
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
    EXPECT_EQ(CursorDisplayCount(), cursorCount);
    std::printf("peak RSS after 1 opening: %ld kB, after %d: %ld kB, after %d: %ld kB\n",
                peakAfterFirst, WarmOpenings, peakWhenWarm, Openings, peakAfterAll);
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine: no memory bound here";
#endif
    EXPECT_LT(peakAfterAll - peakAfterFirst, AllowedGrowthKb);
    EXPECT_LT(peakAfterAll - peakWhenWarm, AllowedGrowthWhenWarmKb);
}
