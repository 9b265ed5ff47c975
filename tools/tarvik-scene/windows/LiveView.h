// The live view of `tarvik-scene view`: the scene in the program's own scene window, without
// the menu; with --watch, loaded anew in place whenever its files change (LiveReload.h); with
// --plan, its plan in a window beside it that follows the walker and sends him places
// (PlanWindow.h); for `edit`, the plan edits the file too (PlanEditor.h).
//
// Owns the wiring of those windows to each other and their placement on the screen, side by
// side where it has room (library/WindowPlacement.h).
#pragma once

#include <functional>
#include <string>

#include "scene/Walker.h"
#include "window/SceneSettings.h"

struct TLiveViewRequest {
    std::string scenePath;
    bool watch = false;
    bool plan = false;  // the plan window beside the scene
    bool edit = false;  // with plan and watch: the plan edits the scene file
    TFixedSceneSettings settings;
    // Moves the walker from the scene's start where the command line asks; may be empty.
    std::function<void(TWalker&)> placeWalker;
};

// Opens the windows and returns when they close: 0, or 1 with the failure on standard error
// when the scene does not open. A QApplication must exist.
int ShowLiveView(const TLiveViewRequest& request);
