// tarvik-scene view: the scene window without the menu, and with --watch its live reload.
#include "View.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <set>

#include "Check.h"
#include "Commands.h"
#include "Options.h"
#include "PlanGeometry.h"
#include "PlanWindow.h"
#include "SceneLoad.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "window/GLBackend.h"
#include "window/UserSettings.h"
#include "window/fScene.h"

namespace fs = std::filesystem;

namespace {

// What the program would open the scene with: Setup.ini over the initial values.
TFixedSceneSettings SettingsOfTheProgram() {
    return TFixedSceneSettings(ReadSettingsFile(SettingsFileName()));
}

struct ViewRequest {
    std::string scenePath;
    bool watch = false;
    bool plan = false;  // the plan window beside the scene
    ViewPoint viewPoint;
    TFixedSceneSettings settings;
};

// The settings are the given ones with the command line's options in their place.
ViewRequest ParseRequest(std::span<char* const> args, const TFixedSceneSettings& settings) {
    Arguments arguments(args);
    ViewRequest request;
    request.settings = settings;
    request.watch = arguments.TakeFlag("--watch");
    request.plan = arguments.TakeFlag("--plan");
    if (const auto size = arguments.TakeOption("--size", 1)) {
        const WindowSize given = ParseSize((*size)[0]);
        request.settings.windowWidth = given.width;
        request.settings.windowHeight = given.height;
    }
    request.viewPoint = TakeViewPoint(arguments);
    TakeWalkerSettings(arguments, request.settings);
    request.scenePath = arguments.TakeOperand("FILE");
    arguments.ExpectEnd();
    return request;
}

// A failed load as check words it ("FILE:LINE: error: [section] key: load fails: message");
// any other failure (a missing file, no pixel format) with the file's name.
std::string FailureLine(const std::string& path, const std::string& message,
                        const std::optional<TValuePlace>& failedValue) {
    if (failedValue) return LoadFailureLine(*failedValue, message);
    return "tarvik-scene: " + path + ": " + message;
}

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

// ---------------------------------------------------------------------------------------------
// Watching.

TSceneWatch::TSceneWatch(int coalesceMs) {
    quiet_.setSingleShot(true);
    quiet_.setTimerType(Qt::PreciseTimer);
    quiet_.setInterval(coalesceMs);
    QObject::connect(&quiet_, &QTimer::timeout, [this] { BurstOver(); });
    QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged, [this] { quiet_.start(); });
    QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, [this] { FolderChanged(); });
}

TSceneWatch::Stamp TSceneWatch::StampOf(const std::string& file) {
    std::error_code error;
    Stamp stamp;
    stamp.exists = fs::is_regular_file(file, error);
    if (!stamp.exists) return stamp;
    stamp.time = fs::last_write_time(file, error);
    stamp.size = fs::file_size(file, error);
    return stamp;
}

void TSceneWatch::Watch(const std::vector<std::string>& files) {
    stamps_.clear();
    for (const std::string& file : files) {
        std::error_code error;
        const fs::path absolute = fs::absolute(NativePath(file), error).lexically_normal();
        if (!error) stamps_[absolute.string()] = StampOf(absolute.string());
    }
    Rewatch();
}

// Re-adding every path follows a file that an editor replaced by renaming a new one over it:
// the watch on the old file's path saw it go and watches nothing since.
void TSceneWatch::Rewatch() {
    if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
    if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
    std::set<QString> files, folders;
    for (const auto& [file, stamp] : stamps_) {
        if (stamp.exists) files.insert(QString::fromStdString(file));
        const fs::path folder = fs::path(file).parent_path();
        std::error_code error;
        if (fs::is_directory(folder, error))
            folders.insert(QString::fromStdString(folder.string()));
    }
    // The folders tell of files renamed into place, created or removed.
    for (const QString& path : files) watcher_.addPath(path);
    for (const QString& path : folders) watcher_.addPath(path);
}

// A folder changes for many reasons (an editor's swap file, say); only a change to one of the
// watched files counts.
void TSceneWatch::FolderChanged() {
    for (const auto& [file, stamp] : stamps_)
        if (StampOf(file) != stamp) {
            quiet_.start();
            return;
        }
}

void TSceneWatch::BurstOver() {
    for (auto& [file, stamp] : stamps_) stamp = StampOf(file);
    Rewatch();
    if (onChange) onChange();
}

std::string ReloadLine(const TReloadOutcome& outcome, double onScreenMs, std::size_t warnings) {
    char times[80];
    std::snprintf(times, sizeof times,
                  "loaded in %.1f ms, on screen after %.1f ms: ", outcome.loadMs, onScreenMs);
    const auto count = [](std::size_t n, const char* one, const char* many) {
        return std::to_string(n) + (n == 1 ? one : many);
    };
    return times + count(outcome.materials, " material, ", " materials, ") +
           count(outcome.walls, " wall, ", " walls, ") + count(warnings, " warning", " warnings");
}

TLiveReload::TLiveReload(std::string scenePath, const std::vector<std::string>& files,
                         TReloadTarget target, std::ostream& out, std::ostream& err)
    : scenePath_(std::move(scenePath)), target_(std::move(target)), out_(out), err_(err) {
    watch_.onChange = [this] { Reload(); };
    watch_.Watch(files);
}

// The warnings are found after the new frame is on screen: the time is that of the reload.
void TLiveReload::Reload() {
    QElapsedTimer clock;
    clock.start();
    const TReloadOutcome outcome = target_.reload(scenePath_);
    ++reloads_;
    if (outcome.error) {
        // The scene file is still watched: the next save of it loads again.
        const std::string line = FailureLine(scenePath_, *outcome.error, outcome.failedValue);
        target_.showProblem(line);
        target_.showFrame();
        err_ << line << std::endl;
        return;
    }
    // A save may have named other textures.
    watch_.Watch(outcome.files);
    target_.showFrame();
    lastOnScreenMs_ = double(clock.nsecsElapsed()) / 1e6;
    const auto load =
        std::make_shared<const SceneLoad>(LoadSceneWithoutGL(scenePath_, ReaderMessages::Keep));
    const SceneFindings findings = CheckScene(*load, scenePath_);
    out_ << ReloadLine(outcome, lastOnScreenMs_, findings.warnings.size()) << std::endl;
    for (const std::string& warning : findings.warnings) err_ << warning << '\n';
    err_.flush();
    if (onChecked) onChecked(load, findings);
}

// ---------------------------------------------------------------------------------------------
// The command.

int RunView(char* argv0, std::span<char* const> args) {
    // Read once before Qt starts, so that a usage error or a missing file needs no display;
    // then over the settings the program would open the scene with (Setup.ini, else the
    // settings' initial values).
    if (const int missing = ReportMissingFile(ParseRequest(args, {}).scenePath.c_str()))
        return missing;
    int qtArgc = 1;
    char* qtArgv[] = {argv0, nullptr};
    QApplication application(qtArgc, qtArgv);
    const ViewRequest request = ParseRequest(args, SettingsOfTheProgram());

    TfrmScena window(nullptr, request.settings);
    try {
        window.PrepareScene(request.scenePath);
    } catch (const SceneLoadError& failure) {
        std::cerr << LoadFailureLine(failure.Place(), failure.what()) << '\n';
        return 1;
    } catch (const AppError& failure) {
        std::cerr << FailureLine(request.scenePath, failure.what(), std::nullopt) << '\n';
        return 1;
    }
    request.viewPoint.Apply(window.Walker());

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
