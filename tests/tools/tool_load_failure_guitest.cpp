// A scene that fails to load: every subcommand that loads one names the failing value as check
// does ("FILE:LINE: error: [section] key: load fails: ...") and exits with 1.
#include <gtest/gtest.h>

#include "ToolRun.h"

namespace {

TEST(LoadFailure, EverySubcommandNamesTheValueAsCheckDoes) {
    ScopedTempDir dir;
    const std::string scene =
        dir.Write("bad.tvk", "[Globals]\nStart=0 0.15 0\n[Objekty]\no1=1 0 0 x\n");
    const std::string line =
        scene + ":4: error: [Objekty] o1: load fails: 'x' is not a valid floating point value";
    const std::string png = dir.folder() + "out.png";
    const std::vector<std::vector<std::string>> commands{
        {"check", scene},
        {"dump", scene},
        {"walk", scene},
        {"map", scene, png},
        {"render", scene, png},
        {"bench", scene, "--frames", "1"},
        {"thumbnail", scene, png, "64"},
        {"export", scene, dir.folder() + "out.glb"},
    };
    for (const auto& words : commands) {
        SCOPED_TRACE(words.front());
        const ToolResult result = RunTool(dir, words);
        EXPECT_EQ(result.status, 1) << result.err;
        const std::string printed = words.front() == "check" ? result.out : result.err;
        EXPECT_NE(printed.find(line + "\n"), std::string::npos) << printed;
    }
}

}  // namespace
