// Watching a scene's files: the scene file and its textures, followed through an editor's
// save (a new file renamed over the old one), with each burst of changes told once.
//
// Units: milliseconds for times.
#pragma once

#include <QFileSystemWatcher>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

// How long a burst of changes must be quiet before the scene is loaded anew: long enough for
// an editor's save (write a new file, rename it over the old one) to be seen as one change.
inline constexpr int CoalesceMs = 100;

// Watches files for changes on disk, following a file that is replaced by renaming another
// over it, and reports a burst of changes once, CoalesceMs after its last change.
class TSceneWatch {
  public:
    explicit TSceneWatch(int coalesceMs = CoalesceMs);

    // Watches these files and their folders from now on, instead of those watched before. A
    // file that does not exist yet is watched for appearing; the files' present state is the
    // one changes are measured from.
    void Watch(const std::vector<std::string>& files);

    // Called once per burst of changes, after it has been quiet for the coalescing time.
    std::function<void()> onChange;

  private:
    struct Stamp {
        bool exists = false;
        std::filesystem::file_time_type time;
        std::uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp StampOf(const std::string& file);

    void FolderChanged();
    void BurstOver();
    void Rewatch();

    QFileSystemWatcher watcher_;
    QTimer quiet_;
    std::map<std::string, Stamp> stamps_;  // by absolute path
};
