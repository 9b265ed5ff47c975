// The live view: the scene window, the plan beside it and the live reload, wired together.
#include "windows/LiveView.h"

#include <QScreen>
#include <iostream>

#include "library/Findings.h"
#include "library/PlanGeometry.h"
#include "library/SceneLoad.h"
#include "platform/Errors.h"
#include "window/GLBackend.h"
#include "windows/LiveReload.h"
#include "windows/PlanWindow.h"

namespace {

// The plan window beside the scene window, following its walker and moving him on request;
// the scene window shares the pointer with it. The scene is the one on screen, loaded again
// without GL for its textures' colours and check's findings.
void ShowPlanBeside(TPlanWindow& plan, TfrmScena& window, const std::string& scenePath) {
    window.SharePointer(true);
    auto load =
        std::make_shared<const SceneLoad>(LoadSceneWithoutGL(scenePath, ReaderMessages::Keep));
    plan.ShowScene(load, CheckScene(*load, scenePath));
    plan.onSendWalker = [&window](double x, double z) {
        window.Walker() = WalkerSentTo(Scene, window.Walker(), x, z);
    };
    plan.onTurnWalker = [&window](double yaw) { window.Walker().UhelY = yaw; };
    plan.onEnd = [&window] { window.close(); };
    window.afterFrame = [&plan, &window] {
        plan.FollowWalker(window.Walker(), HorizontalFieldOfView(window.width(), window.height()));
    };
    // On the side of the scene window with more room, as high as it.
    const QRect scene = window.geometry();
    const int width = 520, height = std::max(scene.height(), 400), gap = 8;
    const QRect screen = window.screen() ? window.screen()->availableGeometry() : scene;
    const bool right = screen.right() - scene.right() >= scene.left() - screen.left();
    plan.resize(width, height);
    plan.move(right ? std::min(scene.right() + gap, screen.right() - width)
                    : std::max(screen.left(), scene.left() - gap - width),
              scene.top());
    plan.show();
}

}  // namespace

int ShowLiveView(const TLiveViewRequest& request) {
    TfrmScena window(nullptr, request.settings);
    try {
        window.PrepareScene(request.scenePath);
    } catch (const SceneLoadError& failure) {
        std::cerr << LoadFailureLine(failure.Place(), failure.what()) << '\n';
        return 1;
    } catch (const AppError& failure) {
        std::cerr << ReloadFailureLine(request.scenePath, failure.what(), std::nullopt) << '\n';
        return 1;
    }
    if (request.placeWalker) request.placeWalker(window.Walker());

    std::optional<TLiveReload> live;
    if (request.watch)
        live.emplace(
            request.scenePath, window.Sources().Files(),
            TReloadTarget{[&window](const std::string& file) { return window.ReloadScene(file); },
                          [&window](const std::string& text) { window.ShowLoadProblem(text); },
                          [&window] { window.FormPaint(); }},
            std::cout, std::cerr);

    std::optional<TPlanWindow> plan;
    if (request.plan) {
        plan.emplace(request.scenePath, std::cout);
        ShowPlanBeside(*plan, window, request.scenePath);
        if (live)
            live->onChecked = [&plan](std::shared_ptr<const SceneLoad> load,
                                      const SceneFindings& findings) {
                plan->ShowScene(std::move(load), findings);
            };
    }

    window.ShowModal();
    return 0;
}
