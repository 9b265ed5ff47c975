// The start position's trial walk.
#include "StartCheck.h"

#include <array>

#include "scene/Walker.h"

namespace {

struct Walker {
    // A copy, so that the trial can set the eye height and move about without touching the
    // caller's scene.
    TScene scene;
    TCamera camera;
    double fallStep = 0;
};

Walker StandingAtStart(const TScene& scene) {
    Walker walker{scene, {}, 0};
    walker.scene.EyeHeight = scene.StandHeight;
    // The camera holds the negated position: a start at (2, 1, -3) gives (-2, -1, 3).
    walker.camera.PosX = -scene.StartPos.x;
    walker.camera.PosY = -scene.StartPos.y;
    walker.camera.PosZ = -scene.StartPos.z;
    walker.camera.UhelX = scene.StartPitch;
    walker.camera.UhelY = scene.StartYaw;
    return walker;
}

// At rest: a frame that began with the resting push down left the height as it was.
bool Settle(Walker& walker, double keySpeed) {
    // The limit on frames ends the trial for a walker who never lands.
    for (int frame = 0; frame < SettleFrames; ++frame) {
        const double heightBefore = walker.camera.PosY;
        const double stepBefore = walker.fallStep;
        UpdateMotion(walker.camera, walker.scene, keySpeed, walker.fallStep);
        if (stepBefore == RestingFallStep && walker.camera.PosY == heightBefore) return true;
    }
    return false;
}

// Takes the walker by value, so each key is tried from the same settled state. Only x and z are
// compared, after the last frame; a change of height is no movement.
bool MovesWith(Walker walker, uint8_t key, double keySpeed) {
    const double x = walker.camera.PosX, z = walker.camera.PosZ;
    walker.camera.KeyFlags = key;
    for (int frame = 0; frame < TrialFrames; ++frame)
        UpdateMotion(walker.camera, walker.scene, keySpeed, walker.fallStep);
    return walker.camera.PosX != x || walker.camera.PosZ != z;
}

}  // namespace

StartReport CheckStart(const TScene& scene, double keySpeed) {
    Walker walker = StandingAtStart(scene);
    StartReport report;
    report.settled = Settle(walker, keySpeed);
    if (!report.settled) return report;
    // One key that moves him is enough.
    for (const uint8_t key : std::array<uint8_t, 4>{KeyForward, KeyBack, KeyLeft, KeyRight})
        if (MovesWith(walker, key, keySpeed)) report.canMove = true;
    return report;
}
