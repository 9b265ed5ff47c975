// The position overlay: its lines, and its place and size on the frame at device pixel ratios
// 1 and 2 (a scaled display, QT_SCALE_FACTOR=2): drawn into a real GL frame and read back, and
// in the scene window of a process started with the scale factor.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QTest>
#include <vector>

#include "platform/Numbers.h"
#include "support/GLTestWindow.h"
#include "support/TestSupport.h"
#include "window/Overlay.h"
#include "window/fScene.h"

namespace {

TEST(OverlayLines, ShowAnglesAndTheStoredNegatedPosition) {
    SetDecimalSeparator('.');
    TWalker walker;
    walker.UhelX = -70;
    walker.UhelY = 725;
    walker.PosX = -2;  // the walker stands at world x = 2
    walker.PosY = 0.1;
    walker.PosZ = -5;
    const std::array<std::string, 5> expected{"UhelX: -70", "UhelY: 725", "X: -2", "Y: 0.1",
                                              "Z: -5"};
    EXPECT_EQ(OverlayLines(walker), expected);
}

// The box of the pixels that are not black in the top-left corner of an image, the corner
// being `side` pixels square.
QRect LitBox(const QImage& image, int side) {
    QRect box;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0) box |= QRect(x, y, 1, 1);
    return box;
}

class OverlayOnFrame : public testing::Test {
  protected:
    static constexpr int Size = 256;

    void SetUp() override { ASSERT_TRUE(gl_.Open(40, 40, Size)); }

    // Draws the lines over a black frame and returns the box of the pixels that are not black,
    // in client pixels from the top-left corner.
    QRect Drawn(const std::vector<std::string>& lines, qreal ratio) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        TOverlay overlay;
        overlay.Draw(lines, ratio, {Size, Size});
        glFinish();
        QImage frame(Size, Size, QImage::Format_RGBA8888);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, Size, Size, GL_RGBA, GL_UNSIGNED_BYTE, frame.bits());
        return LitBox(frame.mirrored(), Size);
    }

    GLTestWindow gl_;
};

TEST_F(OverlayOnFrame, TextSizeAndOffsetsScaleWithTheDevicePixelRatio) {
    TWalker walker;
    walker.UhelY = 725;
    const auto five = OverlayLines(walker);
    const std::vector<std::string> lines(five.begin(), five.end());
    const QRect one = Drawn(lines, 1);
    const QRect two = Drawn(lines, 2);
    ASSERT_FALSE(one.isEmpty());
    EXPECT_EQ(one.topLeft(), QPoint(10, 10));
    EXPECT_EQ(two.topLeft(), QPoint(20, 20));
    EXPECT_NEAR(two.width(), 2 * one.width(), 1);
    EXPECT_NEAR(two.height(), 2 * one.height(), 1);
    EXPECT_GT(one.height(), 4 * 12) << "five lines, 12 pixels apart";
}

// Started by the next test in a process of its own with QT_SCALE_FACTOR=2: the scene window
// on a scaled display draws the overlay at its device pixel ratio.
TEST(OverlayOnAScaledDisplay, DISABLED_InTheSceneWindow) {
    ScopedTempDir dir;
    const std::string path = dir.Write("empty.tvk", "[Globals]\nStart=2 0 0\n");
    const TFixedSceneSettings settings;
    TfrmScena form(nullptr, settings);
    form.PrepareScene(path);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_EQ(form.devicePixelRatio(), 2);
    form.FormPaint();
    const QImage shot = form.screen()->grabWindow(form.winId()).toImage();
    ASSERT_EQ(shot.width(), 2 * form.width()) << "the screenshot is in device pixels";
    const QRect box = LitBox(shot, 300);
    EXPECT_EQ(box.topLeft(), QPoint(20, 20));
    EXPECT_GT(box.height(), 2 * 4 * 12) << "five lines, 24 device pixels apart";
}

TEST(OverlayOnAScaledDisplay, ScalesWithTheWindow) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=OverlayOnAScaledDisplay.DISABLED_*"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForFinished(120000)) << "the child process did not end";
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

}  // namespace
