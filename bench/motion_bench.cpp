// One frame of the walker's motion over scenes of 1,000 and about 17,000 walls (the largest
// scene the file format allows: 2,800 boxes of six faces and a floor).
#include <benchmark/benchmark.h>

#include "scene/Walker.h"

namespace {

// A floor at 0 and a grid of unit boxes standing on it, 3 units apart, cut to `wallCount`
// walls. The walker walks down an aisle between the rows, so every wall is tested and none
// stops him.
TScene MakeBoxField(int wallCount) {
    TScene scene;
    const TMaterial* solid = &scene.Materials.emplace_back();
    scene.Walls.push_back(
        TZed{{-500, 0, -500}, {500, 0, -500}, {500, 0, 500}, {-500, 0, 500}, solid, "f", PlaneY});
    for (int i = 0; static_cast<int>(scene.Walls.size()) < wallCount; ++i) {
        const double x0 = 3.0 * (i % 60) - 90, z0 = 3.0 * (i / 60) - 70;
        const double x1 = x0 + 1, z1 = z0 + 1, y0 = 0, y1 = 1;
        const TZed faces[] = {
            {{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, solid, "b1", PlaneX},
            {{x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0}, solid, "b2", PlaneX},
            {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, solid, "b3", PlaneY},
            {{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}, solid, "b4", PlaneY},
            {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}, solid, "b5", PlaneZ},
            {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, solid, "b6", PlaneZ},
        };
        for (const TZed& face : faces) {
            if (static_cast<int>(scene.Walls.size()) < wallCount) scene.Walls.push_back(face);
        }
    }
    return scene;
}

// A walker standing on the floor in an aisle, walking forward along -z.
TWalker WalkerInAisle(const TScene& scene) {
    TWalker walker = WalkerAtStart(scene, RestingFallStep);
    PlaceFeet(walker, {-1.0, 0.1003, 0});  // between the columns of boxes
    walker.KeyFlags = KeyForward;
    return walker;
}

// Second argument: 1 when the crouch key was just let go, so the frame also tests every wall
// for room to stand up.
void BM_WalkForward(benchmark::State& state) {
    TScene scene = MakeBoxField(static_cast<int>(state.range(0)));
    const bool standUp = state.range(1) != 0;
    TWalker start = WalkerInAisle(scene);
    if (standUp) start.EyeHeight = scene.CrouchHeight;
    for (auto _ : state) {
        TWalker walker = start;
        UpdateMotion(walker, scene, 10);
        benchmark::DoNotOptimize(walker);
        if (walker.PosZ != start.PosZ + 0.2 || walker.EyeHeight != scene.StandHeight) {
            state.SkipWithError("the walker did not walk freely");
            break;
        }
    }
    state.counters["walls"] = static_cast<double>(scene.Walls.size());
}

}  // namespace

BENCHMARK(BM_WalkForward)
    ->Args({1000, 0})
    ->Args({16801, 0})
    ->Args({1000, 1})
    ->Args({16801, 1})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
