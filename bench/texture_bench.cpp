// Texture loading speed.
//
// Jpeg4096/OursVsDjpeg: our JPEG decoding of a generated 4096 x 4096 file (file read and
// decode into the bottom-up RGBA buffer, no GL) against libjpeg-turbo's own djpeg decoding the
// same file to /dev/null, alternating in the same run, wall-clock time. The bar: ours at most
// 1.2 times djpeg; the ratio is printed at the end.
//
// TextureScene/Batch: the textures of a scene of 24 JPEGs of 1024 x 1024 and 8 BMPs of
// 512 x 512, loaded four ways in turn in each iteration, so that machine load hits all alike:
// djpeg decoding the scene's JPEGs one after another; our decoding alone, one file after
// another (no GL); the opening's batch (files read, decoded and scaled on worker threads, then
// one upload each); and the old way, each file decoded and then given a full mipmap chain by
// gluBuild2DMipmaps. The bars: the batch at most 0.8 times djpeg's serial decoding of the JPEGs,
// and at most 0.3 times the old way; the ratios are printed at the end, with the batch against
// our own decoding alone. The textures are deleted after each way, so every iteration makes
// them anew. All run in one process with the program's setting for large blocks, after an
// untimed pass of each, so they reuse memory already touched, as every opening after the first
// does in the program.
//
// TextureScene/FirstOpening: the same four ways, each in a fresh process of its own (this
// program, started again with --first-opening WAY FOLDER), in turn, so that each pays what the
// first opening after the program's start pays: the first touch of all its memory. The old way
// runs as the program before the batch did, without the setting for large blocks.
//
// TextureScene/MemoryBackInMenu (not a speed): the resident memory of a fresh process (this
// program, started again with --menu-memory with|without FOLDER) before the main menu opens
// the texture-heavy scene, and back in the menu after the scene window has drawn a few frames
// and closed, with and without the program's setting for large blocks: what stays once the user
// is back in the menu. Counters in MB.
//
// TextureFromFile/* is one texture loaded with a GL context (Mesa under Xvfb): file, decode,
// base level, for a 2048 x 2048 JPEG and a 1000 x 600 BMP; Decode/* and Upload/* split it
// into its two steps. Run under xvfb-run; without a display the GL cases are skipped.
//
// `bench_texture_bench --write-scene DIR` writes the texture-heavy scene (scene.tvk, its
// textures and a box per material) into DIR and exits, for `tarvik-scene bench`.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QOpenGLContext>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/GLBinding.h"
#include "platform/LargeBlocks.h"
#include "support/TestSupport.h"
#include "support/TextureScene.h"
#include "textures/GluReference.h"
#include "textures/SceneTextures.h"
#include "textures/TextureDecode.h"
#include "textures/TextureFixtures.h"
#include "textures/Textures.h"
#include "ui/fMenu.h"
#include "ui/fSetup.h"
#include "window/SceneSettings.h"
#include "window/fScene.h"

extern char** environ;

namespace {

struct Fixtures {
    ScopedTempDir dir;
    std::string jpeg4096, jpeg2048, bmp1000x600;

