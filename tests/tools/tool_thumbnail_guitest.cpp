// tarvik-scene thumbnail and its thumbnailer file: run exactly as a file manager runs it (the
// Exec line with %i, %o and %s put in, under env -i: no display, no HOME), and in the sandbox
// GNOME's thumbnail factory builds, it draws the demo scene, draws a scene whose textures it
// cannot see in shaded colours, gives a failing or empty scene no file, reads textures only
// from the scene's folder tree and the program's own data, opening and listing nothing else,
// and writes nothing outside its output's folder. Also the child process that bounds it in
// time and memory, and dies with it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QSet>
#include <QUrl>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <thread>

#include "ToolRun.h"
#include "library/BoundedJob.h"
#include "library/PreviewShading.h"
#include "scene/SceneReader.h"
#include "support/FactorySandbox.h"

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

// The demo scene with its textures beside it, where a sandbox that shows the thumbnailer the
// scene file alone hides them.
std::string DemoWithTexturesBeside(const ScopedTempDir& dir) {
    fs::copy(SourceDir + "/assets/textury", dir.path() / "textury", fs::copy_options::recursive);
    return dir.Write("demo.tvk", ReplaceAll(ReadWholeFile(TARVIK_BINARY_DIR "/scene.tvk"),
                                            "%e%/textury/", "textury/"));
}

// The factory's sandbox (support/FactorySandbox.h), under env -i as the factory starts it.
ToolResult RunInFactorySandbox(const ScopedTempDir& dir, const std::string& scene,
                               const std::string& outFolder, int size) {
    std::vector<std::string> words = FactorySandboxWords(TARVIK_BINARY_DIR, scene, outFolder, size);
    words.insert(words.begin(), "-i");
    return RunProgram(dir, "/usr/bin/env", words);
}

// In that sandbox: the demo scene's textures come through "%e%" from the program's data; a
// scene whose textures lie beside it, out of sight, shows its shape in shaded colours.
TEST(Thumbnailer, DrawsInTheFactorysSandbox) {
    ScopedTempDir dir;
    // A chroot (tools/fresh-check.sh's roots) may not let bubblewrap make its namespaces.
    const ToolResult probe =
        RunProgram(dir, "/usr/bin/bwrap", {"--ro-bind", "/", "/", "--unshare-all", "true"});
    if (probe.status) GTEST_SKIP() << "bubblewrap cannot make a sandbox here: " << probe.err;
    struct Case {
        const char* name;
        std::string scene;
        int leastColours;
    };
    const Case cases[] = {
        {"the demo scene", TARVIK_BINARY_DIR "/scene.tvk", 100},
        {"textures beside the scene", DemoWithTexturesBeside(dir), 3},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ScopedTempDir out;
        const ToolResult result = RunInFactorySandbox(dir, test.scene, out.folder(), 128);
        EXPECT_EQ(result.status, 0) << result.err;
        const QImage image(
            QString::fromStdString(out.folder() + fs::path(FactoryOutput).filename().string()));
        EXPECT_EQ(image.size(), QSize(128, 96));
        EXPECT_GE(DistinctColours(image), test.leastColours);
        // bwrap's mount point for the file aside, the output is all the folder holds.
        std::vector<std::string> files = FilesIn(out.path());
        std::erase(files, fs::path(FactoryInput).filename().string());
        EXPECT_EQ(files, std::vector<std::string>{fs::path(FactoryOutput).filename().string()});
    }
}

