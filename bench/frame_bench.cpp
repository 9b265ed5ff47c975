// The cost of one frame of the scene window: against a bare frame over the same display lists,
// and with the culling against the same frame drawn whole.
//
// SceneFrameVsBare: a scene of 2,800 textured boxes (16,800 walls) on a floor, at 640 x 480 and
// 1280 x 1024. The frame is the window's whole paint (motion and collision, drawing, overlay,
// swap); the bare frame only clears, plays one display list of all its walls per material (as
// the scene was drawn before runs and culling) and swaps. x_bare is the ratio of their medians.
// CulledVsWhole: the window's frame against the same frame drawing every run (TCulling::Off), on
// the largest legal scene (support/LargestScene.h) from its start (across the grid) and facing
// the near wall of its grid, that wall alone, the demo, the texture-heavy scene and one room,
// each at 640 x 480 and 1280 x 1024. x_whole is the ratio of their medians; runs_played of
// runs_total is the culled frame's count.
// Frames run back to back, not paced, each kind in a block of its own. Run under Xvfb with Mesa for
// the software renderer:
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
#include "platform/Paths.h"
#include "scene/uScena.h"
#include "support/LargestScene.h"
#include "support/OneListPerMaterial.h"
#include "support/TestSupport.h"
#include "support/TextureScene.h"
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

// A scene window of the given size with a scene open and shown, its first frames drawn. The
// scene is the program-wide one, so one fixture lives at a time.
struct Fixture {
    TFixedSceneSettings settings;
    std::string path;
    std::unique_ptr<TfrmScena> form;

    Fixture(std::string scene, int width, int height) : path(std::move(scene)) {
        settings.windowWidth = width;
        settings.windowHeight = height;
        form = std::make_unique<TfrmScena>(nullptr, settings);
        form->PrepareScene(path);
        form->show();
        QElapsedTimer waited;
        waited.start();
        while (!form->isExposed() && waited.elapsed() < 5000) QApplication::processEvents();
        for (int i = 0; i < 120; ++i) form->FormPaint();  // the walker lands, caches warm up
    }
};

constexpr int Sizes[][2] = {{640, 480}, {1280, 1024}};

struct Percentiles {
    double median, p95;
};

Percentiles Summarise(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]};
}

void DrawBareFrame(TfrmScena& form, const OneListPerMaterial& lists) {
    const TCurrentContext current(form.GLContext(), form);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    lists.Play();
    SwapBuffers(form.GLContext(), form);
}

// One iteration is one full frame; as many bare frames follow, back to back too, as a bare
// program would draw them: alternating, the bare frame of every quad would leave the caches cold
// for the full frame that culls.
void SceneFrameVsBare(benchmark::State& state) {
    ScopedTempDir dir;
    const auto [width, height] = Sizes[state.range(0)];
    Fixture shared(WriteBoxScene(dir), width, height);
    TfrmScena& form = *shared.form;
    std::unique_ptr<OneListPerMaterial> lists;
    {
        const TCurrentContext current(form.GLContext(), form);
        lists = std::make_unique<OneListPerMaterial>(Scene);
    }
    std::vector<double> bare, full;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        form.FormPaint();
        full.push_back(clock.nsecsElapsed() / 1e6);
    }
    while (bare.size() < full.size()) {
        clock.start();
        DrawBareFrame(form, *lists);
        bare.push_back(clock.nsecsElapsed() / 1e6);
    }
    const Percentiles b = Summarise(bare), f = Summarise(full);
    state.counters["bare_median_ms"] = b.median;
    state.counters["bare_p95_ms"] = b.p95;
    state.counters["frame_median_ms"] = f.median;
    state.counters["frame_p95_ms"] = f.p95;
    state.counters["x_bare"] = f.median / b.median;
    state.counters["walls"] = double(Scene.Walls.size());
    const TCurrentContext current(form.GLContext(), form);
    lists.reset();
}

BENCHMARK(SceneFrameVsBare)
    ->ArgName("size")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(150);

// ---------------------------------------------------------------------------------------------
// The culling against the whole frame.

// The largest scene's grid has its front at z 3.375 (scene units, scaled): standing 0.625 in
// front of it and facing it, the walker sees one face of a box and nothing else.
constexpr TVertex BeforeTheGrid{20, 0.15, 4};

// That face alone, with the largest scene's scale and material, the walker where he stands
// before the grid (there is no floor: the benchmark puts him back before every frame).
std::string WallAloneScene(const ScopedTempDir& dir) {
    dir.Write("t1.bmp", "");
    return dir.Write("wall.tvk",
                     "[Globals]\nMeritko=1.5\nStart=20 0.15 4\nTexturyDir=" + dir.folder() +
                         "\n[m1]\nID=1\nSoubor=t1.bmp\nSirkaNa1=0.5\nVyskaNa1=0.25\n"
                         "[Objekty]\no1=1 12.5 0 2.25 14 0 2.25 14 3 2.25 12.5 3 2.25\n");
}