    Fixtures() {
        jpeg4096 = dir.Write("big.jpg",
                             WriteJpeg({.width = 4096, .height = 4096, .quality = 90}, PhotoLike));
        jpeg2048 = dir.Write("floor.jpg",
                             WriteJpeg({.width = 2048, .height = 2048, .quality = 90}, PhotoLike));
        bmp1000x600 = dir.Write("brick.bmp", WriteBmp({.width = 1000, .height = 600}, PhotoLike));
    }
};

Fixtures& Files() {
    static Fixtures files;
    return files;
}

// The fastest and the mean of a series of runs. The machine is shared, so the fastest run is
// the steadier figure; both are reported.
struct Timing {
    double total = 0, best = 1e30, worst = 0;
    int runs = 0;
    void Add(double seconds) {
        total += seconds;
        best = std::min(best, seconds);
        worst = std::max(worst, seconds);
        ++runs;
    }
    double Mean() const { return total / runs; }
};

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Our decoding: the file read and decoded into the bottom-up RGBA buffer, which is released.
bool DecodeOurs(const std::string& file) {
    const TextureDecode decoded = DecodeTextureFile(file);
    if (!decoded.image) return false;
    benchmark::DoNotOptimize(decoded.image->pixels.data());
    return true;
}

// djpeg decoding the same file to /dev/null, started without a shell.
bool DecodeDjpeg(const std::string& file) {
    char* argv[] = {const_cast<char*>("djpeg"), const_cast<char*>("-outfile"),
                    const_cast<char*>("/dev/null"), const_cast<char*>(file.c_str()), nullptr};
    pid_t child = 0;
    int status = 0;
    return posix_spawn(&child, "/usr/bin/djpeg", nullptr, nullptr, argv, environ) == 0 &&
           waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Timing LastOurs, LastDjpeg;

// Each iteration decodes the file once with each, alternating, so that both see the same
// machine load; the iteration time is the sum.
void Jpeg4096OursVsDjpeg(benchmark::State& state) {
    const std::string& file = Files().jpeg4096;
    Timing ours, djpeg;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (!DecodeOurs(file)) state.SkipWithError("decoding failed");
        ours.Add(Since(start));
        start = std::chrono::steady_clock::now();
        if (!DecodeDjpeg(file)) state.SkipWithError("djpeg failed");
        djpeg.Add(Since(start));
    }
    if (ours.runs == 0) return;
    state.counters["ours_ms"] = ours.Mean() * 1e3;
    state.counters["djpeg_ms"] = djpeg.Mean() * 1e3;
    state.counters["ratio"] = ours.Mean() / djpeg.Mean();
    state.counters["ours_best_ms"] = ours.best * 1e3;
    state.counters["djpeg_best_ms"] = djpeg.best * 1e3;
    state.counters["ratio_best"] = ours.best / djpeg.best;
    LastOurs = ours;
    LastDjpeg = djpeg;
}

// A small shown window whose context is current while the GL cases run.
struct GLWindow {
    QWindow window;
    std::unique_ptr<QOpenGLContext> context;
    bool ready = false;

    GLWindow() {
        window.setGeometry(0, 0, 64, 64);
        if (!SetPixelFormat(window, ScenePixelFormat())) return;
        context = CreateGLContext(window);
        if (!context) return;
        window.show();
        ready = MakeCurrent(context.get(), window);
    }
};

GLWindow* Window = nullptr;

void TextureFromFileCase(benchmark::State& state, const std::string& file) {
    if (!Window || !Window->ready) {
        state.SkipWithError("no GL context");
        return;
    }
    for (auto _ : state) {
        uint32_t texture = 0;
        TextureFromFile(file, texture);
        glFinish();
        if (texture == 0) state.SkipWithError("no texture");
        state.PauseTiming();
        glDeleteTextures(1, &texture);  // the program keeps them; the benchmark must not pile up
        state.ResumeTiming();
    }
}

void DecodeCase(benchmark::State& state, const std::string& file) {
    for (auto _ : state) {
        TextureDecode decoded = DecodeTextureFile(file);
        benchmark::DoNotOptimize(decoded.image->pixels.data());
    }
}

void UploadCase(benchmark::State& state, const std::string& file) {
    if (!Window || !Window->ready) {
        state.SkipWithError("no GL context");
        return;
    }
    const TextureDecode decoded = DecodeTextureFile(file);
    for (auto _ : state) {
        GLuint texture = MakeTexture(*decoded.image);
        glFinish();
        state.PauseTiming();
        glDeleteTextures(1, &texture);
        state.ResumeTiming();
    }
}

const std::vector<std::string>& SceneFiles() {
    static const ScopedTempDir dir;
    static const std::vector<std::string> files = WriteTextureScene(dir.folder() + "scene");
    return files;
}

struct SceneTimings {
    Timing djpeg, decode, batch, glu;
};
SceneTimings LastScene;

void DeleteTextures(std::vector<uint32_t>& names) {
    glDeleteTextures(GLsizei(names.size()), names.data());
    names.assign(names.size(), 0);
}

// The three ways of loading the scene's textures. The GL ones leave their texture names in
// `names` and finish the driver's work.
bool DjpegEach(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        if (TextureFormatOf(file) == TextureFormat::Jpeg && !DecodeDjpeg(file)) return false;
    }
    return true;
}

bool DecodeEach(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        const TextureDecode decoded = DecodeTextureFile(file);
        if (!decoded.image) return false;
        benchmark::DoNotOptimize(decoded.image->pixels.data());
    }
    return true;
}

