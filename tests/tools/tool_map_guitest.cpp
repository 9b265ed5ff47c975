// tarvik-scene map: a scene of known geometry drawn from above, read back pixel by pixel.
#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>

#include "ToolRun.h"

namespace {

// Two floors of one material (a texture of red and blue halves: mean (100, 0, 100)), the low
// one left of x 0 and the high one right of it; a blue wall across z -5; a green passable
// wall along x 5; a wall at z 5 whose material 9 does not exist; the start on the low floor
// looking towards +x.
std::string KnownScene(const ScopedTempDir& dir) {
    dir.Write("floor.bmp", BmpFile(2, 2, {0xC80000, 0x0000C8, 0xC80000, 0x0000C8}));
    dir.Write("blue.bmp", BmpFile(1, 1, {0x0000FF}));
    dir.Write("green.bmp", BmpFile(1, 1, {0x00FF00}));
    return dir.Write("known.tvk",
                     "[Globals]\nStart=-2 0.15 0\nNatoceni=0 90\nTexturyDir=" + dir.folder() +
                         "\n[mFloor]\nID=1\nSoubor=floor.bmp\n"
                         "[mBlue]\nID=2\nSoubor=blue.bmp\n"
                         "[mGreen]\nID=3\nSoubor=green.bmp\nPruchozi=1\n"
                         "[Objekty]\n"
                         "oLow=1 -4 0 -3  0 0 -3  0 0 3  -4 0 3\n"
                         "oHigh=1 0 2 -3  4 2 -3  4 2 3  0 2 3\n"
                         "oBlue=2 -3 0 -5  3 0 -5  3 2 -5  -3 2 -5\n"
                         "oGreen=3 5 0 -3  5 0 3  5 2 3  5 2 -3\n"
                         "oLost=9 -3 0 5  3 0 5  3 2 5  -3 2 5\n");
}

struct MapPicture {
    QImage image;
    double scale = 0;  // pixels per scene unit
    QPointF origin;    // the page pixel of scene x 0, z 0

    QPoint At(double x, double z) const {
        return {int(std::floor(origin.x() + x * scale)), int(std::floor(origin.y() + z * scale))};
    }
    // True when a pixel within two of the point has the colour, give or take a few levels.
    bool Near(double x, double z, QColor colour) const {
        const QPoint centre = At(x, z);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QColor seen = image.pixelColor(centre + QPoint(dx, dy));
                if (std::abs(seen.red() - colour.red()) <= 4 &&
                    std::abs(seen.green() - colour.green()) <= 4 &&
                    std::abs(seen.blue() - colour.blue()) <= 4)
                    return true;
            }
        return false;
    }
};

ToolResult RunMap(const ScopedTempDir& dir, const std::string& out,
                  std::vector<std::string> options = {}) {
    std::vector<std::string> words{"map", KnownScene(dir), dir.folder() + out};
    words.insert(words.end(), options.begin(), options.end());
    return RunTool(dir, words);
}

MapPicture Map(const ScopedTempDir& dir, std::vector<std::string> options = {}) {
    const ToolResult result = RunMap(dir, "plan.png", options);
    EXPECT_EQ(result.status, 0) << result.err;
    // "...: WxH px, S px per scene unit, x 0 z 0 at (X, Y)"
    const QRegularExpression line(
        R"(([\d.]+) px per scene unit, x 0 z 0 at \(([-\d.]+), ([-\d.]+)\))");
    const auto match = line.match(QString::fromStdString(result.out));
    EXPECT_TRUE(match.hasMatch()) << result.out;
    return {QImage(QString::fromStdString(dir.folder() + "plan.png")), match.captured(1).toDouble(),
            QPointF(match.captured(2).toDouble(), match.captured(3).toDouble())};
}

int Lightness(QColor colour) {
    return colour.red() + colour.green() + colour.blue();
}

