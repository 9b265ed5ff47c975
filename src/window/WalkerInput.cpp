// The walker's keyboard and mouse input.
#include "window/WalkerInput.h"

#include "platform/KeyCodes.h"
#include "platform/Numbers.h"

namespace {

constexpr double PitchLimit = 70;     // degrees either way
constexpr double TurnDivisor = 10;    // degrees per pixel = sensitivity / TurnDivisor
constexpr int32_t KeepBoxHalf = 100;  // pixels either side of the keep box's centre, inclusive
constexpr int32_t KeepBoxDrop = 200;  // the keep box's centre below the window's top edge
// The heights at which the window's centre, where a stray cursor is put back, lies inside the
// keep box 200 pixels below the top edge.
constexpr int32_t KeepBoxMinHeight = 2 * (KeepBoxDrop - KeepBoxHalf);
constexpr int32_t KeepBoxMaxHeight = 2 * (KeepBoxDrop + KeepBoxHalf) + 1;

uint8_t MovementBit(uint16_t key) {
    switch (key) {
        case VK_NUMPAD5:
            return KeyForward;
        case VK_NUMPAD2:
            return KeyBack;
        case VK_NUMPAD1:
            return KeyLeft;
        case VK_NUMPAD3:
            return KeyRight;
        default:
            return 0;
    }
}

void Crouch(TWalker& walker, const TScene& scene) {
    if (walker.KeyFlags & KeyCrouch) return;
    walker.EyeHeight = scene.CrouchHeight;
    walker.KeyFlags |= KeyCrouch;
}

// Only a standing walker jumps; the next frame applies the first step.
void Jump(TWalker& walker, const TScene& scene) {
    if (walker.VSpeed != 0) return;
    walker.VSpeed = -scene.JumpSpeed;
    walker.FallStep = FallStepPerVSpeed * walker.VSpeed;
}

bool KeepsHeightBox(int32_t height) {
    return height >= KeepBoxMinHeight && height <= KeepBoxMaxHeight;
}

// Where a stray cursor is put back: the window's centre, rounded down.
TPoint RecentringPoint(const TWindowRect& window) {
    return {window.Left + window.Width / 2, window.Top + window.Height / 2};
}

// Beyond the heights where the window's centre lies in a box 200 pixels below the top edge,
// the box is centred on the window's centre instead, so that the move after a recentring is
// always kept and the view turns on.
TPoint KeepBoxCentre(const TWindowRect& window) {
    const auto x = static_cast<int32_t>(window.Left + RoundHalfEven(window.Width / 2.0));
    if (!KeepsHeightBox(window.Height)) return {x, RecentringPoint(window).y};
    return {x, window.Top + KeepBoxDrop};
}

bool InsideKeepBox(TPoint cursor, const TWindowRect& window) {
    const TPoint centre = KeepBoxCentre(window);
    const int64_t dx = int64_t{cursor.x} - centre.x;
    const int64_t dy = int64_t{cursor.y} - centre.y;
    return dx >= -KeepBoxHalf && dx <= KeepBoxHalf && dy >= -KeepBoxHalf && dy <= KeepBoxHalf;
}

void Turn(TWalker& walker, const TMouseLook& mouse, const TWalkerParams& params, TPoint client) {
    // Differences in doubles: exact for any two 32-bit positions, never wrapping.
    const double dx = double(client.x) - double(mouse.LastMouseX);
    const double dy = double(client.y) - double(mouse.LastMouseY);
    walker.UhelY = params.MouseSensX / TurnDivisor * dx * params.MouseInvX + walker.UhelY;
    walker.UhelX = params.MouseSensY / TurnDivisor * dy * params.MouseInvY + walker.UhelX;
    if (walker.UhelX > PitchLimit) walker.UhelX = PitchLimit;
    if (walker.UhelX < -PitchLimit) walker.UhelX = -PitchLimit;
}

void Record(TMouseLook& mouse, TPoint client) {
    mouse.LastMouseX = client.x;
    mouse.LastMouseY = client.y;
}

}  // namespace

KeyResult WalkerKeyDown(TWalker& walker, const TScene& scene, uint16_t key) {
    switch (key) {
        case VK_ESCAPE:
            return KeyResult::CloseWindow;
        case VK_NUMPAD0:
            Crouch(walker, scene);
            break;
        case VK_DECIMAL:
            Jump(walker, scene);
            break;
        default:
            walker.KeyFlags |= MovementBit(key);
            break;
    }
    return KeyResult::None;
}

void WalkerKeyUp(TWalker& walker, uint16_t key) {
    // The eye stays low after the crouch key is let go, until a frame finds room to stand.
    const uint8_t bit = key == VK_NUMPAD0 ? uint8_t{KeyCrouch} : MovementBit(key);
    walker.KeyFlags &= static_cast<uint8_t>(~bit);
}

// Only the feet go back: the angles, VSpeed, FallStep and the eye height stay.
void WalkerKeyPress(TWalker& walker, const TScene& scene, char32_t ch) {
    if (ch != U'R' && ch != U'r') return;
    PlaceFeet(walker, scene.StartPos);
}

std::optional<TPoint> WalkerMouseMove(TWalker& walker, TMouseLook& mouse,
                                      const TWalkerParams& params, TPoint client, TPoint cursor,
                                      const TWindowRect& window) {
    if (mouse.Recentre) {
        Record(mouse, client);
        mouse.Recentre = false;
    }
    Turn(walker, mouse, params, client);
    if (InsideKeepBox(cursor, window)) {
        Record(mouse, client);
        return std::nullopt;
    }
    mouse.Recentre = true;
    return RecentringPoint(window);
}

TPoint CursorHome(const TWindowRect& window) {
    return KeepBoxCentre(window);
}
