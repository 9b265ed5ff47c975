// Reloading the open scene in place, as a viewer does after each save of the scene file: the
// demo scene read into a fresh model, its textures and display lists made, the old ones
// deleted, and the next frame drawn, swapped and finished. Needs the build's copy of the demo
// scene beside the program (build/scene.tvk and build/textury/). Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x1024x24" ./bench_reload_bench
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <string>

#include "platform/GLBinding.h"
#include "platform/Paths.h"
#include "scene/uScena.h"
#include "window/fScene.h"

namespace {

// The build folder, where the program and the demo scene lie; the benchmark is one below it.
std::string BuildFolder() {
    return QDir(QApplication::applicationDirPath() + "/..").absolutePath().toStdString() + "/";
}

void DemoSceneReloadToFrame(benchmark::State& state) {
    SetExecutableFolder(BuildFolder());  // the scene's "%e%" is the program's folder
    const std::string path = BuildFolder() + "scene.tvk";
    const TFixedSceneSettings settings;
    TfrmScena form(nullptr, settings);
    form.PrepareScene(path);
    form.show();
    QElapsedTimer waited;
    waited.start();
    while (!form.isExposed() && waited.elapsed() < 5000) QApplication::processEvents();
    double loadMs = 0;
    for (auto _ : state) {
        const TReloadOutcome outcome = form.ReloadScene(path);
        if (outcome.error) {
            state.SkipWithError(outcome.error->c_str());
            break;
        }
        loadMs = outcome.loadMs;
        form.FormPaint();
        MakeCurrent(form.GLContext(), form);
        glFinish();
        ReleaseContext(form.GLContext());
    }
    state.counters["materials"] = double(Scene.Materials.size());
    state.counters["walls"] = double(Scene.Walls.size());
    state.counters["last_load_ms"] = loadMs;
}

BENCHMARK(DemoSceneReloadToFrame)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