// A scene that fails to load, and files whose picture would show nothing of a scene: no file,
// so that the file manager shows its failed icon.
TEST(Thumbnailer, SceneThatFailsOrShowsNothingGivesNoFile) {
    const std::string utf16{"\xFF\xFE[\0G\0l\0o\0b\0a\0l\0s\0]\0\n\0", 20};
    const std::pair<const char*, std::string> cases[] = {
        {"a malformed number", "[Globals]\nMeritko=1,5\n"},
        {"an empty file", ""},
        {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"UTF-16", utf16},
        {"walls behind the start",
         "[Globals]\nStart=0 0.15 0\n[mW]\nID=1\nSoubor=w.bmp\n"
         "[Objekty]\no1=1 -5 -5 3 5 -5 3 5 5 3 -5 5 3\n"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        ScopedTempDir dir;
        const std::string scene = dir.Write("s.tvk", text);
        fs::create_directories(dir.path() / "out");
        const ToolResult result = RunExec(dir, scene, (dir.path() / "out" / "t.png").string(), 64);
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(FilesIn(dir.path() / "out").empty());
    }
}

// A white wall ahead, its texture reached through TexturyDir and Soubor: drawn white when the
// file really lies in the scene's folder tree, and in a preview's shade (not white, not the
// background) when it lies outside, links included.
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
    fs::create_symlink(dir.folder() + "outside/w.bmp", dir.path() / "scene" / "far.bmp");
    const Case cases[] = {
        {"beside the scene", "", "w.bmp", true},
        {"in a folder below", "sub/", "w.bmp", true},
        {"through a link that stays inside", "", "near.bmp", true},
        {"up and out", "../outside/", "w.bmp", false},
        {"absolute, elsewhere", dir.folder() + "outside/", "w.bmp", false},
        {"through a folder link that leads outside", "away/", "w.bmp", false},
        {"through a file link that leads outside", "", "far.bmp", false},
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
        const QRgb centre = image.pixel(32, 24) & 0xFFFFFF;
        if (test.drawn) {
            EXPECT_EQ(centre, 0xFFFFFFu);
        } else {
            EXPECT_NE(centre, 0xFFFFFFu);
            EXPECT_NE(centre, 0u);
        }
    }
}

// Walls whose texture file is missing, ahead: the opaque one in its shade, the see-through one
// over nothing at a fraction of it.
TEST(Thumbnailer, ShadesWallsWhoseTextureIsMissingAndKeepsGlassSeeThrough) {
    ScopedTempDir dir;
    const std::string scene =
        dir.Write("s.tvk",
                  "[Globals]\nStart=0 0.15 0\nTexturyDir=\n[mW]\nID=1\nSoubor=gone.bmp\n"
                  "[mG]\nID=2\nSoubor=gone.tga\nPruhledny=1\n[Objekty]\n"
                  "o1=1 -5 -5 -3 0 -5 -3 0 5 -3 -5 5 -3\no2=2 0 -5 -3 5 -5 -3 5 5 -3 0 5 -3\n");
    const std::string png = dir.folder() + "t.png";
    const ToolResult result = RunExec(dir, scene, png, 64);
    ASSERT_EQ(result.status, 0) << result.err;
    const QImage image(QString::fromStdString(png));
    const auto shade = PreviewShade(0, 0, 1);
    const QColor opaque = image.pixelColor(16, 20), glass = image.pixelColor(48, 20);
    EXPECT_NEAR(opaque.redF(), shade[0], 0.01);
    EXPECT_NEAR(opaque.greenF(), shade[1], 0.01);
    EXPECT_GT(glass.red(), 0);
    EXPECT_LT(glass.red(), opaque.red() * 3 / 4);
}

// A scene given by its bare name, in its own folder, finds its textures as "./s.tvk" does.
TEST(Thumbnailer, FindsTexturesOfASceneGivenByItsBareName) {
    ScopedTempDir dir;
    dir.Write("scene/w.bmp", WhiteBmp());
    dir.Write("scene/s.tvk",
              "[Globals]\nStart=0 0.15 0\nTexturyDir=\n[mW]\nID=1\nSoubor=w.bmp\n"
              "[Objekty]\no1=1 -5 -5 -3 5 -5 -3 5 5 -3 -5 5 -3\n");
    const ToolResult result =
        RunProgram(dir, "/usr/bin/env",
                   {"-i", "-C", dir.folder() + "scene", TARVIK_BINARY_DIR "/tarvik-scene",
                    "thumbnail", "s.tvk", "t.png", "64"});
    ASSERT_EQ(result.status, 0) << result.err;
    const QImage image(QString::fromStdString(dir.folder() + "scene/t.png"));
    EXPECT_EQ(image.pixel(32, 24) & 0xFFFFFF, 0xFFFFFFu);
}

