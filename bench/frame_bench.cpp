// The cost of one frame of the scene window against a bare frame over the same display lists.
//
// A scene of 2,800 textured boxes (16,800 walls, the most the object key list holds) on a
// floor, drawn at 640 x 480. The frame is the window's whole paint (motion and collision,
// drawing, overlay, swap); the bare frame only clears, plays the same display lists and swaps.
// x_bare is the ratio of their medians. Frames run back to back, not paced. Run under Xvfb with
// Mesa for the software renderer:
//   xvfb-run -a -s "-screen 0 1280x1024x24" ./bench_frame_bench
// The program's setting for large blocks is made at start, as the program makes it; with
// --without-large-block-setting first on the command line it is not, to measure what it gains.
// The same frame is also measured with tarvik-scene's plan window beside it.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "library/Findings.h"
#include "library/SceneChecks.h"
#include "platform/GLBinding.h"
#include "platform/LargeBlocks.h"
#include "scene/uScena.h"
#include "support/TestSupport.h"
#include "window/GLBackend.h"
#include "window/fScene.h"
#include "windows/PlanWindow.h"

namespace {

constexpr int BoxesAcross = 56, BoxesDeep = 50;  // 2,800 boxes

// A 64 x 64 24-bit BMP of a checker pattern.
std::string CheckerBmp() {
    const int side = 64, rowBytes = side * 3, imageBytes = rowBytes * side;
    std::string bmp(54 + imageBytes, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, uint32_t(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, side);
    put32(22, side);
    bmp[26] = 1;
    bmp[28] = 24;
    put32(34, imageBytes);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const char level = ((x / 8 + y / 8) % 2) ? char(200) : char(90);
            for (int c = 0; c < 3; ++c) bmp[54 + y * rowBytes + x * 3 + c] = level;
        }
    return bmp;
}

std::string WriteBoxScene(const ScopedTempDir& dir) {
    dir.Write("checker.bmp", CheckerBmp());
    std::string scene = "[Globals]\nStart=0 0.2 2\nTexturyDir=" + dir.folder() +
                        "\n[mBox]\nID=1\nSoubor=checker.bmp\n[mFloor]\nID=2\nSoubor=checker.bmp\n"
                        "SirkaNa1=0.25\nVyskaNa1=0.25\n[Objekty]\n"
                        "o0=2 -45 0 5 45 0 5 45 0 -80 -45 0 -80\n";
    int key = 0;
    for (int row = 0; row < BoxesDeep; ++row)
        for (int column = 0; column < BoxesAcross; ++column) {
            const double x = -42 + 1.5 * column, z = -1.5 * (row + 1);
            const double height = 1 + (row * 7 + column * 3) % 3;
            scene += "k" + std::to_string(++key) + "=1 " + std::to_string(x) + " 0 " +
                     std::to_string(z) + " 0.6 0.6 " + std::to_string(height) + " 1 1 1 1 1 1\n";
        }
    return dir.Write("boxes.tvk", scene);
}

struct Fixture {
    ScopedTempDir dir;
    TFixedSceneSettings settings;
    std::string path;
    std::unique_ptr<TfrmScena> form;

    Fixture() {
        form = std::make_unique<TfrmScena>(nullptr, settings);
        path = WriteBoxScene(dir);
        form->PrepareScene(path);
        form->show();
        QElapsedTimer waited;
        waited.start();
        while (!form->isExposed() && waited.elapsed() < 5000) QApplication::processEvents();
        for (int i = 0; i < 120; ++i) form->FormPaint();  // the walker lands, caches warm up
    }
};

// Made on first use, inside the application, and dropped before the application ends.
std::unique_ptr<Fixture> fixture;

Fixture& SharedFixture() {
    if (!fixture) fixture = std::make_unique<Fixture>();
    return *fixture;
}

struct Percentiles {
    double median, p95;
};

Percentiles Summarise(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]};
}

void DrawBareFrame(TfrmScena& form) {
    const TCurrentContext current(form.GLContext(), form);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const TMaterial& material : Scene.Materials) {
        glBindTexture(GL_TEXTURE_2D, material.Texture);
        glCallList(material.DisplayList);
    }
    SwapBuffers(form.GLContext(), form);
}

// The two frames alternate, so a load on the machine weighs on both alike; one iteration is
// one bare and one full frame.
void SceneFrameVsBare(benchmark::State& state) {
    TfrmScena& form = *SharedFixture().form;
    std::vector<double> bare, full;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        DrawBareFrame(form);
        bare.push_back(clock.nsecsElapsed() / 1e6);
        clock.start();
        form.FormPaint();
        full.push_back(clock.nsecsElapsed() / 1e6);
    }
    const Percentiles b = Summarise(bare), f = Summarise(full);
    state.counters["bare_median_ms"] = b.median;
    state.counters["bare_p95_ms"] = b.p95;
    state.counters["frame_median_ms"] = f.median;
    state.counters["frame_p95_ms"] = f.p95;
    state.counters["x_bare"] = f.median / b.median;
    state.counters["walls"] = double(Scene.Walls.size());
}

BENCHMARK(SceneFrameVsBare)->Unit(benchmark::kMillisecond)->MinTime(5);

// The frame with tarvik-scene's plan window beside it, following the walker, against the frame
// alone. The walker turns a degree every frame, so the plan repaints his wedge every frame, as
// it does while he moves; each frame's events (the plan's repaint among them) are handled
// within it. One iteration is one frame of each, alternating; x_alone is the ratio of medians.
void SceneFrameWithPlanBeside(benchmark::State& state) {
    Fixture& shared = SharedFixture();
    TfrmScena& form = *shared.form;
    std::ostringstream discarded;
    TPlanWindow plan(shared.path, discarded);
    const auto load =
        std::make_shared<const SceneLoad>(LoadSceneWithoutGL(shared.path, ReaderMessages::Keep));
    plan.ShowScene(load->Facts(), CheckScene(load->Facts()));
    plan.resize(1024, 768);
    plan.show();
    QElapsedTimer waited;
    waited.start();
    while (!plan.isVisible() && waited.elapsed() < 5000) QApplication::processEvents();
    const auto follow = [&] {
        plan.FollowWalker(form.Walker(), HorizontalFieldOfView(form.width(), form.height()));
    };
    std::vector<double> alone, beside;
    QElapsedTimer clock;
    for (auto _ : state) {
        for (const bool withPlan : {false, true}) {
            form.afterFrame = withPlan ? std::function<void()>(follow) : nullptr;
            form.Walker().UhelY += 1;
            clock.start();
            form.FormPaint();
            QApplication::processEvents();
            (withPlan ? beside : alone).push_back(clock.nsecsElapsed() / 1e6);
        }
    }
    form.afterFrame = nullptr;
    const Percentiles a = Summarise(alone), b = Summarise(beside);
    state.counters["alone_median_ms"] = a.median;
    state.counters["beside_median_ms"] = b.median;
    state.counters["beside_p95_ms"] = b.p95;
    state.counters["x_alone"] = b.median / a.median;
}

BENCHMARK(SceneFrameWithPlanBeside)->Unit(benchmark::kMillisecond)->MinTime(5);

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--without-large-block-setting") == 0) {
        argv[1] = argv[0];
        --argc;
        ++argv;
    } else {
        KeepLargeBlocksOnTheHeap();  // as the program does at its start
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixture.reset();
    return 0;
}
