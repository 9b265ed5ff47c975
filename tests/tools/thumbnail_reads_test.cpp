// What the thumbnailer reads: the file URIs it takes as local files, and the texture files it
// opens, checks and reads through one descriptor, by either way of resolving a path beneath its
// folders. No display, no GL.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "library/FileUri.h"
#include "library/GuardedTextures.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

TEST(FileUri, LocalFilesByRfc8089) {
    struct Case {
        std::string word;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {"/a/b.tvk", "/a/b.tvk"},
        {"b c.tvk", "b c.tvk"},
        {"file:///a/b%20c%23.tvk", "/a/b c#.tvk"},
        {"file://localhost/a/b.tvk", "/a/b.tvk"},
        {"file://LocalHost/a/b.tvk", "/a/b.tvk"},
        {"FILE:///a/b.tvk", "/a/b.tvk"},
        {"File:/a/b.tvk", "/a/b.tvk"},
        {"file:///a/%c3%a9.tvk", "/a/\xc3\xa9.tvk"},
        {"file://tmp/x.tvk", std::nullopt},
        {"file://host/a/b.tvk", std::nullopt},
        {"file://host", std::nullopt},
        {"file:a/b.tvk", std::nullopt},
        {"file:///a/b%00.tvk", std::nullopt},
        {"file:///a/b%2.tvk", std::nullopt},
        {"file:///a/b%zz.tvk", std::nullopt},
        {"file:///a/b.tvk?x", std::nullopt},
        {"file:///a/b.tvk#x", std::nullopt},
    };
    for (const Case& test : cases) EXPECT_EQ(LocalPathOf(test.word), test.path) << test.word;
}

class GuardedReads : public ::testing::TestWithParam<BeneathResolution> {
  protected:
    GuardedTextures Guard(const std::string& scene) {
        ReadableFolders folders(scene, dir.folder() + "program/");
        folders.Resolve(GetParam());
        return GuardedTextures(std::move(folders));
    }
    ScopedTempDir dir;
};

// The bytes of files inside, through links that stay inside; nothing of files outside, through
// whatever link, nor of what is no regular file.
TEST_P(GuardedReads, ReadsOnlyRegularFilesReallyInside) {
    dir.Write("outside/x.bmp", "outside");
    dir.Write("scene/t/x.bmp", "inside");
    dir.Write("program/textury/y.bmp", "program");
    fs::create_directories(dir.path() / "scene" / "folder.bmp");
    fs::create_symlink("t/x.bmp", dir.path() / "scene" / "near.bmp");
    fs::create_symlink(dir.folder() + "outside/x.bmp", dir.path() / "scene" / "far.bmp");
    fs::create_symlink("../outside", dir.path() / "scene" / "away");
    ASSERT_EQ(mkfifo((dir.folder() + "scene/fifo.bmp").c_str(), 0600), 0);
    const std::string scene = dir.Write("scene/s.tvk", "");
    GuardedTextures guard = Guard(scene);
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {dir.folder() + "scene/t/x.bmp", "inside"},
        {dir.folder() + "scene/t/../t/x.bmp", "inside"},
        {dir.folder() + "scene/near.bmp", "inside"},
        {dir.folder() + "program/textury/y.bmp", "program"},
        {dir.folder() + "outside/x.bmp", std::nullopt},
        {dir.folder() + "scene/../outside/x.bmp", std::nullopt},
        {dir.folder() + "scene/far.bmp", std::nullopt},
        {dir.folder() + "scene/away/x.bmp", std::nullopt},
        {dir.folder() + "scene/missing.bmp", std::nullopt},
        {dir.folder() + "scene/folder.bmp", std::nullopt},
        {dir.folder() + "scene/fifo.bmp", std::nullopt},
    };
    for (const auto& [path, expected] : cases) {
        std::vector<uint8_t> bytes;
        const bool read = guard.Read(path, bytes);
        EXPECT_EQ(read ? std::optional(std::string(bytes.begin(), bytes.end())) : std::nullopt,
                  expected)
            << path;
    }
}

// A link to a file outside swapped with a file inside, over and over, while the guard reads
// the name: every read gives the inside file's bytes or nothing, never the outside file's.
TEST_P(GuardedReads, ASwappedLinkNeverLeadsOutside) {
    dir.Write("outside/x.bmp", "outside");
    const std::string inside = dir.Write("scene/x.bmp", "inside");
    const std::string link = dir.folder() + "scene/swap.bmp";
    fs::create_symlink(dir.folder() + "outside/x.bmp", link);
    GuardedTextures guard = Guard(dir.Write("scene/s.tvk", ""));
    std::atomic<bool> stop = false;
    std::thread swapper([&] {
        while (!stop) renameat2(AT_FDCWD, inside.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
    });
    int insideReads = 0, outsideReads = 0;
    for (int i = 0; i < 10000; ++i) {
        for (const std::string& path : {inside, link}) {
            std::vector<uint8_t> bytes;
            if (!guard.Read(path, bytes)) continue;
            const std::string text(bytes.begin(), bytes.end());
            ++(text == "inside" ? insideReads : outsideReads);
        }
    }
    stop = true;
    swapper.join();
    EXPECT_EQ(outsideReads, 0);
    EXPECT_GT(insideReads, 0);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, GuardedReads,
                         ::testing::Values(BeneathResolution::Kernel,
                                           BeneathResolution::CheckAfterOpen),
                         [](const auto& info) {
                             return info.param == BeneathResolution::Kernel ? "Kernel"
                                                                            : "CheckAfterOpen";
                         });

}  // namespace
