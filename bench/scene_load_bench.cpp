// Loading scenes with textures off: the largest scene the format allows against a bare INI parse
// of the same bytes, and 50 MB files that hold nothing the reader wants.
//
// The bare parse is libinih's ini_parse_string with a handler that keeps nothing: the least any
// INI reader must do with the text. The reader is the whole LoadScene, the file read included.
// Both run cold (the first load in the process, measured before any benchmark) and warm, with
// the warm pair also timed in one loop, turn by turn, so that machine load hits both alike; the
// target is a ratio of at most 3.
#include <benchmark/benchmark.h>
#include <ini.h>
#include <time.h>

#include <chrono>
#include <sstream>
#include <string>

#include "platform/LargeBlocks.h"
#include "platform/Paths.h"
#include "scene/SceneReader.h"
#include "support/LargestScene.h"
#include "support/TestSupport.h"

namespace {

const TextureLoader NoTextures = [](const std::string&, uint32_t&) {};

int KeepNothing(void*, const char*, const char*, const char*) {
    return 1;
}

struct LargestSceneFile {
    ScopedTempDir dir;
    std::string text;
    std::string path;

    LargestSceneFile() {
        SetExecutableFolder(dir.folder());
        text = LargestScene(dir);
        path = dir.Write("largest.tvk", text);
    }
};

const LargestSceneFile& Largest() {
    static const LargestSceneFile file;
    return file;
}

// The time a call takes, wall-clock and on this thread's CPU (user and kernel): on a machine
// shared with other work the CPU time is the steadier of the two.
struct Took {
    double wall = 0;
    double cpu = 0;
};

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

template <typename Call>
Took Time(Call call) {
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuSeconds();
    call();
    const double cpu = ThreadCpuSeconds() - cpuStart;
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count(),
            cpu};
}

Took BareParse(const std::string& text) {
    return Time(
        [&] { benchmark::DoNotOptimize(ini_parse_string(text.c_str(), KeepNothing, nullptr)); });
}

Took Load(TScene& scene, const std::string& path) {
    return Time([&] {
        LoadScene(scene, path, NoTextures);
        benchmark::DoNotOptimize(scene.Walls.size());
    });
}

// The first of each in the process, taken in main before any benchmark runs.
struct ColdTimes {
    Took bare;
    Took reader;
};
ColdTimes Cold;

void BM_ColdBareParse(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(Cold.bare.wall);
    state.counters["cpu_ms"] = 1e3 * Cold.bare.cpu;
}
BENCHMARK(BM_ColdBareParse)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ColdLoadLargestScene(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(Cold.reader.wall);
    state.counters["cpu_ms"] = 1e3 * Cold.reader.cpu;
    state.counters["ratio"] = Cold.reader.wall / Cold.bare.wall;
    state.counters["cpu_ratio"] = Cold.reader.cpu / Cold.bare.cpu;
}
BENCHMARK(BM_ColdLoadLargestScene)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BareParseLargestScene(benchmark::State& state) {
    const std::string& text = Largest().text;
    for (auto _ : state)
        benchmark::DoNotOptimize(ini_parse_string(text.c_str(), KeepNothing, nullptr));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_BareParseLargestScene)->Unit(benchmark::kMillisecond);

void BM_LoadLargestScene(benchmark::State& state) {
    TScene scene;
    for (auto _ : state) {
        LoadScene(scene, Largest().path, NoTextures);
        benchmark::DoNotOptimize(scene.Walls.size());
    }
    state.counters["materials"] = static_cast<double>(scene.Materials.size());
    state.counters["walls"] = static_cast<double>(scene.Walls.size());
    state.counters["bytes"] = static_cast<double>(Largest().text.size());
}
BENCHMARK(BM_LoadLargestScene)->Unit(benchmark::kMillisecond);

// Both in one loop, one after the other in every turn; the time shown is the reader's.
void BM_LoadOverBareParse(benchmark::State& state) {
    TScene scene;
    Took bare, reader;
    for (auto _ : state) {
        const Took parse = BareParse(Largest().text);
        const Took load = Load(scene, Largest().path);
        bare.wall += parse.wall, bare.cpu += parse.cpu;
        reader.wall += load.wall, reader.cpu += load.cpu;
        state.SetIterationTime(load.wall);
    }
    const double turns = static_cast<double>(state.iterations());
    state.counters["bare_ms"] = 1e3 * bare.wall / turns;
    state.counters["reader_ms"] = 1e3 * reader.wall / turns;
    state.counters["ratio"] = reader.wall / bare.wall;
    state.counters["bare_cpu_ms"] = 1e3 * bare.cpu / turns;
    state.counters["reader_cpu_ms"] = 1e3 * reader.cpu / turns;
    state.counters["cpu_ratio"] = reader.cpu / bare.cpu;
}
BENCHMARK(BM_LoadOverBareParse)->UseManualTime()->Unit(benchmark::kMillisecond);

constexpr std::size_t FiftyMegabytes = 50'000'000;

void LoadFile(benchmark::State& state, const std::string& text) {
    ScopedTempDir dir;
    SetExecutableFolder(dir.folder());
    const std::string path = dir.Write("big.tvk", text);
    TScene scene;
    for (auto _ : state) {
        LoadScene(scene, path, NoTextures);
        benchmark::DoNotOptimize(scene.SceneScale);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    SetExecutableFolder(Largest().dir.folder());
}

// 50 MB of keys in many sections, none of them a material or "Objekty".
void BM_Load50MBOfKeys(benchmark::State& state) {
    std::string text;
    text.reserve(FiftyMegabytes + 100);
    for (int i = 0; text.size() < FiftyMegabytes; ++i) {
        if (i % 1000 == 0) text += "[Sekce" + std::to_string(i) + "]\n";
        text += "Klic" + std::to_string(i) + "=1 2 3 4 5 6 7 8 9 10 11 12 13\n";
    }
    LoadFile(state, text);
}
BENCHMARK(BM_Load50MBOfKeys)->Unit(benchmark::kMillisecond)->Iterations(3);

// 50 MB on one line.
void BM_Load50MBOneLine(benchmark::State& state) {
    std::string text = "[Globals]\nStart=";
    while (text.size() < FiftyMegabytes) text += "1.5 2.5 3.5 ";
    LoadFile(state, text);
}
BENCHMARK(BM_Load50MBOneLine)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    KeepLargeBlocksOnTheHeap();  // as the program does at its start
    // The cold pair first, each the first of its kind in the process.
    TScene scene;
    Cold.bare = BareParse(Largest().text);
    Cold.reader = Load(scene, Largest().path);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
