// tarvik-scene view: the scene window without the menu, and with --watch its live reload.
#include "View.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <iostream>
#include <optional>
#include <set>

#include "Check.h"
#include "Commands.h"
#include "Options.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "ui/fSetup.h"
#include "window/fScene.h"

namespace fs = std::filesystem;

namespace {

struct ViewRequest {
    std::string scenePath;
    std::optional<WindowSize> size;
    std::optional<TVertex> feet;
    std::optional<std::pair<double, double>> angles;  // pitch, yaw
    std::optional<int> keySpeed;
    std::optional<std::vector<int>> mouse;  // sensitivity x, y, inversion x, y
};

ViewRequest ParseRequest(std::span<char* const> args) {
    Arguments arguments(args);
    ViewRequest request;
    if (const auto size = arguments.TakeOption("--size", 1)) request.size = ParseSize((*size)[0]);
    if (const auto feet = arguments.TakeOption("--feet", 3))
        request.feet =
            TVertex{ParseNumber((*feet)[0]), ParseNumber((*feet)[1]), ParseNumber((*feet)[2])};
    if (const auto angles = arguments.TakeOption("--angles", 2))
        request.angles = {ParseNumber((*angles)[0]), ParseNumber((*angles)[1])};
    if (const auto speed = arguments.TakeOption("--keyspeed", 1))
        request.keySpeed = ParseInteger((*speed)[0], 1, 40);
    if (const auto mouse = arguments.TakeOption("--mouse", 4))
        request.mouse = {ParseInteger((*mouse)[0], 0, 40), ParseInteger((*mouse)[1], 0, 40),
                         ParseInteger((*mouse)[2], 0, 1), ParseInteger((*mouse)[3], 0, 1)};
    request.scenePath = arguments.TakeOperand("FILE");
    arguments.ExpectEnd();
    return request;
}

// The settings as the program would open the scene with them (Setup.ini, else the dialog's
// own values), with the command line's options in their place.
TFixedSceneSettings SettingsFor(const ViewRequest& request) {
    const TfrmSetup setup;
    TFixedSceneSettings settings;
    settings.mysX = request.mouse ? (*request.mouse)[0] : setup.MysX();
    settings.mysY = request.mouse ? (*request.mouse)[1] : setup.MysY();
    settings.mysInvX = request.mouse ? (*request.mouse)[2] != 0 : setup.MysInvX();
    settings.mysInvY = request.mouse ? (*request.mouse)[3] != 0 : setup.MysInvY();
    settings.klavCit = request.keySpeed.value_or(setup.KlavCit());
    settings.grafSirka = request.size ? request.size->width : setup.GrafSirka();
    settings.grafVyska = request.size ? request.size->height : setup.GrafVyska();
    settings.showPos = setup.ShowPos();
    return settings;
}

void PlaceWalker(TCamera& camera, const ViewRequest& request) {
    if (request.feet) {
        camera.PosX = -request.feet->x;
        camera.PosY = -request.feet->y;
        camera.PosZ = -request.feet->z;
    }
    if (request.angles) {
        camera.UhelX = request.angles->first;
        camera.UhelY = request.angles->second;
    }
}

// A failed load as check words it, with the section and key of the value that failed; any
// other failure (no pixel format) as it is.
std::string FailureLine(const std::string& path, const std::string& message) {
    return FindSceneProblems(path).loadFailure.value_or(message);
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
    QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged,
                     [this] { FolderChanged(); });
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
        if (fs::is_directory(folder, error)) folders.insert(QString::fromStdString(folder.string()));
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

std::vector<std::string> SceneFiles(const std::string& scenePath, const TScene& scene) {
    std::vector<std::string> files{scenePath};
    for (const TMaterial& material : scene.Materials) files.push_back(material.FileName);
    return files;
}

std::string ReloadLine(double milliseconds, const TScene& scene, std::size_t warnings) {
    char time[32];
    std::snprintf(time, sizeof time, "%.1f", milliseconds);
    return std::string("reloaded in ") + time + " ms: " + std::to_string(scene.Materials.size()) +
           (scene.Materials.size() == 1 ? " material, " : " materials, ") +
           std::to_string(scene.Walls.size()) + (scene.Walls.size() == 1 ? " wall, " : " walls, ") +
           std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings");
}

// ---------------------------------------------------------------------------------------------
// The command.

int RunView(char* argv0, std::span<char* const> args) {
    const ViewRequest request = ParseRequest(args);
    if (const int missing = ReportMissingFile(request.scenePath.c_str())) return missing;

    int qtArgc = 1;
    char* qtArgv[] = {argv0, nullptr};
    QApplication application(qtArgc, qtArgv);
    const TFixedSceneSettings settings = SettingsFor(request);
    TfrmScena window(nullptr, settings);
    try {
        window.PrepareScene(request.scenePath);
    } catch (const AppError& failure) {
        std::cerr << "tarvik-scene: " << request.scenePath << ": "
                  << FailureLine(request.scenePath, failure.what()) << '\n';
        return 1;
    }
    PlaceWalker(window.Camera(), request);

    window.ShowModal();
    return 0;
}
