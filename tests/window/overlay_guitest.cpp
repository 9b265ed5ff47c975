// The position overlay: its lines, and its place and size on the frame at device pixel ratios
// 1 and 2 (a scaled display, QT_SCALE_FACTOR=2), drawn into a real GL frame and read back.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QRect>
#include <vector>

#include "platform/Numbers.h"
#include "support/GLTestWindow.h"
#include "window/Overlay.h"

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
        std::vector<uint8_t> rgba(Size * Size * 4);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, Size, Size, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        QRect box;
        for (int row = 0; row < Size; ++row)
            for (int x = 0; x < Size; ++x) {
                const uint8_t* p = &rgba[(row * Size + x) * 4];
                if (p[0] || p[1] || p[2]) box |= QRect(x, Size - 1 - row, 1, 1);
            }
        return box;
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

}  // namespace
