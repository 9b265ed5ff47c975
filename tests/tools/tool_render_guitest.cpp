// tarvik-scene render: a white wall ahead gives a white centre pixel; turned away, black; a
// half-transparent wall over nothing keeps the colour the window shows.
#include <gtest/gtest.h>

#include <QImage>

#include "ToolRun.h"
#include "textures/TextureFixtures.h"

namespace {

// A wall across the view at z -3, of a material with the given lines.
QImage Render(const ScopedTempDir& dir, std::vector<std::string> options,
              const std::string& material = "Soubor=w.bmp\n") {
    dir.Write("w.bmp", WhiteBmp());
    const std::string scene = "[Globals]\nTexturyDir=" + dir.folder() + "\n[mW]\nID=1\n" +
                              material + "[Objekty]\no1=1 -5 -5 -3 5 -5 -3 5 5 -3 -5 5 -3\n";
    const std::string png = dir.folder() + "out.png";
    std::vector<std::string> words{"render", dir.Write("s.tvk", scene), png, "--size", "64x48"};
    words.insert(words.end(), options.begin(), options.end());
    const ToolResult result = RunTool(dir, words);
    EXPECT_EQ(result.status, 0) << result.err;
    return QImage(QString::fromStdString(png));
}

TEST(Render, WhiteWallAhead) {
    ScopedTempDir dir;
    const QImage image = Render(dir, {});
    ASSERT_EQ(image.size(), QSize(64, 48));
    EXPECT_EQ(image.pixel(32, 24) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(Render, FeetAndAnglesPlaceTheCamera) {
    ScopedTempDir dir;
    const QImage behind = Render(dir, {"--angles", "0", "180"});
    EXPECT_EQ(behind.pixel(32, 24) & 0xFFFFFF, 0u);
    const QImage beyond = Render(dir, {"--feet", "0", "0", "-4"});
    EXPECT_EQ(beyond.pixel(32, 24) & 0xFFFFFF, 0u);
}

// Blended as (source alpha, one) over the cleared black frame, blue of alpha 128 gives blue
// 128 and leaves alpha 64 in the frame: the picture holds the colour, not colour / alpha.
TEST(Render, TransparentWallOverNothingKeepsTheWindowsColour) {
    ScopedTempDir dir;
    dir.Write("blue.tga", WriteTga({.width = 2, .height = 2, .depth = 32}, [](int, int) {
                  return Rgba{0, 0, 255, 128};
              }));
    const QImage image = Render(dir, {}, "Soubor=blue.tga\nPruhledny=1\n");
    const QColor centre = image.pixelColor(32, 24);
    EXPECT_EQ(centre.red(), 0);
    EXPECT_EQ(centre.green(), 0);
    EXPECT_NEAR(centre.blue(), 128, 1);
    EXPECT_FALSE(image.hasAlphaChannel());
}

}  // namespace
