// Watching a scene's files.
#include "library/FileWatch.h"

#include <algorithm>
#include <set>

#include "platform/Paths.h"

namespace fs = std::filesystem;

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

// The same files again (a reload after a save of the scene file alone) are watched anew only
// where they changed: a scene of hundreds of textures would otherwise pay a watch of each
// after every edit.
void TSceneWatch::Watch(const std::vector<std::string>& files) {
    std::map<std::string, Stamp> stamps;
    for (const std::string& file : files) {
        std::error_code error;
        const fs::path absolute = fs::absolute(NativePath(file), error).lexically_normal();
        if (!error) stamps[absolute.string()] = StampOf(absolute.string());
    }
    const bool sameFiles =
        std::equal(stamps.begin(), stamps.end(), stamps_.begin(), stamps_.end(),
                   [](const auto& a, const auto& b) { return a.first == b.first; });
    std::swap(stamps, stamps_);
    if (!sameFiles) return Rewatch();
    for (const auto& [file, stamp] : stamps_) {
        if (stamps.at(file) == stamp) continue;
        const QString path = QString::fromStdString(file);
        if (watcher_.files().contains(path)) watcher_.removePath(path);
        if (stamp.exists) watcher_.addPath(path);
    }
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
