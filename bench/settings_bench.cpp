// The settings form: reading and writing Setup.ini (eight keys, each its own file operation,
// as the settings file is never kept open), and creating the program's two lasting forms.
#include <benchmark/benchmark.h>

#include "platform/Paths.h"
#include "support/TestSupport.h"
#include "ui/fMenu.h"
#include "ui/fSetup.h"

namespace {

void BM_LoadSettings(benchmark::State& state) {
    ScopedTempDir dir;
    SetExecutableFolder(dir.folder());
    TfrmSetup form;
    const std::string path = dir.folder() + "Setup.ini";
    form.SaveSettings(path);
    for (auto _ : state) form.LoadSettings(path);
}
BENCHMARK(BM_LoadSettings)->Unit(benchmark::kMicrosecond);

void BM_SaveSettings(benchmark::State& state) {
    ScopedTempDir dir;
    SetExecutableFolder(dir.folder());
    TfrmSetup form;
    const std::string path = dir.folder() + "Setup.ini";
    for (auto _ : state) form.SaveSettings(path);
}
BENCHMARK(BM_SaveSettings)->Unit(benchmark::kMicrosecond);

// What the program does before its menu shows: the menu with its open dialog, and the
// settings form reading Setup.ini.
void BM_CreateMenuAndSetup(benchmark::State& state) {
    ScopedTempDir dir;
    SetExecutableFolder(dir.folder());
    for (auto _ : state) {
        TfrmMenu menu;
        TfrmSetup setup;
        menu.UseSetupForm(setup);
        benchmark::DoNotOptimize(&setup);
    }
}
BENCHMARK(BM_CreateMenuAndSetup)->Unit(benchmark::kMillisecond);

}  // namespace
