// The live view: the scene window, the plan beside it and the live reload, wired together.
#include "windows/LiveView.h"

#include <QScreen>
#include <iostream>

#include "library/PlanGeometry.h"
#include "library/SceneChecks.h"
#include "library/SceneLoad.h"
#include "platform/Errors.h"
#include "window/GLBackend.h"
#include "windows/LiveReload.h"
#include "windows/PlanWindow.h"

namespace {

// The plan window beside the scene window and active, following its walker and moving him on
// request.
void ShowPlanBeside(TPlanWindow& plan, TfrmScena& window, const SceneFacts& load) {
    plan.ShowScene(load, CheckScene(load));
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
    plan.activateWindow();
}

}  // namespace

int ShowLiveView(const TLiveViewRequest& request) {
    TfrmScena window(nullptr, request.settings);
    TSceneOnScreen onScreen(window);
    // Made before the scene opens, which leaves the pointer to the plan from the start.
    std::optional<TPlanWindow> plan;
    if (request.plan) {
        TPlanWindow& shown = plan.emplace(request.scenePath, std::cout);
        window.SharePointer([&shown] { shown.activateWindow(); });
    }
    try {
        window.PrepareScene(request.scenePath);
    } catch (const SceneLoadError& failure) {
        std::cerr << LoadFailureLine(failure) << '\n';
        return 1;
    } catch (const AppError& failure) {
        std::cerr << "tarvik-scene: " << request.scenePath << ": " << failure.what() << '\n';
        return 1;
    }
    if (request.placeWalker) request.placeWalker(window.Walker());

    std::optional<TLiveReload> live;
    if (request.watch)
        live.emplace(
            request.scenePath, window.Sources().Files(),
            TReloadTarget{[&window](const std::string& file) { return window.ReloadScene(file); },
                          [&window](const std::string& text) { window.ShowLoadProblem(text); },
                          [&window] { window.FormPaint(); },
                          [&onScreen] { return onScreen.Facts(); }},
            std::cout, std::cerr);

    if (plan) {
        ShowPlanBeside(*plan, window, onScreen.Facts());
        if (live)
            live->onChecked = [&plan](const SceneFacts& load,
                                      const std::vector<TFinding>& findings) {
                plan->ShowScene(load, findings);
            };
    }

    window.ShowModal();
    return 0;
}
