// The live reload of tarvik-scene view --watch: how long a save waits before the reload starts,
// and how long the reload takes from its start to the new frame on screen.
//
// CoalescingWait: from the save (one write of the scene file) to the watch's report of it: the
// coalescing time and the file-change notice. Target: at most 150 ms.
//
// ReloadToFrame: the view's own reload of the demo scene (TLiveReload::Reload), from its start to
// the frame on screen; the warning count printed after it is not part of it. Target: under 50 ms.
//
// WindowReload/SCENE/SAVE: the scene window's reload and the frame that shows it (what the view's
// TReloadTarget reload and showFrame do), after a save. Anything the view does beside the window
// (its own check of the scene) is not part of it. SCENE is the demo scene or the texture-heavy
// one (24 JPEGs of 1024 x 1024, 8 BMPs of 512 x 512; its files dated an hour back, so that
// their stamps are trusted); SAVE is a save of the .tvk alone (TvkOnly), or one that also
// changed every texture file's time (AllTextures), which makes the reload decode and upload every
// texture, as every reload did before textures were kept. The bar: the texture-heavy scene's
// TvkOnly reload at most 1.5 times the demo's, in the same run (counter per_demo).
//
// Run under Xvfb with Mesa, beside the demo scene:
//   xvfb-run -a -s "-screen 0 1280x1024x24" ./bench_view_reload_bench
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/GLBinding.h"
#include "platform/Paths.h"
#include "support/OpenWindow.h"
#include "support/TestSupport.h"
#include "support/TextureScene.h"
#include "windows/LiveReload.h"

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

// The view's own reload, as a save would start it; the line it prints goes nowhere.
void ReloadToFrame(benchmark::State& state) {
    OpenWindow demo(DemoScene());
    std::ostringstream discarded;
    TLiveReload live(demo.scene, demo.form.Sources().Files(), TargetOf(demo), discarded, discarded);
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

// The texture-heavy scene, written once, its files dated an hour back.
std::string TextureHeavyScene() {
    static const ScopedTempDir dir;
    static const std::string scene = [] {
        const std::string folder = dir.folder() + "heavy";
        WriteTextureScene(folder);
        const auto hourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            std::filesystem::last_write_time(entry.path(), hourAgo);
        return folder + "/scene.tvk";
    }();
    return scene;
}

// A save of the scene file: its bytes written again.
void SaveAgain(const std::string& scene) {
    std::ifstream in(scene, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::ofstream(scene, std::ios::binary) << text;
}

// Every texture file's time moved a second on, its bytes unchanged.
void TouchTextures(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        if (file.ends_with(".tvk") || !std::filesystem::exists(file)) continue;
        const auto time = std::filesystem::last_write_time(file);
        std::filesystem::last_write_time(file, time + std::chrono::seconds(1));
    }
}

enum class Save { TvkOnly, AllTextures };

std::map<std::string, double> TvkOnlyMedianMs;  // by scene, for the bar

void WindowReload(benchmark::State& state, const std::string& name,
                  const std::function<std::string()>& scenePath, Save save) {
    OpenWindow open(scenePath());
    const TReloadTarget target = TargetOf(open);
    const std::vector<std::string> files = open.form.Sources().Files();
    target.reload(open.scene);  // the first reload settles what the opening stamped
    std::vector<double> reloads;
    std::size_t decoded = 0;
    for (auto _ : state) {
        SaveAgain(open.scene);
        if (save == Save::AllTextures) TouchTextures(files);
        QElapsedTimer clock;
        clock.start();
        const TReloadOutcome outcome = target.reload(open.scene);
        target.showFrame();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (outcome.error) state.SkipWithError(outcome.error->c_str());
        decoded = outcome.texturesDecoded;
        reloads.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    const Percentiles reload = Summarise(reloads);
    state.counters["median_ms"] = reload.median;
    state.counters["max_ms"] = reload.max;
    state.counters["decoded"] = double(decoded);
    if (save != Save::TvkOnly) return;
    TvkOnlyMedianMs[name] = reload.median;
    if (name != "Demo" && TvkOnlyMedianMs.contains("Demo"))
        state.counters["per_demo"] = reload.median / TvkOnlyMedianMs["Demo"];
}

// WindowReload/SCENE/SAVE, each save for both scenes in turn: the demo's TvkOnly first, for the
// bar.
const bool WindowReloadsRegistered = [] {
    using SceneOf = std::string (*)();
    for (const auto& [saveName, save, iterations] :
         {std::tuple{"TvkOnly", Save::TvkOnly, 30},
          std::tuple{"AllTextures", Save::AllTextures, 15}}) {
        for (const auto& [name, scene] :
             {std::pair<std::string, SceneOf>{"Demo", DemoScene},
              std::pair<std::string, SceneOf>{"TextureHeavy", TextureHeavyScene}}) {
            benchmark::RegisterBenchmark(("WindowReload/" + name + "/" + saveName).c_str(),
                                         [name, scene, save](benchmark::State& state) {
                                             WindowReload(state, name, scene, save);
                                         })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(iterations);
        }
    }
    return true;
}();

}  // namespace
