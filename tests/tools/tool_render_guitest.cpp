// tarvik-scene render: a white wall ahead gives a white centre pixel; turned away, black.
#include <gtest/gtest.h>

#include <QImage>

#include "ToolRun.h"

namespace {

QImage Render(const ScopedTempDir& dir, std::vector<std::string> options) {
    dir.Write("w.bmp", WhiteBmp());
    const std::string scene = "[Globals]\nTexturyDir=" + dir.folder() +
                              "\n[mW]\nID=1\nSoubor=w.bmp\n"
                              "[Objekty]\no1=1 -5 -5 -3 5 -5 -3 5 5 -3 -5 5 -3\n";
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

}  // namespace