// One room of the demo's size: floor, ceiling and four walls, the walker in the middle.
std::string OneRoomScene(const ScopedTempDir& dir) {
    dir.Write("checker.bmp", CheckerBmp());
    return dir.Write("room.tvk",
                     "[Globals]\nStart=0 0.15 2\nTexturyDir=" + dir.folder() +
                         "\n[mWall]\nID=1\nSoubor=checker.bmp\nSirkaNa1=0.5\nVyskaNa1=0.5\n"
                         "[Objekty]\n"
                         "oFloor=1 -4 0 -5 4 0 -5 4 0 5 -4 0 5\n"
                         "oCeiling=1 -4 3 5 4 3 5 4 3 -5 -4 3 -5\n"
                         "oNorth=1 -4 0 -5 4 0 -5 4 3 -5 -4 3 -5\n"
                         "oSouth=1 4 0 5 -4 0 5 -4 3 5 4 3 5\n"
                         "oWest=1 -4 0 5 -4 0 -5 -4 3 -5 -4 3 5\n"
                         "oEast=1 4 0 -5 4 0 5 4 3 5 4 3 -5\n");
}

struct CullingCase {
    const char* name;
    std::string (*write)(const ScopedTempDir& dir);
    bool faceTheGrid;  // stand before the largest scene's grid instead of at the start
};

std::string Largest(const ScopedTempDir& dir) {
    SetExecutableFolder(dir.folder());  // its textures are "%e%/"
    return dir.Write("largest.tvk", LargestScene(dir));
}

std::string Demo(const ScopedTempDir&) {
    SetExecutableFolder(TARVIK_ASSETS_DIR);
    return TARVIK_ASSETS_DIR "scene.tvk";
}

std::string TextureHeavy(const ScopedTempDir& dir) {
    WriteTextureScene(dir.folder() + "heavy");
    return dir.folder() + "heavy/scene.tvk";
}

const CullingCase CullingCases[] = {
    {"largest scene, its start", Largest, false},
    {"largest scene, facing the grid", Largest, true},
    {"the faced wall alone", WallAloneScene, false},
    {"demo", Demo, false},
    {"texture-heavy scene", TextureHeavy, false},
    {"one room", OneRoomScene, false},
};

// The window's frame with every run played, as FormPaint draws it otherwise.
void PaintWhole(TfrmScena& form) {
    UpdateMotion(form.Walker(), Scene, WalkerParamsFrom(TFixedSceneSettings()).KeySpeed);
    const TCurrentContext current(form.GLContext(), form);
    RenderFrame(form.Walker(), Scene, TCulling::Off);
    form.DrawOverlay();
    glFlush();
    SwapBuffers(form.GLContext(), form);
}

// One iteration is one culled frame; as many whole frames follow, back to back too: a whole frame
// of a large scene leaves the caches to the next frame cold, which alternating would charge to
// the culled one. The walker is put back before each frame, so the benchmark's place holds
// wherever the floor is.
void CulledVsWhole(benchmark::State& state) {
    const CullingCase& c = CullingCases[state.range(0)];
    const auto [width, height] = Sizes[state.range(1)];
    state.SetLabel(c.name);
    ScopedTempDir dir;
    Fixture shared(c.write(dir), width, height);
    TfrmScena& form = *shared.form;
    TWalker place = WalkerAtStart(Scene, 0);
    if (c.faceTheGrid) {
        PlaceFeet(place, BeforeTheGrid);
        place.UhelY = 0;
    }
    const auto timeFrames = [&](const std::function<void()>& paint) {
        form.Walker() = place;
        QElapsedTimer clock;
        clock.start();
        paint();
        return clock.nsecsElapsed() / 1e6;
    };
    std::vector<double> culled, whole;
    for (auto _ : state) culled.push_back(timeFrames([&] { form.FormPaint(); }));
    while (whole.size() < culled.size()) whole.push_back(timeFrames([&] { PaintWhole(form); }));
    TRunsPlayed runs;
    {
        const TCurrentContext current(form.GLContext(), form);
        runs = RenderFrame(place, Scene);
    }
    const Percentiles f = Summarise(culled), w = Summarise(whole);
    state.counters["frame_median_ms"] = f.median;
    state.counters["frame_p95_ms"] = f.p95;
    state.counters["whole_median_ms"] = w.median;
    state.counters["x_whole"] = f.median / w.median;
    state.counters["runs_played"] = double(runs.played);
    state.counters["runs_total"] = double(runs.total);
}

BENCHMARK(CulledVsWhole)
    ->ArgNames({"scene", "size"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, std::size(CullingCases) - 1, 1), {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(150);

// The frame with tarvik-scene's plan window beside it, following the walker, against the frame
// alone. The walker turns a degree every frame, so the plan repaints his wedge every frame, as
// it does while he moves; each frame's events (the plan's repaint among them) are handled
// within it. One iteration is one frame of each, alternating; x_alone is the ratio of medians.
void SceneFrameWithPlanBeside(benchmark::State& state) {
    ScopedTempDir dir;
    Fixture shared(WriteBoxScene(dir), 640, 480);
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
    return 0;
}