// Files in a folder outside the scene's tree, named by TexturyDir: none of them is opened, nor
// is the folder listed (inotify sees every open, whoever makes it).
TEST(Thumbnailer, OpensAndListsNothingOutsideTheAllowedFolders) {
    ScopedTempDir dir;
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
        dir.Write(std::string("outside/") + name, WhiteBmp());
    const std::string scene = dir.Write(
        "scene/s.tvk", "[Globals]\nStart=0 0.15 0\nTexturyDir=" + dir.folder() +
                           "outside/\n[mA]\nID=1\nSoubor=a.bmp\n[mB]\nID=2\nSoubor=b.bmp\n"
                           "[Objekty]\no1=1 -5 -5 -3 5 -5 -3 5 5 -3 -5 5 -3\n");
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, (dir.folder() + "outside").c_str(), IN_OPEN), 0);
    const ToolResult result = RunExec(dir, scene, dir.folder() + "t.png", 64);
    EXPECT_EQ(result.status, 0) << result.err;
    char events[4096];
    const ssize_t got = read(watch, events, sizeof events);
    close(watch);
    EXPECT_LE(got, 0) << "something in the outside folder was opened";
}

// Mesa keeps a shader cache under the user's cache folder: with a fresh home and cache folder,
// they stay empty.
TEST(Thumbnailer, WritesNothingOutsideTheOutputsFolder) {
    ScopedTempDir dir;
    fs::create_directories(dir.path() / "home");
    fs::create_directories(dir.path() / "out");
    const std::string home = dir.folder() + "home";
    const ToolResult result =
        RunProgram(dir, "/usr/bin/env",
                   {"-i", "HOME=" + home, "XDG_CACHE_HOME=" + home + "/.cache",
                    TARVIK_BINARY_DIR "/tarvik-scene", "thumbnail", TARVIK_BINARY_DIR "/scene.tvk",
                    dir.folder() + "out/t.png", "64"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(FilesIn(dir.path() / "home").empty());
    EXPECT_EQ(FilesIn(dir.path() / "out"), std::vector<std::string>{"t.png"});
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

// Whether the process ends before the deadline; killed if it does not. It is this process's
// child once its parent has ended, unless that parent reaped it first: then it has ended.
bool EndsWithin(pid_t process, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(process, &status, WNOHANG);
        if (ended == process || (ended < 0 && errno == ECHILD)) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(process, SIGKILL);
            waitpid(process, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The thumbnailer killed while its child works, as a file manager kills it: the child ends
// with it, and nothing of the job is left beside the output, whatever the signal.
TEST(BoundedJob, WorkEndsWithTheParentAndLeavesNoFile) {
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(strsignal(signal));
        ScopedTempDir dir;
        int started[2];
        ASSERT_EQ(pipe2(started, O_CLOEXEC), 0);
        // The orphaned child is handed to this process, which can then wait for it.
        ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        const pid_t parent = fork();
        if (parent == 0) {
            close(started[0]);
            RunBoundedJob(dir.folder() + "out.png", {.seconds = 60}, [&](int fd) {
                const pid_t self = getpid();
                const bool told = write(fd, "part", 4) == 4 &&
                                  write(started[1], &self, sizeof self) == sizeof self;
                while (told) pause();
                return 1;
            });
            _exit(0);
        }
        close(started[1]);
        pid_t child = 0;
        pollfd ready{started[0], POLLIN, 0};
        ASSERT_EQ(poll(&ready, 1, 30'000), 1);
        ASSERT_EQ(read(started[0], &child, sizeof child), ssize_t(sizeof child));
        close(started[0]);
        kill(parent, signal);
        int status = 0;
        ASSERT_EQ(waitpid(parent, &status, 0), parent);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_TRUE(EndsWithin(child, std::chrono::seconds(10)));
        prctl(PR_SET_CHILD_SUBREAPER, 0);
        EXPECT_TRUE(FilesIn(dir.path()).empty());
    }
}

}  // namespace