TEST(Map, FloorsAndWallsWhereTheSceneHasThem) {
    ScopedTempDir dir;
    const MapPicture map = Map(dir, {"--size", "900x500"});
    ASSERT_EQ(map.image.size(), QSize(900, 500));
    EXPECT_FALSE(map.image.hasAlphaChannel());

    EXPECT_TRUE(map.Near(-2, 1.5, QColor(100, 0, 100))) << "the low floor in its mean colour";
    const QColor high = map.image.pixelColor(map.At(2, 1.5));
    EXPECT_GT(Lightness(high), Lightness(QColor(100, 0, 100)) + 60) << "the high floor lighter";
    EXPECT_GT(high.red(), high.green()) << "and still of its material's hue";

    EXPECT_TRUE(map.Near(0, -5, Qt::blue)) << "the wall across z -5";
    EXPECT_FALSE(map.Near(0, -5.5, Qt::blue)) << "-z is up: the wall is a line, not a band";
    EXPECT_TRUE(map.Near(0, 5, Qt::red)) << "the wall of no material";
}

TEST(Map, PassableWallIsDashed) {
    ScopedTempDir dir;
    const MapPicture map = Map(dir, {"--size", "900x500"});
    int green = 0, gaps = 0;
    for (double z = -2.5; z <= 2.5; z += 0.05) {
        const QColor seen = map.image.pixelColor(map.At(5, z));
        (seen.green() > 200 && seen.red() < 60 ? green : gaps) += 1;
    }
    EXPECT_GT(green, 20);
    EXPECT_GT(gaps, 10);
}

TEST(Map, StartArrowPointsAlongTheYaw) {
    ScopedTempDir dir;
    const MapPicture map = Map(dir, {"--size", "900x500"});
    const QColor magenta(255, 0, 255);
    const double step = 18 / map.scale;  // 18 pixels from the start dot, in scene units
    EXPECT_TRUE(map.Near(-2, 0, magenta)) << "the dot";
    EXPECT_TRUE(map.Near(-2 + step, 0, magenta)) << "yaw 90 points to +x";
    EXPECT_FALSE(map.Near(-2, -step, magenta));
    EXPECT_FALSE(map.Near(-2 - step, 0, magenta));
}

TEST(Map, DefaultSizeIsLongestSide1024) {
    ScopedTempDir dir;
    const MapPicture map = Map(dir);
    EXPECT_EQ(std::max(map.image.width(), map.image.height()), 1024);
}

TEST(Map, SvgIsAWellFormedPictureOfTheSamePlan) {
    ScopedTempDir dir;
    const ToolResult result = RunMap(dir, "plan.svg", {"--size", "900x500"});
    ASSERT_EQ(result.status, 0) << result.err;
    QFile file(QString::fromStdString(dir.folder() + "plan.svg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader svg(&file);
    QString root, viewBox;
    bool legendNamesMaterial = false;
    while (!svg.atEnd()) {
        if (svg.readNext() == QXmlStreamReader::StartElement && root.isEmpty()) {
            root = svg.name().toString();
            viewBox = svg.attributes().value("viewBox").toString();
        }
        if (svg.isCharacters() && svg.text().contains(QStringLiteral("[mGreen]")))
            legendNamesMaterial = true;
    }
    EXPECT_FALSE(svg.hasError()) << svg.errorString().toStdString();
    EXPECT_EQ(root, "svg");
    EXPECT_EQ(viewBox, "0 0 900 500");
    EXPECT_TRUE(legendNamesMaterial);
}

TEST(Map, SizeTooSmallForThePlanIsAUsageError) {
    ScopedTempDir dir;
    const ToolResult result = RunMap(dir, "plan.png", {"--size", "300x200"});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("--size"), std::string::npos) << result.err;
}

// With --findings, check's findings are marked where they lie: here the wall whose material
// does not exist, at its middle; and listed under the legend, with the same numbered mark.
TEST(Map, FindingsAreMarkedWhereTheyLie) {
    ScopedTempDir dir;
    const QColor marker(230, 90, 0);
    const MapPicture plain = Map(dir);
    EXPECT_FALSE(plain.Near(0, 5, marker));
    const MapPicture marked = Map(dir, {"--findings"});
    EXPECT_TRUE(marked.Near(0, 5, marker));
    EXPECT_FALSE(marked.Near(-2, 0, marker)) << "the start has no finding";
    const auto markersRightOf = [&](const QImage& image, int left) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = left; x < image.width(); ++x) count += image.pixelColor(x, y) == marker;
        return count;
    };
    const int legendLeft = marked.At(5, 0).x() + 60;  // past the plan, its border and labels
    EXPECT_EQ(markersRightOf(plain.image, legendLeft), 0);
    EXPECT_GT(markersRightOf(marked.image, legendLeft), 20);
}

}  // namespace
