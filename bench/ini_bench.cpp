// INI reading at scene size: one parse, then every key by name; and a 50 MB file without
// an "Objekty" section, loaded whole and asked for its object list.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Ini.h"

namespace {

constexpr int MaterialCount = 200;
// Names k1 to k2800 have 9*2 + 90*3 + 900*4 + 1801*5 = 12,893 characters; counting one separator
// per name that is 15,693 bytes, so raising the count by much more than a hundred passes 16,384.
constexpr int ObjectCount = 2800;  // k1..k2800 fills most of the 16384-byte key listing

std::string SceneText() {
    std::string text = "[Globals]\nMeritko=1\nVyska=1.7\nStart=0 0 0\nTexturyDir=%e%\n";
    for (int m = 1; m <= MaterialCount; ++m) {
        text += "[m" + std::to_string(m) + "]\nID=" + std::to_string(m) +
                "\nTextura=textury\\cihla" + std::to_string(m) +
                ".bmp\nSirkaNa1=0.5\nVyskaNa1=0.5\nPruchozi=0\nPruhledny=0\n";
    }
    text += "[Objekty]\n";
    for (int k = 1; k <= ObjectCount; ++k) {
        // The remainder plus one keeps the material ID within 1 to 200, so each object names a
        // section written above: k199 gets 200, k200 wraps to 1.
        text += "k" + std::to_string(k) + "=" + std::to_string(k % MaterialCount + 1) +
                " 0.0 0.0 -10.5 10.0 0.0 -10.5 10.0 3.0 -10.5 0.0 3.0 -10.5 1\n";
    }
    return text;
}

// What a scene load asks: every section, every material key, every object.
void ReadLikeASceneLoad(const IniFile& file, benchmark::State& state) {
    for (const std::string& section : file.SectionNames()) {
        for (const std::string& key : file.KeyNames(section)) {
            benchmark::DoNotOptimize(file.ReadString(section, key, ""));
        }
    }
    // Lists the object keys once more inside the timed loop, so this call is part of the measured
    // cost; each iteration overwrites the counter with the same count.
    state.counters["objects"] = static_cast<double>(file.KeyNames("Objekty").size());
}

void BM_SceneParseAndReadEveryKey(benchmark::State& state) {
    // Built before the loop, so only parsing and reading are timed.
    const std::string text = SceneText();
    for (auto _ : state) {
        const IniFile file = IniFile::Parse(text);
        ReadLikeASceneLoad(file, state);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SceneParseAndReadEveryKey)->Unit(benchmark::kMillisecond);

// A file on disk, removed at the end of the program.
class TemporaryFile {
  public:
    TemporaryFile(const std::string& name, const std::string& text)
        : path_((std::filesystem::temp_directory_path() / name).string()) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before anything loads it. Binary mode keeps the line ends and the byte count as
        // they are in the text.
        std::ofstream(path_, std::ios::binary) << text;
    }
    ~TemporaryFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

void BM_SceneLoadFromDisk(benchmark::State& state) {
    const TemporaryFile file("tarvik-bench-scene.tvk", SceneText());
    for (auto _ : state) {
        ReadLikeASceneLoad(IniFile::Load(file.path()), state);
    }
}
BENCHMARK(BM_SceneLoadFromDisk)->Unit(benchmark::kMillisecond);

constexpr std::size_t FiftyMegabytes = 50u << 20;

// One value of 52,428,800 digits, so the size lies in a single line and the parser meets just one
// section and one key.
std::string OneLongLine() {
    return "[Globals]\nMeritko=" + std::string(FiftyMegabytes, '7') + "\n";
}

std::string ManyLines() {
    std::string text = "[m1]\n";
    const std::string line = "=1.5 2.5 3.5 4.5 5.5 6.5 7.5 8.5 9.5 10.5 11.5 12.5 13.5 14.5\n";
    // The size is tested before each append, so the text ends at most one header and one line past
    // the limit.
    for (int k = 0; text.size() < FiftyMegabytes; ++k) {
        // Starts a new section every 1,000 keys. At k = 0 this writes [m0] straight after [m1],
        // which leaves m1 empty.
        if (k % 1000 == 0) {
            text += "[m" + std::to_string(k) + "]\n";
        }
        text += "k" + std::to_string(k) + line;
    }
    return text;
}

void LoadAndListObjects(benchmark::State& state, const std::string& text, const char* name) {
    const TemporaryFile file(name, text);
    for (auto _ : state) {
        const IniFile loaded = IniFile::Load(file.path());
        // The section is absent from both texts, so this times a lookup that finds nothing after a
        // full load.
        benchmark::DoNotOptimize(loaded.KeyNames("Objekty"));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_Load50MBOneLine(benchmark::State& state) {
    LoadAndListObjects(state, OneLongLine(), "tarvik-bench-oneline.tvk");
}
BENCHMARK(BM_Load50MBOneLine)->Unit(benchmark::kMillisecond);

void BM_Load50MBManyLines(benchmark::State& state) {
    LoadAndListObjects(state, ManyLines(), "tarvik-bench-manylines.tvk");
}
BENCHMARK(BM_Load50MBManyLines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