void LoadThroughBatch(const std::vector<std::string>& files, std::vector<uint32_t>& names) {
    {
        // A fresh set each time, so that every file is decoded; the set leaves its textures to
        // the context, and the caller deletes them by their names.
        SceneTextures batch;
        batch.Load([&](const SceneTextures::Loader& load) {
            for (std::size_t i = 0; i < files.size(); ++i) load(files[i], names[i]);
        });
        batch.Keep();
    }
    glFinish();
}

void LoadWithGluMipmaps(const std::vector<std::string>& files, std::vector<uint32_t>& names) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        const TextureDecode decoded = DecodeTextureFile(files[i]);
        if (decoded.image) names[i] = GluMipmappedTexture(*decoded.image);
    }
    glFinish();
}

bool AllMade(const std::vector<uint32_t>& names) {
    return std::count(names.begin(), names.end(), 0u) == 0;
}

void ReportScene(benchmark::State& state, const SceneTimings& timings) {
    state.counters["djpeg_ms"] = timings.djpeg.Mean() * 1e3;
    state.counters["batch/djpeg"] = timings.batch.Mean() / timings.djpeg.Mean();
    state.counters["decode_ms"] = timings.decode.Mean() * 1e3;
    state.counters["batch_ms"] = timings.batch.Mean() * 1e3;
    state.counters["glu_ms"] = timings.glu.Mean() * 1e3;
    state.counters["batch/decode"] = timings.batch.Mean() / timings.decode.Mean();
    state.counters["batch/glu"] = timings.batch.Mean() / timings.glu.Mean();
}

void TextureSceneBatch(benchmark::State& state) {
    if (!Window || !Window->ready) {
        state.SkipWithError("no GL context");
        return;
    }
    const std::vector<std::string>& files = SceneFiles();
    std::vector<uint32_t> names(files.size(), 0);
    // An untimed pass first, so that every timed one is a later opening: the first one in a
    // process is what FirstOpening measures.
    LoadThroughBatch(files, names);
    DeleteTextures(names);
    LoadWithGluMipmaps(files, names);
    DeleteTextures(names);
    SceneTimings timings;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (!DjpegEach(files)) state.SkipWithError("djpeg failed");
        timings.djpeg.Add(Since(start));

        start = std::chrono::steady_clock::now();
        if (!DecodeEach(files)) state.SkipWithError("decoding failed");
        timings.decode.Add(Since(start));

        start = std::chrono::steady_clock::now();
        LoadThroughBatch(files, names);
        timings.batch.Add(Since(start));
        if (!AllMade(names)) state.SkipWithError("no texture");
        DeleteTextures(names);

        start = std::chrono::steady_clock::now();
        LoadWithGluMipmaps(files, names);
        timings.glu.Add(Since(start));
        DeleteTextures(names);
    }
    if (timings.batch.runs == 0) return;
    ReportScene(state, timings);
    LastScene = timings;
}

// One way, timed in this fresh process; prints the milliseconds. The exit status is 0 when
// every file loaded.
int FirstOpening(const std::string& way, const std::string& folder, int argc, char** argv) {
    if (way != "glu") KeepLargeBlocksOnTheHeap();  // as the program does at its start
    QApplication app(argc, argv);
    const GLWindow window;
    if (!window.ready) return 1;
    const std::vector<std::string> files = TextureSceneFiles(folder);
    std::vector<uint32_t> names(files.size(), 0);
    const auto start = std::chrono::steady_clock::now();
    bool loaded = true;
    if (way == "djpeg") {
        loaded = DjpegEach(files);
    } else if (way == "decode") {
        loaded = DecodeEach(files);
    } else if (way == "batch") {
        LoadThroughBatch(files, names);
    } else if (way == "glu") {
        LoadWithGluMipmaps(files, names);
    } else {
        return 2;
    }
    const double took = Since(start);
    if (way == "batch" || way == "glu") loaded = AllMade(names);
    std::printf("%.3f\n", took * 1e3);
    return loaded ? 0 : 1;
}

