// The live reload of tarvik-scene view --watch: how long a save waits before the reload starts,
// and how long the reload of the demo scene takes from its start to the new frame on screen.
//
// The wait is measured from the save (one write of the scene file) to the watch's report of
// it: the coalescing time and the file-change notice. The reload is the scene window's: the
// demo scene loaded anew in place, textures and display lists rebuilt, and one frame drawn
// and swapped; the warning count printed after it is not part of it. Targets: the wait at
// most 150 ms, the reload under 50 ms. Run under Xvfb with Mesa, beside the demo scene:
//   xvfb-run -a -s "-screen 0 1280x1024x24" ./bench_view_reload_bench
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "windows/LiveReload.h"
#include "platform/GLBinding.h"
#include "platform/Paths.h"
#include "support/TestSupport.h"

namespace {

struct Percentiles {
    double median, max;
};

Percentiles Summarise(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

void CoalescingWait(benchmark::State& state) {
    ScopedTempDir dir;
    const std::string scene = dir.Write("s.tvk", "[Globals]\n");
    TSceneWatch watch;
    bool changed = false;
    watch.onChange = [&] { changed = true; };
    watch.Watch({scene});
    std::vector<double> waits;
    QElapsedTimer clock;
    int save = 0;
    for (auto _ : state) {
        changed = false;
        dir.Write("s.tvk", "[Globals]\nVyska=" + std::to_string(++save) + "\n");
        clock.start();
        while (!changed) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        waits.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    const Percentiles wait = Summarise(waits);
    state.counters["wait_median_ms"] = wait.median;
    state.counters["wait_max_ms"] = wait.max;
}
BENCHMARK(CoalescingWait)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The demo scene beside the built program; its textures are found through "%e%".
struct DemoWindow {
    TFixedSceneSettings settings;
    TfrmScena form{nullptr, settings};
    std::string scene = std::string(TARVIK_BINARY_DIR) + "/scene.tvk";

    DemoWindow() {
        SetExecutableFolder(std::string(TARVIK_BINARY_DIR) + "/");
        form.PrepareScene(scene);
        form.show();
        QElapsedTimer waited;
        waited.start();
        while (!form.isExposed() && waited.elapsed() < 10000) QApplication::processEvents();
        for (int i = 0; i < 60; ++i) form.FormPaint();  // the walker lands, caches warm up
    }
};

// The view's own reload, as a save would start it; the line it prints goes nowhere.
void ReloadToFrame(benchmark::State& state) {
    DemoWindow demo;
    std::ostringstream discarded;
    TLiveReload live(
        demo.scene, demo.form.Sources().Files(),
        TReloadTarget{[&](const std::string& file) { return demo.form.ReloadScene(file); },
                      [&](const std::string& text) { demo.form.ShowLoadProblem(text); },
                      [&] {
                          demo.form.FormPaint();
                          MakeCurrent(demo.form.GLContext(), demo.form);
                          glFinish();  // the frame on screen, not only queued
                          ReleaseContext(demo.form.GLContext());
                      }},
        discarded, discarded);
    std::vector<double> reloads;
    for (auto _ : state) {
        live.Reload();
        reloads.push_back(live.LastOnScreenMs());
        state.SetIterationTime(live.LastOnScreenMs() / 1000);
    }
    const Percentiles reload = Summarise(reloads);
    state.counters["reload_median_ms"] = reload.median;
    state.counters["reload_max_ms"] = reload.max;
}
BENCHMARK(ReloadToFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
