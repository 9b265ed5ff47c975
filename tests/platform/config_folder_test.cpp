// The user's configuration folder for Tarvik, by the base directory rules, and making it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "platform/Paths.h"
#include "support/SystemFixtures.h"
#include "support/TestSupport.h"

namespace {

// Checks where the user's settings folder lies and how it is made. The first test sets HOME and
// XDG_CONFIG_HOME through scoped objects and asks while both are in force; the second makes a
// nested folder inside a temporary one.
TEST(UserConfigFolder, FollowsXdgConfigHomeOrFallsBackToDotConfig) {
    const struct {
        std::optional<std::string> xdg;
        const char* expected;
    } cases[] = {
        {"/srv/cfg", "/srv/cfg/tarvik/"},
        {"/srv/cfg/", "/srv/cfg/tarvik/"},
        {std::nullopt, "/home/jana/.config/tarvik/"},
        {"", "/home/jana/.config/tarvik/"},
        {"relative/cfg", "/home/jana/.config/tarvik/"},  // ignored, as the rules say
    };
    const ScopedEnv home("HOME", "/home/jana");
    for (const auto& c : cases) {
        const ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(UserConfigFolder(), c.expected) << c.xdg.value_or("(unset)");
    }
}

TEST(MakeUserFolder, MakesTheMissingFoldersForTheUserOnly) {
    ScopedTempDir dir;
    const std::string folder = dir.folder() + "home/.config/tarvik/";
    ASSERT_TRUE(MakeUserFolder(folder));
    for (const char* made : {"home", "home/.config", "home/.config/tarvik"}) {
        struct stat info {};
        ASSERT_EQ(::stat((dir.path() / made).c_str(), &info), 0) << made;
        // The mask drops the file type bits, so 0700 demands that group and others get nothing on
        // the parents too, not just on the last folder.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
    }
    EXPECT_TRUE(MakeUserFolder(folder)) << "an existing folder is fine";

    // A plain file stands where a parent folder is needed, so the call must return false.
    dir.Write("file", "");
    EXPECT_FALSE(MakeUserFolder(dir.folder() + "file/tarvik/"));
}

}  // namespace