// This program started again with `option` WAY FOLDER; what it printed, or nothing on failure.
std::optional<std::string> RunFreshProcess(const char* option, const std::string& way,
                                           const std::string& folder) {
    int output[2];
    if (pipe(output) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    char* argv[] = {const_cast<char*>("bench_texture_bench"), const_cast<char*>(option),
                    const_cast<char*>(way.c_str()), const_cast<char*>(folder.c_str()), nullptr};
    pid_t child = 0;
    const bool started =
        posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    std::string printed;
    char buffer[256];
    for (ssize_t got; started && (got = read(output[0], buffer, sizeof buffer)) > 0;)
        printed.append(buffer, std::size_t(got));
    close(output[0]);
    int status = 0;
    if (!started || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return std::nullopt;
    return printed;
}

// One way timed in a fresh process: the seconds it took, or nothing on failure.
std::optional<double> TimeInFreshProcess(const std::string& way, const std::string& folder) {
    const std::optional<std::string> printed = RunFreshProcess("--first-opening", way, folder);
    if (!printed) return std::nullopt;
    return std::strtod(printed->c_str(), nullptr) / 1e3;
}

SceneTimings LastFirstOpening;

void TextureSceneFirstOpening(benchmark::State& state) {
    const std::string folder = std::filesystem::path(SceneFiles().front()).parent_path();
    SceneTimings timings;
    for (auto _ : state) {
        for (auto [way, timing] :
             {std::pair{"djpeg", &timings.djpeg}, std::pair{"decode", &timings.decode},
              std::pair{"batch", &timings.batch}, std::pair{"glu", &timings.glu}}) {
            const std::optional<double> took = TimeInFreshProcess(way, folder);
            if (!took) {
                state.SkipWithError((std::string("the ") + way + " run failed").c_str());
                return;
            }
            timing->Add(*took);
        }
    }
    if (timings.batch.runs == 0) return;
    ReportScene(state, timings);
    LastFirstOpening = timings;
}

void PrintSceneBars(const char* title, const SceneTimings& t) {
    if (t.batch.runs == 0) return;
    const double toDjpeg = t.batch.Mean() / t.djpeg.Mean(),
                 toDecode = t.batch.Mean() / t.decode.Mean(), toGlu = t.batch.Mean() / t.glu.Mean();
    std::printf(
        "%s, mean of %d: djpeg of the JPEGs %.1f ms, our decoding alone %.1f ms, batch %.1f ms, "
        "decode + gluBuild2DMipmaps %.1f ms\n  batch / djpeg %.2f (bar 0.80): %s\n  batch / "
        "our decoding alone %.2f\n  batch / old way %.2f (bar 0.30): %s\n  fastest: %.1f / "
        "%.1f / %.1f / %.1f ms\n",
        title, t.batch.runs, t.djpeg.Mean() * 1e3, t.decode.Mean() * 1e3, t.batch.Mean() * 1e3,
        t.glu.Mean() * 1e3, toDjpeg, toDjpeg <= 0.8 ? "met" : "MISSED", toDecode, toGlu,
        toGlu <= 0.3 ? "met" : "MISSED", t.djpeg.best * 1e3, t.decode.best * 1e3,
        t.batch.best * 1e3, t.glu.best * 1e3);
}

long ResidentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// The scene window on screen, or null.
TfrmScena* ExposedSceneWindow() {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        auto* form = dynamic_cast<TfrmScena*>(window);
        if (form != nullptr && form->isExposed()) return form;
    }
    return nullptr;
}

// The menu opens the texture-heavy scene in this fresh process, as a click would, and the scene
// window draws a few frames and closes; prints the resident kB before the opening and back in
// the menu.
int MemoryBackInMenu(const std::string& setting, const std::string& folder, int argc, char** argv) {
    if (setting == "with") {
        KeepLargeBlocksOnTheHeap();  // as the program does at its start
    } else if (setting != "without") {
        return 2;
    }
    QApplication app(argc, argv);
    TfrmMenu menu;
    TfrmSetup setup;
    menu.UseSetupForm(setup);
    const long before = ResidentKb();
    bool drawn = false;
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&closer, &drawn] {
        TfrmScena* form = ExposedSceneWindow();
        if (form == nullptr) return;
        for (int frame = 0; frame < 3; ++frame) form->FormPaint();
        drawn = true;
        closer.stop();
        form->close();
    });
    closer.start();
    QTimer::singleShot(60000, [] {  // never hang
        if (TfrmScena* form = ExposedSceneWindow()) form->close();
    });
    menu.OpenSceneFile(QString::fromStdString(folder + "/scene.tvk"));
    QApplication::processEvents();
    std::printf("%ld %ld\n", before, ResidentKb());
    return drawn ? 0 : 1;
}

