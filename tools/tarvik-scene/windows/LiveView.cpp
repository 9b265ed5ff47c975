// The live view: the scene window, the plan beside it and the live reload, wired together.
#include "windows/LiveView.h"

#include <QEvent>
#include <QEventLoop>
#include <QScreen>
#include <iostream>

#include "library/PlanGeometry.h"
#include "library/SceneChecks.h"
#include "library/SceneLoad.h"
#include "library/WindowPlacement.h"
#include "platform/Errors.h"
#include "window/GLBackend.h"
#include "windows/LiveReload.h"
#include "windows/PlanEditor.h"
#include "windows/PlanWindow.h"

namespace {

constexpr QSize PlanSize(520, 400);  // wider when its tool bars need it, taller when the scene is

// The window manager's frame around a window: none until it has framed it, after it is shown.
QMargins FrameOf(const QWidget& window) {
    const QRect inner = window.geometry(), outer = window.frameGeometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// Places the plan beside the scene window, moving the scene window where that makes room, and
// once more when the window manager has framed the plan: only then is its frame, part of the
// room it takes, known. A window is moved by its frame's corner, so the frame stands clear of
// the scene window from the start; the move that comes with the frame (the window put inside
// it) sizes the plan to fit it on the screen. Later moves are the author's or the window
// manager's, and left to them.
class PlanPlacement : public QObject {
  public:
    PlanPlacement(TPlanWindow& plan, TfrmScena& scene)
        : QObject(&plan), plan_(plan), scene_(scene) {
        Place();
        plan_.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Move && FrameOf(plan_) != placedWith_) {
            Place();
            plan_.removeEventFilter(this);
        }
        return false;
    }

  private:
    void Place() {
        placedWith_ = FrameOf(plan_);
        const QRect scene = scene_.frameGeometry();
        const QRect screen = scene_.screen() ? scene_.screen()->availableGeometry() : scene;
        // As wide as its widest row of tool bars, so that they show every field.
        const QSize wanted =
            PlanSize.expandedTo({plan_.sizeHint().width(), scene_.height()}).grownBy(placedWith_);
        const TWindowPlaces places = SideBySide(scene, screen, wanted);
        if (places.scene != scene) scene_.setFramePosition(places.scene.topLeft());
        plan_.move(places.plan.topLeft());
        plan_.resize(places.plan.marginsRemoved(placedWith_).size());
    }

    TPlanWindow& plan_;
    TfrmScena& scene_;
    QMargins placedWith_;
};

// The plan window beside the scene window and active, following its walker and moving him on
// request. It shows the scene already, with its tool bars filled for their widths.
void ShowPlanBeside(TPlanWindow& plan, TfrmScena& window) {
    plan.onSendWalker = [&window](double x, double z) {
        window.Walker() = WalkerSentTo(Scene, window.Walker(), x, z);
    };
    plan.onTurnWalker = [&window](double yaw) { window.Walker().UhelY = yaw; };
    plan.onEnd = [&window] { window.close(); };
    window.afterFrame = [&plan, &window] {
        plan.FollowWalker(window.Walker(), HorizontalFieldOfView(window.width(), window.height()));
    };
    new PlanPlacement(plan, window);  // the plan's child
    plan.show();
    plan.activateWindow();
}

// The editing lasts as long as the plan, which holds its undo: Esc closes the scene window
// alone, as it closes the program's, and the plan opens it again where the walker stood.
int EditUntilThePlanCloses(TPlanWindow& plan, TPlanEditor& editor, TfrmScena& window) {
    bool ended = false;
    QEventLoop planAlone;
    const auto end = [&] {
        ended = true;
        window.close();
        planAlone.quit();
    };
    plan.onEnd = end;
    editor.onEnd = [&plan] { plan.close(); };
    editor.onShowScene = [&] {
        if (window.isVisible())
            window.requestActivate();
        else
            planAlone.quit();
    };
    while (!ended) {
        window.ShowModal();
        if (!ended) planAlone.exec();
    }
    return 0;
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
            TReloadTarget{
                [&window](const std::string& file) { return window.ReloadScene(file); },
                [&window](const std::string& text) { window.ShowLoadProblem(text); },
                [&window] { window.FormPaint(); }, [&onScreen] { return onScreen.Facts(); },
                [&window](const std::string& file, std::shared_ptr<const TSceneRead> read) {
                    return window.ReloadScene(file, std::move(read));
                }},
            std::cout, std::cerr);

    std::optional<TPlanEditor> editor;
    if (plan) {
        if (request.edit) editor.emplace(*plan, request.scenePath, std::cerr);
        plan->ShowScene(onScreen.Facts(), CheckScene(onScreen.Facts()));
        if (editor) editor->ShowScene(onScreen.Facts());
        ShowPlanBeside(*plan, window);
        if (live)
            live->onChecked = [&plan, &editor](const SceneFacts& load,
                                               const std::vector<TFinding>& findings) {
                plan->ShowScene(load, findings);
                if (editor) editor->ShowScene(load);
            };
        // An edit's write is loaded at once; the watch then knows the file as written.
        if (editor && live)
            editor->onReload = [&live](std::shared_ptr<const TSceneRead> readBack) {
                live->Reload(std::move(readBack));
            };
        // A drag shows in the scene window as it moves; its write is loaded as any other.
        if (editor)
            editor->onDragShown = [&window](const std::vector<TObjectText>& drag) {
                window.ShowObjectsAs(drag);
            };
        // A Ctrl+click in the scene window is a click on the plan: the wall's line printed, and
        // for the editing, the wall's object selected.
        window.onPickWall = [&plan, &editor](std::size_t wall) {
            if (editor) editor->SelectWall(wall);
            plan->ClickWall(wall);
        };
    }
    if (editor) return EditUntilThePlanCloses(*plan, *editor, window);
    window.ShowModal();
    return 0;
}
