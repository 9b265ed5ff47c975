// The live reload of `tarvik-scene view --watch`: the scene loaded anew in place whenever the
// scene file or one of its textures changes, and each reload reported.
//
// Owns the reaction to a burst of changes (FileWatch.h tells of them), the lines printed after
// each reload, and what the tools know of the scene on screen between reloads (TSceneOnScreen).
// Does not load, keep or draw the scene: the scene window does, and keeps the walker where he
// is across a reload.
//
// Units: milliseconds for times.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "library/FileWatch.h"
#include "library/Findings.h"
#include "library/SceneLoad.h"
#include "window/fScene.h"

// A failed load as check words it ("FILE:LINE: error: [section] key: load fails: message");
// any other failure (a missing file, no pixel format) with the file's name.
std::string ReloadFailureLine(const std::string& path, const TReloadOutcome& failed);

// The line printed after a good reload: its load time, the time until its frame was on
// screen, the material and wall counts, and the number of warnings check gives.
std::string ReloadLine(const TReloadOutcome& outcome, double onScreenMs, std::size_t warnings);

// What the tools know of the scene on screen, from the scene window's own loads: the file as
// the window parsed it and each texture as it decoded it. The model and the sources are the
// window's. So one save is read once and each changed texture decoded once.
class TSceneOnScreen {
  public:
    // Before the window's first load.
    explicit TSceneOnScreen(TfrmScena& window);
    // After a good load: the scene on screen. A texture the load did not decode again kept its
    // file, and so its outcome. The facts stay valid until the next call, failed loads in
    // between included: the window still shows that scene, and a plan may still edit it.
    SceneFacts Facts();

  private:
    TfrmScena& window_;
    std::shared_ptr<const IniFile> read_;   // the file of the window's last load, good or not
    std::shared_ptr<const IniFile> shown_;  // the file of the last good load
    TextureOutcomes textures_;
};

// The scene window's side of a live reload: TfrmScena in the command, a stand-in in tests.
struct TReloadTarget {
    // Loads the scene file anew in place, keeping the walker; on failure the last good scene
    // stays and the window shows the message.
    std::function<TReloadOutcome(const std::string& fileName)> reload;
    // Shows text over the scene, in place of the reader's message, until the next good load.
    std::function<void(const std::string& text)> showProblem;
    // Draws a frame now.
    std::function<void()> showFrame;
    // What the tools know of the scene on screen, after a good reload: valid until the next.
    std::function<SceneFacts()> facts;
    // reload, for a text read already by whoever wrote it; reload's work where not given.
    std::function<TReloadOutcome(const std::string& fileName,
                                 std::shared_ptr<const TSceneRead> read)>
        reloadRead;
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

    // What a burst of changes does; the watch calls it, and so may a benchmark. With read, the
    // file's text as its writer read it (the plan's edit).
    void Reload(std::shared_ptr<const TSceneRead> read = nullptr);

    // After each good reload: the scene on screen, and check's findings of it.
    std::function<void(const SceneFacts& load, const std::vector<TFinding>& findings)> onChecked;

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