struct MemoryFigures {
    Timing before, with, without;  // MB, the mean of the runs
};
MemoryFigures LastMemory;

void TextureSceneMemoryBackInMenu(benchmark::State& state) {
    const std::string folder = std::filesystem::path(SceneFiles().front()).parent_path();
    MemoryFigures figures;
    for (auto _ : state) {
        for (const char* setting : {"with", "without"}) {
            const std::optional<std::string> printed =
                RunFreshProcess("--menu-memory", setting, folder);
            long before = 0, after = 0;
            if (!printed || std::sscanf(printed->c_str(), "%ld %ld", &before, &after) != 2) {
                state.SkipWithError((std::string("the run ") + setting + " failed").c_str());
                return;
            }
            figures.before.Add(double(before) / 1024);
            (setting == std::string("with") ? figures.with : figures.without)
                .Add(double(after) / 1024);
        }
    }
    state.counters["before_MB"] = figures.before.Mean();
    state.counters["with_MB"] = figures.with.Mean();
    state.counters["without_MB"] = figures.without.Mean();
    LastMemory = figures;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write-scene") == 0) {
        WriteTextureScene(argv[2]);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--first-opening") == 0) {
        int qtArgc = 1;
        return FirstOpening(argv[2], argv[3], qtArgc, argv);
    }
    if (argc == 4 && std::strcmp(argv[1], "--menu-memory") == 0) {
        int qtArgc = 1;
        return MemoryBackInMenu(argv[2], argv[3], qtArgc, argv);
    }
    KeepLargeBlocksOnTheHeap();  // as the program does at its start
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    GLWindow window;
    Window = &window;

    benchmark::RegisterBenchmark("Jpeg4096/OursVsDjpeg", Jpeg4096OursVsDjpeg)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(4.0);
    for (const auto& [name, file] : {std::pair{"Jpeg2048", &Fixtures::jpeg2048},
                                     std::pair{"Bmp1000x600", &Fixtures::bmp1000x600}}) {
        const std::string path = Files().*file;
        benchmark::RegisterBenchmark((std::string("TextureFromFile/") + name).c_str(),
                                     TextureFromFileCase, path)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("Decode/") + name).c_str(), DecodeCase, path)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("Upload/") + name).c_str(), UploadCase, path)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark("TextureScene/Batch", TextureSceneBatch)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(8);
    benchmark::RegisterBenchmark("TextureScene/FirstOpening", TextureSceneFirstOpening)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(5);
    benchmark::RegisterBenchmark("TextureScene/MemoryBackInMenu", TextureSceneMemoryBackInMenu)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (LastOurs.runs > 0 && LastDjpeg.runs > 0) {
        const double best = LastOurs.best / LastDjpeg.best;
        std::printf(
            "JPEG 4096 x 4096, ours / djpeg (bar 1.20): mean %.1f / %.1f ms = %.2f, fastest "
            "%.1f / %.1f ms = %.2f: %s\n",
            LastOurs.Mean() * 1e3, LastDjpeg.Mean() * 1e3, LastOurs.Mean() / LastDjpeg.Mean(),
            LastOurs.best * 1e3, LastDjpeg.best * 1e3, best, best <= 1.2 ? "met" : "MISSED");
    }
    PrintSceneBars("Texture scene, in one process", LastScene);
    PrintSceneBars("Texture scene, first opening in a fresh process", LastFirstOpening);
    if (LastMemory.with.runs > 0) {
        std::printf(
            "Resident memory back in the menu after the texture scene, mean of %d: %.1f MB with "
            "the setting for large blocks, %.1f MB without (%.1f MB before the opening); "
            "ranges %.1f-%.1f and %.1f-%.1f MB\n",
            LastMemory.with.runs, LastMemory.with.Mean(), LastMemory.without.Mean(),
            LastMemory.before.Mean(), LastMemory.with.best, LastMemory.with.worst,
            LastMemory.without.best, LastMemory.without.worst);
    }
    return 0;
}
