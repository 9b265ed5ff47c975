// The start position's trial walk.
#include "library/StartCheck.h"

#include <array>

#include "scene/Walker.h"

namespace {

// At rest: a frame that began with the resting push down left the height as it was.
bool Settle(TWalker& walker, const TScene& scene, double keySpeed) {
    for (int frame = 0; frame < SettleFrames; ++frame) {
        const double heightBefore = walker.PosY;
        const double stepBefore = walker.FallStep;
        UpdateMotion(walker, scene, keySpeed);
        // Equal height alone is not enough: the walker begins with a FallStep of 0, so the frame
        // must also have begun with the resting step.
        if (stepBefore == RestingFallStep && walker.PosY == heightBefore) return true;
    }
    return false;
}

// Takes the walker by value, so each key's trial starts from the same settled state. Only x and z
// count; a change of height is no walking.
bool MovesWith(TWalker walker, const TScene& scene, uint8_t key, double keySpeed) {
    const double x = walker.PosX, z = walker.PosZ;
    walker.KeyFlags = key;
    for (int frame = 0; frame < TrialFrames; ++frame) UpdateMotion(walker, scene, keySpeed);
    return walker.PosX != x || walker.PosZ != z;
}

}  // namespace

StartReport CheckStart(const TScene& scene, double keySpeed) {
    TWalker walker = WalkerAtStart(scene, 0);
    StartReport report;
    report.settled = Settle(walker, scene, keySpeed);
    // Without rest there is no fixed place to measure from, so canMove stays false.
    if (!report.settled) return report;
    for (const uint8_t key : std::array<uint8_t, 4>{KeyForward, KeyBack, KeyLeft, KeyRight})
        if (MovesWith(walker, scene, key, keySpeed)) report.canMove = true;
    return report;
}
