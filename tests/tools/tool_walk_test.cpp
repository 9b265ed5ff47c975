// tarvik-scene walk: the jump from a floor, frame by frame, and the mouse look with recentring.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <utility>

#include "ToolRun.h"
#include "window/UserSettings.h"

namespace {

struct Frame {
    long number = 0;
    double posX, posY, posZ, uhelX, uhelY, vSpeed, fallStep, eyeHeight;
};

std::vector<Frame> Walk(const std::string& startY, const std::string& commands,
                        std::vector<std::string> options = {}) {
    ScopedTempDir dir;
    dir.Write("a.bmp", WhiteBmp());
    const std::string scene = "[Globals]\nTexturyDir=" + dir.folder() + "\nStart=0 " + startY +
                              " 0\n[mA]\nID=1\nSoubor=a.bmp\n"
                              "[Objekty]\no1=1 -5 0 -5 5 0 -5 5 0 5 -5 0 5\n";
    std::vector<std::string> words{"walk", dir.Write("s.tvk", scene)};
    words.insert(words.end(), options.begin(), options.end());
    const ToolResult result = RunTool(dir, words, commands);
    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<Frame> frames;
    for (const std::string& line : Lines(result.out)) {
        Frame f;
        std::istringstream in(line);
        in >> f.number >> f.posX >> f.posY >> f.posZ >> f.uhelX >> f.uhelY >> f.vSpeed >>
            f.fallStep >> f.eyeHeight;
        EXPECT_TRUE(in && in.eof()) << line;
        frames.push_back(f);
    }
    return frames;
}

// Standing 0.1004 above a floor at 0, JumpSpeed 0.01: the feet rise by 0.1, 0.095, ... 0.005
// (1.05 in 20 frames); one frame stands at the top; then he falls by 0.0005, 0.005, 0.010.
TEST(Walk, JumpFromTheFloor) {
    const auto frames = Walk("0.1004", "frames 2\ndown 110\nup 110\nframes 24\n");
    ASSERT_EQ(frames.size(), 26u);
    EXPECT_EQ(frames[1].posY, -0.1004);  // the floor took back the resting push
    EXPECT_EQ(frames[1].vSpeed, 0);
    EXPECT_EQ(frames[1].fallStep, 0.0005);

    const auto rise = [&](int i) { return frames[i - 1].posY - frames[i].posY; };
    for (int i = 2; i < 22; ++i) EXPECT_NEAR(rise(i), 0.1 - 0.005 * (i - 2), 1e-12) << i;
    EXPECT_NEAR(frames[1].posY - frames[21].posY, 1.05, 1e-12);

    EXPECT_EQ(rise(22), 0);  // the top: counted as standing
    EXPECT_EQ(frames[22].vSpeed, 0);
    EXPECT_EQ(frames[22].fallStep, 0.0005);
    EXPECT_NEAR(-rise(23), 0.0005, 1e-12);
    EXPECT_NEAR(-rise(24), 0.005, 1e-12);
    EXPECT_NEAR(-rise(25), 0.010, 1e-12);
    for (const Frame& f : frames) EXPECT_EQ(f.eyeHeight, 0.9);
}

// Sensitivity 4 turns 0.2 degrees per pixel. A move out of the keep box (centre 320, 200, 100
// pixels either way) puts the cursor back at the window's centre, and the next move turns from
// there.
TEST(Walk, MouseTurnsAndRecentres) {
    const auto frames = Walk("0.15",
                             "mouse 320 200\nmouse 330 200\nframes 1\n"
                             "mouse 600 400\nmouse 590 400\nframes 1\n",
                             {"--mouse", "4", "2", "0", "1", "--size", "640x480"});
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_DOUBLE_EQ(frames[0].uhelY, 2);
    EXPECT_DOUBLE_EQ(frames[1].uhelY, 2 + 54 + 54);  // 270 px, then 270 from the centre
    EXPECT_DOUBLE_EQ(frames[1].uhelX, -20 - 16);     // 200 px, then 160, inverted
}

TEST(Walk, UnknownCommandIsAUsageError) {
    ScopedTempDir dir;
    const ToolResult result =
        RunTool(dir, {"walk", dir.Write("s.tvk", "[Globals]\n")}, "frames 1\nleap 3\n");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(Lines(result.out).size(), 1u);
    EXPECT_NE(result.err.find("line 2: unknown command \"leap\""), std::string::npos);
}

// --keyspeed and --mouse take what the settings dialog can hold: the settings table's ranges,
// edges included; one past an edge is a usage error that names the range.
TEST(Walk, SettingOptionsTakeTheTableRanges) {
    const auto range = [](TSettingMember member) {
        const TSettingKey& row = SettingKeyOf(member);
        return std::pair{row.minimum, row.maximum};
    };
    const std::pair<int, int> mouseRanges[] = {
        range(&TUserSettings::mouseSensitivityX), range(&TUserSettings::mouseSensitivityY),
        range(&TUserSettings::invertMouseX), range(&TUserSettings::invertMouseY)};
    struct Case {
        std::vector<std::string> options;
        std::optional<std::pair<int, int>> badRange;  // none when the options are taken
    };
    std::vector<Case> cases;
    const auto [speedMin, speedMax] = range(&TUserSettings::keyboardSpeed);
    for (const int speed : {speedMin, speedMax})
        cases.push_back({{"--keyspeed", std::to_string(speed)}, std::nullopt});
    for (const int speed : {speedMin - 1, speedMax + 1})
        cases.push_back({{"--keyspeed", std::to_string(speed)}, std::pair{speedMin, speedMax}});
    // One value of the four at or past an edge, the others at their minimum.
    const auto mouse = [&](std::size_t at, int value) {
        std::vector<std::string> options{"--mouse"};
        for (std::size_t i = 0; i < 4; ++i)
            options.push_back(std::to_string(i == at ? value : mouseRanges[i].first));
        return options;
    };
    for (std::size_t at = 0; at < 4; ++at) {
        const auto [min, max] = mouseRanges[at];
        cases.push_back({mouse(at, max), std::nullopt});
        cases.push_back({mouse(at, at % 2 ? min - 1 : max + 1), std::pair{min, max}});
    }

    ScopedTempDir dir;
    const std::string scene = dir.Write("s.tvk", "[Globals]\n");
    for (const Case& c : cases) {
        std::vector<std::string> words{"walk", scene};
        words.insert(words.end(), c.options.begin(), c.options.end());
        SCOPED_TRACE(testing::PrintToString(c.options));
        const ToolResult result = RunTool(dir, words, "frames 1\n");
        EXPECT_EQ(result.status, c.badRange ? 2 : 0) << result.err;
        if (c.badRange) {
            const std::string range = "is not a whole number from " +
                                      std::to_string(c.badRange->first) + " to " +
                                      std::to_string(c.badRange->second);
            EXPECT_NE(result.err.find(range), std::string::npos) << result.err;
        }
    }
}

}  // namespace
