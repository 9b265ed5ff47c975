// tarvik-scene thumbnail and its thumbnailer file: run exactly as a file manager runs it (the
// Exec line with %i, %o and %s put in, under env -i: no display, no HOME), it draws the demo
// scene, gives a failing scene no file, and reads textures only from the scene's folder tree
// and the program's own data. Also the child process that bounds it in time and memory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <QSet>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <thread>

#include "ToolRun.h"
#include "library/BoundedJob.h"

namespace {

namespace fs = std::filesystem;

const std::string SourceDir = TARVIK_TEST_SOURCE_DIR "/..";

// The keys of the thumbnailer file's one group.
std::map<std::string, std::string> ThumbnailerKeys(std::string& group) {
    std::map<std::string, std::string> keys;
    for (const std::string& line :
         Lines(ReadWholeFile(SourceDir + "/packaging/tarvik.thumbnailer"))) {
        if (line.starts_with("[")) group = line;
        const auto equals = line.find('=');
        if (equals != std::string::npos) keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return keys;
}

// The Exec line run as a file manager runs it: words split at blanks, the field codes put in,
// the program found where the package puts it on the PATH (here: the build), no environment.
ToolResult RunExec(const ScopedTempDir& dir, const std::string& input, const std::string& output,
                   int size) {
    std::string group;
    std::vector<std::string> words{"-i"};
    std::istringstream exec(ThumbnailerKeys(group).at("Exec"));
    for (std::string word; exec >> word;) {
        if (word == "%i") word = input;
        if (word == "%o") word = output;
        if (word == "%s") word = std::to_string(size);
        words.push_back(word == "tarvik-scene" ? TARVIK_BINARY_DIR "/tarvik-scene" : word);
    }
    return RunProgram(dir, "/usr/bin/env", words);
}

std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

int DistinctColours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    return int(colours.size());
}

TEST(Thumbnailer, FileNamesTheToolItsCommandAndTheSceneType) {
    std::string group;
    const auto keys = ThumbnailerKeys(group);
    EXPECT_EQ(group, "[Thumbnailer Entry]");
    EXPECT_EQ(keys.at("TryExec"), "tarvik-scene");
    EXPECT_EQ(keys.at("Exec"), "tarvik-scene thumbnail %i %o %s");
    std::smatch type;
    const std::string mime = ReadWholeFile(SourceDir + "/packaging/tarvik-scene.xml");
    ASSERT_TRUE(std::regex_search(mime, type, std::regex("mime-type type=\"([^\"]+)\"")));
    EXPECT_EQ(keys.at("MimeType"), type[1].str() + ";");
}

// The demo scene, by path and by a file:// URI of a folder whose name needs escaping; its
// textures come through "%e%", the program's folder.
TEST(Thumbnailer, DrawsTheDemoSceneByPathAndByUri) {
    ScopedTempDir dir;
    const std::string scene =
        dir.Write("my scenes/demo #1.tvk", ReadWholeFile(TARVIK_BINARY_DIR "/scene.tvk"));
    const std::string uri = QUrl::fromLocalFile(QString::fromStdString(scene))
                                .toString(QUrl::FullyEncoded)
                                .toStdString();
    ASSERT_NE(uri.find("%20"), std::string::npos);
    for (const std::string& input : {scene, uri}) {
        SCOPED_TRACE(input);
        fs::create_directories(dir.path() / "out");
        const std::string png = (dir.path() / "out" / "thumb.png").string();
        const ToolResult result = RunExec(dir, input, png, 256);
        EXPECT_EQ(result.status, 0) << result.err;
        const QImage image(QString::fromStdString(png));
        EXPECT_EQ(image.size(), QSize(256, 192));
        EXPECT_GT(DistinctColours(image), 100);  // the textured scene, not an empty frame
        EXPECT_EQ(FilesIn(dir.path() / "out"), std::vector<std::string>{"thumb.png"});
        fs::remove_all(dir.path() / "out");
    }
}

// In a sandbox as file managers build one with bubblewrap: no network, only /usr (read-only),
// the program and the scene file to be seen, a private /tmp, the output folder the one place
// to write. The demo scene's textures come through "%e%".
TEST(Thumbnailer, DrawsInAFileManagersSandbox) {
    ScopedTempDir dir;
    // A chroot (tools/fresh-check.sh's roots) may not let bubblewrap make its namespaces.
    if (RunProgram(dir, "/usr/bin/bwrap", {"--ro-bind", "/", "/", "--unshare-all", "true"}).status)
        GTEST_SKIP() << "bubblewrap cannot make a sandbox here";
    const std::string scene = dir.Write("demo.tvk", ReadWholeFile(TARVIK_BINARY_DIR "/scene.tvk"));
    fs::create_directories(dir.path() / "out");
    const std::string program = TARVIK_BINARY_DIR;
    const ToolResult result = RunProgram(dir, "/usr/bin/env",
                                         {"-i",
                                          "/usr/bin/bwrap",
                                          "--ro-bind",
                                          "/usr",
                                          "/usr",
                                          "--symlink",
                                          "usr/lib",
                                          "/lib",
                                          "--symlink",
                                          "usr/lib64",
                                          "/lib64",
                                          "--symlink",
                                          "usr/bin",
                                          "/bin",
                                          "--ro-bind",
                                          "/etc/ld.so.cache",
                                          "/etc/ld.so.cache",
                                          "--proc",
                                          "/proc",
                                          "--dev",
                                          "/dev",
                                          "--tmpfs",
                                          "/tmp",
                                          "--ro-bind",
                                          program,
                                          program,
                                          "--ro-bind",
                                          scene,
                                          "/tmp/file-to-thumbnail.tvk",
                                          "--bind",
                                          dir.folder() + "out",
                                          "/tmp/out",
                                          "--unshare-all",
                                          "--die-with-parent",
                                          "--chdir",
                                          "/",
                                          program + "/tarvik-scene",
                                          "thumbnail",
                                          "/tmp/file-to-thumbnail.tvk",
                                          "/tmp/out/t.png",
                                          "128"});
    EXPECT_EQ(result.status, 0) << result.err;
    const QImage image(QString::fromStdString(dir.folder() + "out/t.png"));
    EXPECT_EQ(image.size(), QSize(128, 96));
    EXPECT_GT(DistinctColours(image), 100);
}

TEST(Thumbnailer, SceneThatFailsToLoadGivesNoFile) {
    ScopedTempDir dir;
    const std::string scene = dir.Write("bad.tvk", "[Globals]\nMeritko=1,5\n");
    fs::create_directories(dir.path() / "out");
    const ToolResult result = RunExec(dir, scene, (dir.path() / "out" / "t.png").string(), 128);
    EXPECT_NE(result.status, 0);
    EXPECT_TRUE(FilesIn(dir.path() / "out").empty());
}

// A white wall ahead, its texture reached through TexturyDir and Soubor: drawn white when the
// file really lies in the scene's folder tree, and left out (black, as a missing texture's
// walls are) when it lies outside, links included.
TEST(Thumbnailer, ReadsTexturesOnlyInsideTheScenesFolderTree) {
    struct Case {
        const char* name;
        std::string texturyDir, soubor;
        bool drawn;
    };
    ScopedTempDir dir;
    dir.Write("outside/w.bmp", WhiteBmp());
    dir.Write("scene/w.bmp", WhiteBmp());
    dir.Write("scene/sub/w.bmp", WhiteBmp());
    fs::create_directory_symlink("../outside", dir.path() / "scene" / "away");
    fs::create_symlink("sub/w.bmp", dir.path() / "scene" / "near.bmp");
    const Case cases[] = {
        {"beside the scene", "", "w.bmp", true},
        {"in a folder below", "sub/", "w.bmp", true},
        {"through a link that stays inside", "", "near.bmp", true},
        {"up and out", "../outside/", "w.bmp", false},
        {"absolute, elsewhere", dir.folder() + "outside/", "w.bmp", false},
        {"through a link that leads outside", "away/", "w.bmp", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string scene =
            dir.Write("scene/s.tvk", "[Globals]\nStart=0 0.15 0\nTexturyDir=" + test.texturyDir +
                                         "\n[mW]\nID=1\nSoubor=" + test.soubor +
                                         "\n[Objekty]\no1=1 -5 -5 -3 5 -5 -3 5 5 -3 -5 5 -3\n");
        const std::string png = dir.folder() + "t.png";
        const ToolResult result = RunExec(dir, scene, png, 64);
        ASSERT_EQ(result.status, 0) << result.err;
        const QImage image(QString::fromStdString(png));
        EXPECT_EQ(image.pixel(32, 24) & 0xFFFFFF, test.drawn ? 0xFFFFFFu : 0u);
    }
}

// The job's file appears whole when it ends well, and in no other case: a failure, a crash,
// the deadline, memory beyond the limit. Nothing is left beside it.
TEST(BoundedJob, OutputAppearsOnlyWhenTheJobEndsWellInTime) {
    struct Case {
        const char* name;
        std::function<int(int)> job;
        bool done;
    };
    const auto writeHello = [](int fd) { return write(fd, "hello", 5) == 5 ? 0 : 1; };
    const Case cases[] = {
        {"ends well", writeHello, true},
        {"fails", [&](int fd) { return writeHello(fd), 3; }, false},
        {"crashes", [&](int fd) { return writeHello(fd), std::abort(), 0; }, false},
        {"hangs",
         [&](int fd) {
             writeHello(fd);
             for (;;) pause();
             return 0;
         },
         false},
#if !defined(__SANITIZE_ADDRESS__)
        {"wants too much memory",
         [&](int fd) {
             writeHello(fd);
             std::vector<char> big(std::size_t{1} << 30, 1);
             return int(big[12345]) - 1;
         },
         false},
#endif
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ScopedTempDir dir;
        const std::string output = dir.folder() + "out.txt";
        const JobOutcome outcome = RunBoundedJob(
            output, {.seconds = 0.5, .memoryBytes = std::size_t{256} << 20}, test.job);
        EXPECT_EQ(outcome.done, test.done) << outcome.failure;
        if (test.done) {
            EXPECT_EQ(ReadWholeFile(output), "hello");
        } else {
            EXPECT_TRUE(FilesIn(dir.path()).empty());
        }
    }
}

}  // namespace
