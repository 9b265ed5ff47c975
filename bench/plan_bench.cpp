// The plan window's drawing over the largest legal scene (17,485 walls) at 1024 x 768: the whole
// plan, drawn when the view, the scene or the walker's storey changes, and the repaint that
// follows the walker (the cached plan and his wedge). The target is at most 8 ms for a repaint,
// so that the plan follows the walker at 60 Hz beside the scene window. And the editing's share
// of a repaint while a wall is dragged: where it snaps, what it would write and its readout,
// within the same 8 ms.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRegion>

#include "library/EditSession.h"
#include "library/PlanDrawing.h"
#include "library/SceneChecks.h"
#include "library/SceneLoad.h"
#include "platform/Paths.h"
#include "support/LargestScene.h"
#include "windows/PlanWindow.h"

namespace {

constexpr int Width = 1024, Height = 768;

struct LargestPlan {
    ScopedTempDir dir;
    std::string path;
    SceneLoad load;
    std::vector<TFinding> findings;
    LargestPlan() {
        SetExecutableFolder(dir.folder());
        path = dir.Write("largest.tvk", LargestScene(dir));
        load = LoadSceneWithoutGL(path, ReaderMessages::Keep);
        findings = CheckScene(load.Facts());
    }
};

const LargestPlan& Largest() {
    static const LargestPlan plan;
    return plan;
}

void DrawWholePlan(QPainter& painter, const LargestPlan& largest, const MaterialLooks& looks,
                   const PlanFindings& marks) {
    const PlanView view = FitView(SceneBounds(largest.load.scene), Width, Height);
    const PlanLayout layout = view.LayoutFor(Width, Height);
    const Plan plan{largest.load.scene, looks, layout, GridStepFor(view.pixelsPerUnit), marks,
                    std::optional(0.9)};
    painter.setFont(PlanFont());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(0, 0, Width, Height), Qt::white);
    DrawScenePlan(painter, plan,
                  {layout.frame.minX, layout.frame.minX + Width / view.pixelsPerUnit,
                   layout.frame.minZ, layout.frame.minZ + Height / view.pixelsPerUnit});
}

void BM_WholePlan(benchmark::State& state) {
    const LargestPlan& largest = Largest();
    const MaterialLooks looks = MaterialLooksOf(largest.load.Facts());
    const PlanFindings marks = PlanFindingsOf(largest.findings, FindingWording::WithFile);
    QPixmap page(Width, Height);
    for (auto _ : state) {
        QPainter painter(&page);
        DrawWholePlan(painter, largest, looks, marks);
    }
    state.counters["walls"] = double(largest.load.scene.Walls.size());
    state.counters["findings"] = double(marks.all.size());
    state.counters["marked"] = double(marks.marked.size());
}
BENCHMARK(BM_WholePlan)->Unit(benchmark::kMillisecond)->MinTime(2);

// The same plan without check's marks: what the walls and floors cost alone.
void BM_WholePlanWithoutFindings(benchmark::State& state) {
    const LargestPlan& largest = Largest();
    const MaterialLooks looks = MaterialLooksOf(largest.load.Facts());
    QPixmap page(Width, Height);
    for (auto _ : state) {
        QPainter painter(&page);
        DrawWholePlan(painter, largest, looks, {});
    }
}
BENCHMARK(BM_WholePlanWithoutFindings)->Unit(benchmark::kMillisecond)->MinTime(2);

// What a frame in which the walker turned costs the plan window: the cached plan and his wedge
// over where his wedge was and is, as the window repaints it.
void BM_WalkerRepaint(benchmark::State& state) {
    const LargestPlan& largest = Largest();
    QPixmap cache(Width, Height);
    {
        QPainter painter(&cache);
        DrawWholePlan(painter, largest, MaterialLooksOf(largest.load.Facts()),
                      PlanFindingsOf(largest.findings, FindingWording::WithFile));
    }
    QPixmap window(Width, Height);
    const QPointF feet(Width / 2.0, Height / 2.0);
    constexpr double FieldOfView = 52;
    double yaw = 0;
    for (auto _ : state) {
        QPainter painter(&window);
        painter.setClipRegion(QRegion(WalkerReach(feet, yaw, FieldOfView)) +
                              WalkerReach(feet, yaw + 1, FieldOfView));
        yaw += 1;
        painter.drawPixmap(0, 0, cache);
        painter.setRenderHint(QPainter::Antialiasing);
        DrawWalker(painter, feet, yaw, FieldOfView);
    }
}
BENCHMARK(BM_WalkerRepaint)->Unit(benchmark::kMillisecond)->MinTime(2);

// A pointer move while a wall is dragged across the largest scene: the session follows it, and
// the plan's repaint asks what the drag would write, what it snaps to and its readout.
void BM_EditDragStep(benchmark::State& state) {
    const LargestPlan& largest = Largest();
    TEditSession session(largest.path);
    session.ShowScene(largest.load.Facts());
    const TZed& wall = largest.load.scene.Walls[largest.load.sources.objects.back().firstWall];
    TPlanPointer pointer;
    pointer.pixelsPerUnit = 20;
    pointer.at = {(wall.P1.x + wall.P2.x) / 2, (wall.P1.z + wall.P2.z) / 2};
    session.Press(pointer);
    double step = 0;
    std::size_t outcomes = 0;
    for (auto _ : state) {
        step = step > 3 ? 0 : step + 0.37;
        TPlanPointer moved = pointer;
        moved.at.x += step;
        session.DragTo(moved);
        outcomes += session.Preview().has_value() + session.SnapMark().has_value();
        benchmark::DoNotOptimize(session.Readout());
    }
    state.counters["outcomes"] = double(outcomes);
}
BENCHMARK(BM_EditDragStep)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
