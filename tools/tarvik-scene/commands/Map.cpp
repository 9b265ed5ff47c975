// tarvik-scene map: the plan of a scene from above, as a PNG or an SVG picture.
//
// The scene is loaded as check loads it (textures decoded, no OpenGL) and drawn on the page of
// library/PlanPage. Fonts come through Qt's offscreen platform, so no display is needed.
#include <QFontMetrics>
#include <QGuiApplication>
#include <iostream>

#include "commands/Commands.h"
#include "commands/Options.h"
#include "library/NumberText.h"
#include "library/PlanContent.h"
#include "library/PlanPage.h"
#include "library/SceneChecks.h"
#include "library/SceneLoad.h"

namespace {

struct MapRequest {
    std::string scenePath;
    std::string imagePath;
    std::optional<WindowSize> size;
    bool findings = false;  // check's findings drawn where they lie, and listed
};

MapRequest ParseRequest(std::span<char* const> args) {
    Arguments arguments(args);
    MapRequest request;
    if (const auto size = arguments.TakeOption("--size", 1)) request.size = ParseSize((*size)[0]);
    request.findings = arguments.TakeFlag("--findings");
    request.scenePath = arguments.TakeOperand("FILE");
    request.imagePath = arguments.TakeOperand("OUT.png");
    arguments.ExpectEnd();
    return request;
}

bool IsSvg(const std::string& path) {
    return QString::fromStdString(path).endsWith(".svg", Qt::CaseInsensitive);
}

PlanLayout LayOutPage(const PlanBounds& bounds, std::optional<WindowSize> size, int legendHeight) {
    std::optional<PageSize> page;
    if (size) page = PageSize{size->width, size->height};
    const std::optional<PlanLayout> layout = LayOutPlan(bounds, page, legendHeight);
    if (!layout) {
        const PageSize least = SmallestPlanPage();
        throw UsageError("--size leaves no room for the plan beside its legend (at least " +
                         std::to_string(least.width) + "x" + std::to_string(least.height) + ")");
    }
    return *layout;
}

}  // namespace

int RunMap(char* argv0, std::span<char* const> args) {
    const MapRequest request = ParseRequest(args);
    if (const int missing = ReportMissingFile(request.scenePath.c_str())) return missing;

    const SceneLoad load = LoadSceneWithoutGL(request.scenePath, ReaderMessages::Show);
    if (load.error) {
        std::cerr << LoadFailureLine(*load.error) << '\n';
        return 1;
    }
    // Text needs the font database of a GUI application; the offscreen platform needs no display.
    int qtArgc = 3;
    char platformOption[] = "-platform", platform[] = "offscreen";
    char* qtArgv[] = {argv0, platformOption, platform, nullptr};
    QGuiApplication application(qtArgc, qtArgv);

    PlanFindings findings;
    if (request.findings)
        findings = PlanFindingsOf(CheckScene(load.Facts()), FindingWording::WithoutFile);

    const PlanBounds bounds = SceneBounds(load.scene);
    const MaterialLooks looks = MaterialLooksOf(load.Facts());
    Plan plan{load.scene,
              looks,
              LayOutPage(bounds, request.size,
                         PlanLegendHeight(load.scene.Materials.size(), findings.all)),
              1,
              findings,
              std::nullopt};
    plan.gridStep = GridStepFor(plan.layout.frame.pixelsPerUnit);

    const bool saved = IsSvg(request.imagePath)
                           ? SavePlanSvg(plan, bounds, request.imagePath, request.scenePath)
                           : SavePlanPng(plan, bounds, request.imagePath);
    if (!saved) {
        std::cerr << "tarvik-scene: cannot write " << request.imagePath << "\n";
        return 1;
    }
    const PlanPoint origin = plan.layout.frame.ToPage(0, 0);
    std::cout << request.imagePath << ": " << plan.layout.width << "x" << plan.layout.height
              << " px, " << ShortestNumber(plan.layout.frame.pixelsPerUnit)
              << " px per scene unit, x 0 z 0 at (" << ShortestNumber(origin.x) << ", "
              << ShortestNumber(origin.y) << ")\n";
    return 0;
}
