// What a scene costs outside Tarvik: the file manager's thumbnail and the glTF export.
//
// Thumbnail256/<scene>: `tarvik-scene thumbnail SCENE OUT.png 256` as a file manager starts it:
// a new process with no display (env -i), wall-clock time from start to exit, with everything
// it pays: the child process, the display-less GL context, loading, drawing, the PNG.
// Thumbnail256InSandbox/<scene>: the same inside the sandbox GNOME's thumbnail factory builds
// (support/FactorySandbox.h), bubblewrap's own cost included; the scene's textures beside it
// are then out of sight and drawn shaded. Skipped where bubblewrap cannot make a sandbox.
// Export/<scene>: ExportGltf in this process, into a .glb: reading the scene, the pictures
// (BMP and TGA encoded as PNG), the model and tinygltf's writing; the counter glbBytes is the
// file's size.
// The scenes: the demo scene; the texture-heavy scene of the texture benchmark (24 JPEGs of
// 1024 x 1024, 8 BMPs of 512 x 512; bench_texture_bench --write-scene makes it); the largest
// legal scene (support/LargestScene.h: 200 materials, 17,485 walls, textures that fail to read).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <memory>

#include "library/GltfExport.h"
#include "platform/Paths.h"
#include "scene/SceneReader.h"
#include "support/FactorySandbox.h"
#include "support/LargestScene.h"
#include "support/TestSupport.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Starts the program with the words and no environment, and waits for it; its exit status.
int RunClean(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    char* noEnvironment[] = {nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), noEnvironment) != 0) return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The three scenes, written once into one folder for the whole run.
struct Scenes {
    ScopedTempDir dir;
    std::map<std::string, std::string> paths;

    Scenes() {
        paths["Demo"] = TARVIK_BINARY_DIR "/scene.tvk";
        RunClean({TARVIK_BINARY_DIR "/bench/bench_texture_bench", "--write-scene",
                  dir.folder() + "heavy"});
        paths["TextureHeavy"] = dir.folder() + "heavy/scene.tvk";
        ScopedTempDir largest;  // its textures, written beside the scene below
        const std::string text = LargestScene(largest);
        fs::copy(largest.path(), dir.path() / "largest", fs::copy_options::recursive);
        paths["Largest"] =
            dir.Write("largest/scene.tvk", ReplaceAll(text, "%e%/", dir.folder() + "largest/"));
    }
};

Scenes& AllScenes() {
    static Scenes scenes;
    return scenes;
}

void Thumbnail256(benchmark::State& state, const std::string& name) {
    const std::string scene = AllScenes().paths.at(name);
    const std::string out = AllScenes().dir.folder() + "thumb.png";
    for (auto _ : state) {
        if (RunClean({TARVIK_BINARY_DIR "/tarvik-scene", "thumbnail", scene, out, "256"}) != 0)
            state.SkipWithError("thumbnail failed");
    }
}

void Thumbnail256InSandbox(benchmark::State& state, const std::string& name) {
    const std::string scene = AllScenes().paths.at(name);
    const std::string out = AllScenes().dir.folder() + "sandbox";
    fs::create_directories(out);
    const std::vector<std::string> words = FactorySandboxWords(TARVIK_BINARY_DIR, scene, out, 256);
    if (RunClean({"/usr/bin/bwrap", "--ro-bind", "/", "/", "--unshare-all", "true"}) != 0) {
        state.SkipWithError("bubblewrap cannot make a sandbox here");
        return;
    }
    for (auto _ : state) {
        if (RunClean(words) != 0) state.SkipWithError("thumbnail failed");
    }
}

void Export(benchmark::State& state, const std::string& name) {
    const std::string scene = AllScenes().paths.at(name);
    const std::string out = AllScenes().dir.folder() + "scene.glb";
    for (auto _ : state) {
        if (!ExportGltf(scene, out, "bench").ok()) state.SkipWithError("export failed");
    }
    state.counters["glbBytes"] = double(fs::file_size(out));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    SetExecutableFolder(TARVIK_BINARY_DIR "/");          // "%e%" of the demo scene, as for the tool
    SetMessageBoxHandler([](const MessageBoxCall&) {});  // the largest scene's empty textures
    for (const char* name : {"Demo", "TextureHeavy", "Largest"}) {
        benchmark::RegisterBenchmark((std::string("Thumbnail256/") + name).c_str(), Thumbnail256,
                                     std::string(name))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("Thumbnail256InSandbox/") + name).c_str(),
                                     Thumbnail256InSandbox, std::string(name))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("Export/") + name).c_str(), Export,
                                     std::string(name))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
