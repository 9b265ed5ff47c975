// tarvik-scene view: a scene in the program's own scene window, without the menu; with
// --watch, loaded anew in place whenever the scene file or one of its textures changes.
//
// Owns the watching of those files, the coalescing of their changes into one reload, and the
// line printed after each reload. Does not load, keep or draw the scene: the scene window
// does, and keeps the walker where he is across a reload.
//
// Units: milliseconds for times.
#pragma once

#include <QFileSystemWatcher>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Check.h"
#include "window/fScene.h"

struct SceneLoad;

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

// The line printed after a good reload: its load time, the time until its frame was on
// screen, the material and wall counts, and the number of warnings check gives.
std::string ReloadLine(const TReloadOutcome& outcome, double onScreenMs, std::size_t warnings);

// The scene window's side of a live reload: TfrmScena in the command, a stand-in in tests.
struct TReloadTarget {
    // Loads the scene file anew in place, keeping the walker; on failure the last good scene
    // stays and the window shows the message.
    std::function<TReloadOutcome(const std::string& fileName)> reload;
    // Shows text over the scene, in place of the reader's message, until the next good load.
    std::function<void(const std::string& text)> showProblem;
    // Draws a frame now.
    std::function<void()> showFrame;
};

// The live reload of view --watch: each burst of changes to the scene's files loads the scene
// anew, and is reported on out (the times and counts) with check's findings on err, each as
// check words it; or, for a failed load, on err and over the scene (check's wording of the
// failure, with its file, line, section and key).
class TLiveReload {
  public:
    // files: what the scene on screen was read from (TSceneSources::Files), watched until a
    // good reload names its own.
    TLiveReload(std::string scenePath, const std::vector<std::string>& files, TReloadTarget target,
                std::ostream& out, std::ostream& err);

    // What a burst of changes does; the watch calls it, and so may a benchmark.
    void Reload();

    // After each good reload: the scene loaded again without GL, and check's findings of it.
    std::function<void(std::shared_ptr<const SceneLoad> load, const SceneFindings& findings)>
        onChecked;

    int Reloads() const { return reloads_; }
    // From the start of the last reload to its frame on screen.
    double LastOnScreenMs() const { return lastOnScreenMs_; }

  private:
    std::string scenePath_;
    TReloadTarget target_;
    std::ostream& out_;
    std::ostream& err_;
    TSceneWatch watch_;
    int reloads_ = 0;
    double lastOnScreenMs_ = 0;
};
