// Loading scenes with textures off: the largest scene the format allows, and 50 MB files that
// hold nothing the reader wants.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "platform/Paths.h"
#include "scene/SceneReader.h"
#include "support/TestSupport.h"

namespace {

const TextureLoader NoTextures = [](const std::string&, uint32_t&) {};

// 200 materials with their (empty) texture files, and as many boxes with all six faces as the
// 16384-byte key listing of "Objekty" holds: 2730 keys of the form k1234.
std::string LargestScene(const ScopedTempDir& dir) {
    std::ostringstream text;
    text << "[Globals]\nMeritko=1.5\nStart=0 0 5\nNatoceni=0 90\n";
    for (int id = 0; id < 200; ++id) {
        dir.Write("t" + std::to_string(id).append(".bmp"), "");
        text << "[m" << id << "]\nID=" << id << "\nSoubor=t" << id << ".bmp"
             << "\nSirkaNa1=0.5\nVyskaNa1=0.25\nPruchozi=0\nPruhledny=0\n";
    }
    text << "[Objekty]\n";
    for (int key = 1000; key < 1000 + 2800; ++key) {
        text << "k" << key << "=" << key % 200 << " " << key % 37 << ".5 0 -" << key % 23
             << ".25 1.5 2.5 3 1 1 1 1 1 1\n";
    }
    return text.str();
}

void BM_LoadLargestScene(benchmark::State& state) {
    ScopedTempDir dir;
    SetExecutableFolder(dir.folder());
    const std::string path = dir.Write("largest.tvk", LargestScene(dir));
    TScene scene;
    for (auto _ : state) {
        LoadScene(scene, path, NoTextures);
        benchmark::DoNotOptimize(scene.Walls.size());
    }
    state.counters["materials"] = static_cast<double>(scene.Materials.size());
    state.counters["walls"] = static_cast<double>(scene.Walls.size());
}
BENCHMARK(BM_LoadLargestScene)->Unit(benchmark::kMillisecond);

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

BENCHMARK_MAIN();
