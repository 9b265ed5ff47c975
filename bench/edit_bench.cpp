// An edit on the plan of tarvik-scene edit, as the scene window shows it.
//
// DragToFrame/SCENE: a drag under way, from a move of the pointer to the scene window's next
// frame showing it (glFinish): the drag's outcome worded as the edit would write it, the moved
// object's walls made by the reader and only the materials whose walls changed compiled again,
// and the frame. Nothing is written. Targets: 60 Hz on the demo (16.7 ms), 30 Hz on the largest
// legal scene (33 ms).
//
// EditToFrame/SCENE/PROOF: the drag's end, to the frame showing it: the edit gathered on the
// scene on screen and proven, the file written (atomically, synced), the view's reload and its
// frame. With the proof handed on, the reload takes the proof's reading of the text and puts the
// changed object's walls in place; without, it parses, reads and compiles the whole file, as
// before. Targets on a quiet machine: 10 ms on the demo, 20 ms on the largest.
//
// Each moves one object a grid step to and fro: in the demo scene a wall, in the largest legal
// scene (200 materials, 17,485 walls) its first box.
//
// Run under Xvfb with Mesa, beside the demo scene:
//   xvfb-run -a -s "-screen 0 1280x1024x24" ./bench_edit_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "library/DragView.h"
#include "library/PlanEdits.h"
#include "library/SceneFileEdits.h"
#include "library/SceneText.h"
#include "platform/Messages.h"
#include "support/LargestScene.h"
#include "support/OpenWindow.h"
#include "support/TestSupport.h"

namespace {

// A copy of the scene file to edit, in a folder of its own; its textures are found where the
// original's are.
struct SceneCopy {
    ScopedTempDir dir;
    std::string path;
};

std::size_t ObjectNamed(const SceneFacts& facts, const std::string& key) {
    const auto& objects = facts.sources.objects;
    const auto found = std::find_if(objects.begin(), objects.end(),
                                    [&](const TObjectSource& object) { return object.key == key; });
    return std::size_t(found - objects.begin());
}

void Report(benchmark::State& state, std::vector<double>& times) {
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["max_ms"] = times.back();
}

void DragToFrame(benchmark::State& state, SceneCopy& copy, const std::string& key) {
    OpenWindow open(copy.path);
    const TReloadTarget target = TargetOf(open);
    const SceneFacts facts = open.onScreen.Facts();
    const std::size_t object = ObjectNamed(facts, key);
    const TObjectNumbers numbers = ObjectNumbersOf(facts, object).value();
    std::vector<double> times, shows;
    int step = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        step = (step + 1) % 20;  // a drag along x, a grid step a move, and back to the start
        const TDragOutcome outcome{{{object, Moved(numbers, {0.1 * step, 0, 0})}}, {}, {}, 0};
        if (!open.form.ShowObjectsAs(DragTextsOf(facts, outcome)))
            state.SkipWithError("the drag was not shown");
        shows.push_back(double(clock.nsecsElapsed()) / 1e6);
        target.showFrame();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        times.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    open.form.ShowObjectsAs({});
    Report(state, times);
    // Until the frame begins: the drag's walls made and their materials compiled.
    std::sort(shows.begin(), shows.end());
    state.counters["shown_median_ms"] = shows[shows.size() / 2];
}

void EditToFrame(benchmark::State& state, SceneCopy& copy, const std::string& key,
                 bool proofHandedOn) {
    OpenWindow open(copy.path);
    std::ostringstream discarded;
    TLiveReload live(open.scene, open.form.Sources().Files(), TargetOf(open), discarded, discarded);
    live.Reload();  // settles what the opening stamped
    TSceneFileEditor editor(copy.path, ReadWholeFile(copy.path));
    const std::size_t object = ObjectNamed(open.onScreen.Facts(), key);

    std::vector<double> times, writes, loads;
    double step = 0.1;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const SceneFacts facts = open.onScreen.Facts();
        const TObjectNumbers numbers = Moved(ObjectNumbersOf(facts, object).value(), {step, 0, 0});
        step = -step;
        TSceneEdit edit(facts);
        edit.SetNumbers(object, numbers);
        std::shared_ptr<const TSceneRead> readBack;
        const TEditResult result = editor.Apply(facts.ini.Text(), edit.Finish(&readBack));
        if (result.kind != TEditResult::Kind::Written) state.SkipWithError(result.message.c_str());
        const double written = double(clock.nsecsElapsed()) / 1e6;
        live.Reload(proofHandedOn ? readBack : nullptr);
        editor.Read(open.onScreen.Facts().ini.Text());
        const double ms = written + live.LastOnScreenMs();
        times.push_back(ms);
        writes.push_back(written);
        loads.push_back(live.LastOnScreenMs());
        state.SetIterationTime(ms / 1000);
    }
    Report(state, times);
    // The write (the proof, the file written and synced) and the load to the frame apart: the
    // sync's time follows the disk's load.
    std::sort(writes.begin(), writes.end());
    state.counters["write_median_ms"] = writes[writes.size() / 2];
    std::sort(loads.begin(), loads.end());
    state.counters["load_median_ms"] = loads[loads.size() / 2];
}

SceneCopy& Demo() {
    static SceneCopy copy;
    const std::string demo = DemoScene();  // its textures through "%e%"
    if (copy.path.empty()) copy.path = copy.dir.Write("scene.tvk", ReadWholeFile(demo));
    return copy;
}

SceneCopy& Largest() {
    static SceneCopy copy;
    SetMessageBoxHandler([](const MessageBoxCall&) {});  // its empty textures
    SetExecutableFolder(copy.dir.folder());
    if (copy.path.empty()) copy.path = copy.dir.Write("largest.tvk", LargestScene(copy.dir));
    return copy;
}

void DragDemo(benchmark::State& state) {
    DragToFrame(state, Demo(), "oStenaZapad");
}
void DragLargest(benchmark::State& state) {
    DragToFrame(state, Largest(), "k1");
}
void EditDemo(benchmark::State& state, bool proof) {
    EditToFrame(state, Demo(), "oStenaZapad", proof);
}
void EditLargest(benchmark::State& state, bool proof) {
    EditToFrame(state, Largest(), "k1", proof);
}

BENCHMARK(DragDemo)
    ->Name("DragToFrame/Demo")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);
BENCHMARK_CAPTURE(EditDemo, proof, true)
    ->Name("EditToFrame/Demo/ProofHandedOn")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
BENCHMARK_CAPTURE(EditDemo, full, false)
    ->Name("EditToFrame/Demo/FullReload")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
BENCHMARK(DragLargest)
    ->Name("DragToFrame/Largest")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);
BENCHMARK_CAPTURE(EditLargest, proof, true)
    ->Name("EditToFrame/Largest/ProofHandedOn")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(EditLargest, full, false)
    ->Name("EditToFrame/Largest/FullReload")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
