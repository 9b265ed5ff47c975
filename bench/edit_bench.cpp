// An edit on the plan of tarvik-scene edit, from the end of the drag to the scene window's next
// frame showing it: the edit gathered on the scene on screen, the file written (atomically,
// synced), the view's reload and its frame (glFinish).
//
// EditToFrame/SCENE moves one object a grid step to and fro: in the demo scene a wall, in the
// largest legal scene (200 materials, 17,485 walls) its first box. Targets: at most 50 ms for
// the demo, 150 ms for the largest.
//
// Run under Xvfb with Mesa, beside the demo scene:
//   xvfb-run -a -s "-screen 0 1280x1024x24" ./bench_edit_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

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

void EditToFrame(benchmark::State& state, SceneCopy& copy, const std::string& key) {
    OpenWindow open(copy.path);
    std::ostringstream discarded;
    TLiveReload live(open.scene, open.form.Sources().Files(), TargetOf(open), discarded, discarded);
    live.Reload();  // settles what the opening stamped
    TSceneFileEditor editor(copy.path, ReadWholeFile(copy.path));
    const auto& objects = open.onScreen.Facts().sources.objects;
    const auto found = std::find_if(objects.begin(), objects.end(),
                                    [&](const TObjectSource& object) { return object.key == key; });
    const std::size_t object = std::size_t(found - objects.begin());

    std::vector<double> times, writes;
    double step = 0.1;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const SceneFacts facts = open.onScreen.Facts();
        const TObjectNumbers numbers = Moved(ObjectNumbersOf(facts, object).value(), {step, 0, 0});
        step = -step;
        TSceneEdit edit(facts);
        edit.SetNumbers(object, numbers);
        const TEditResult result = editor.Apply(facts.ini.Text(), edit.Finish());
        if (result.kind != TEditResult::Kind::Written) state.SkipWithError(result.message.c_str());
        const double written = double(clock.nsecsElapsed()) / 1e6;
        live.Reload();
        editor.Read(open.onScreen.Facts().ini.Text());
        const double ms = written + live.LastOnScreenMs();
        times.push_back(ms);
        writes.push_back(written);
        state.SetIterationTime(ms / 1000);
    }
    std::sort(times.begin(), times.end());
    std::sort(writes.begin(), writes.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["max_ms"] = times.back();
    state.counters["write_median_ms"] = writes[writes.size() / 2];
}

void Demo(benchmark::State& state) {
    static SceneCopy copy;
    copy.path = copy.dir.Write("scene.tvk", ReadWholeFile(DemoScene()));
    EditToFrame(state, copy, "oStenaZapad");
}
BENCHMARK(Demo)
    ->Name("EditToFrame/Demo")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

void Largest(benchmark::State& state) {
    static SceneCopy copy;
    SetMessageBoxHandler([](const MessageBoxCall&) {});  // its empty textures
    SetExecutableFolder(copy.dir.folder());
    copy.path = copy.dir.Write("largest.tvk", LargestScene(copy.dir));
    EditToFrame(state, copy, "k1");
}
BENCHMARK(Largest)
    ->Name("EditToFrame/Largest")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
