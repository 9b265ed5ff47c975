// Whether a walker left standing at a scene's start position can walk, and has a floor.
//
// Runs the walker's own motion (UpdateMotion) on a walker placed at the start, with no input
// but one held movement key per trial; the scene is only read. Units: frames,
// scene units; the walking speed is the settings' keyboard value (1..40).
#pragma once

#include "scene/uScena.h"

struct StartReport {
    bool settled = false;  // a frame of the standing walker left his height unchanged
    bool canMove = false;  // some movement key moved him from where he settled
};

// Frames a standing walker is given to come to rest on a floor: at 60 frames per second, ten
// seconds, in which a fall from the start covers about 900 units.
inline constexpr int SettleFrames = 600;
// Frames each movement key is held for.
inline constexpr int TrialFrames = 5;

// FallStep starts at 0, as at program start.
StartReport CheckStart(const TScene& scene, double keySpeed);
