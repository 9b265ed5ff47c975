// The live reload of view --watch.
#include "windows/LiveReload.h"

#include <QElapsedTimer>
#include <cstdio>

#include "library/SceneChecks.h"
#include "textures/TextureDecode.h"

// Turns a change to the watched files into a reload, a drawn frame and a printed report. While the
// window loads, TSceneOnScreen's observers collect the parsed file and the texture outcomes;
// Reload then draws, asks the target for its facts and runs the checks on them. A failed load ends
// early, with its message on the scene and on err.
std::string ReloadFailureLine(const std::string& path, const TReloadOutcome& failed) {
    if (failed.loadFailure) return LoadFailureLine(*failed.loadFailure);
    return "tarvik-scene: " + path + ": " + failed.error.value_or("");
}

TSceneOnScreen::TSceneOnScreen(TfrmScena& window) : window_(window) {
    // Both callbacks capture this, so the object must stay at its address and outlive the window's
    // loads.
    window.ObserveLoads({[this](std::shared_ptr<const IniFile> file) { read_ = std::move(file); },
                         [this](const std::string& fileName, const TextureDecode& decoded) {
                             textures_.Record(fileName, OutcomeOf(decoded));
                         }});
}

SceneFacts TSceneOnScreen::Facts() {
    // A failed load may have replaced read_ as well, so shown_ takes it over only here, which
    // Reload reaches through facts() after a good load.
    shown_ = read_;
    // Drops the outcomes of textures the scene no longer names.
    textures_.KeepOnly(window_.Sources().Files());
    return {*shown_, Scene, window_.Sources(), textures_, nullptr};
}

std::string ReloadLine(const TReloadOutcome& outcome, double onScreenMs, std::size_t warnings) {
    char times[80];
    std::snprintf(times, sizeof times,
                  "loaded in %.1f ms, on screen after %.1f ms: ", outcome.loadMs, onScreenMs);
    const auto count = [](std::size_t n, const char* one, const char* many) {
        return std::to_string(n) + (n == 1 ? one : many);
    };
    // One material, 12 walls and no warnings end the line as "1 material, 12 walls, 0 warnings".
    return times + count(outcome.materials, " material, ", " materials, ") +
           count(outcome.walls, " wall, ", " walls, ") + count(warnings, " warning", " warnings");
}

TLiveReload::TLiveReload(std::string scenePath, const std::vector<std::string>& files,
                         TReloadTarget target, std::ostream& out, std::ostream& err)
    : scenePath_(std::move(scenePath)), target_(std::move(target)), out_(out), err_(err) {
    // Set before watching starts, so that a change finds its handler.
    watch_.onChange = [this] { Reload(); };
    watch_.Watch(files);
}

// The warnings are found after the new frame is on screen: the time is that of the reload.
void TLiveReload::Reload(std::shared_ptr<const TSceneRead> read) {
    QElapsedTimer clock;
    clock.start();
    const TReloadOutcome outcome = read && target_.reloadRead
                                       ? target_.reloadRead(scenePath_, std::move(read))
                                       : target_.reload(scenePath_);
    ++reloads_;
    if (outcome.error) {
        // The scene file is still watched: the next save of it loads again.
        const std::string line = ReloadFailureLine(scenePath_, outcome);
        // The text is set before the frame is drawn, so that this frame can show it.
        target_.showProblem(line);
        target_.showFrame();
        err_ << line << std::endl;
        return;
    }
    // A save may have named other textures.
    watch_.Watch(outcome.files);
    target_.showFrame();
    // Nanoseconds to milliseconds: 12,500,000 gives 12.5.
    lastOnScreenMs_ = double(clock.nsecsElapsed()) / 1e6;
    const SceneFacts load = target_.facts();
    const std::vector<TFinding> findings = CheckScene(load);
    out_ << ReloadLine(outcome, lastOnScreenMs_, CountWarnings(findings)) << std::endl;
    for (const TFinding& finding : findings) err_ << FindingLine(finding) << '\n';
    err_.flush();
    if (onChecked) onChecked(load, findings);
}
