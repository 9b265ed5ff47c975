// Texture loading speed.
//
// Jpeg4096/OursVsDjpeg: our JPEG decoding of a generated 4096 x 4096 file (file read and
// decode into the bottom-up RGBA buffer, no GL) against libjpeg-turbo's own djpeg decoding the
// same file to /dev/null, alternating in the same run, wall-clock time. The bar: ours at most
// 1.2 times djpeg; the ratio is printed at the end.
//
// TextureFromFile/* is the whole load with a GL context (Mesa under Xvfb): file, decode,
// base level, for a 2048 x 2048 JPEG and a 1000 x 600 BMP; Decode/* and Mipmaps/*
// split it into its two steps. Run under xvfb-run; without a display the GL cases are
// skipped.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QOpenGLContext>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

#include "platform/GLBinding.h"
#include "support/TestSupport.h"
#include "textures/TextureDecode.h"
#include "textures/TextureFixtures.h"
#include "textures/Textures.h"

extern char** environ;

namespace {

// A picture with smooth areas and fine detail, so the decoder does real work.
Rgba PhotoLike(int x, int y) {
    const uint32_t noise = (uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) >> 27;
    return {uint8_t((x >> 4) + noise), uint8_t((y >> 4) + noise), uint8_t(((x + y) >> 5) ^ noise),
            255};
}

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
    double total = 0, best = 1e30;
    int runs = 0;
    void Add(double seconds) {
        total += seconds;
        best = std::min(best, seconds);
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

void MipmapsCase(benchmark::State& state, const std::string& file) {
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

}  // namespace

int main(int argc, char** argv) {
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
        benchmark::RegisterBenchmark((std::string("Mipmaps/") + name).c_str(), MipmapsCase, path)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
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
    return 0;
}
