// The walker's keyboard and mouse input, as pure functions on the walker and the mouse look.
//
// The scene window's handlers forward here; nothing in this unit touches a window, so tests
// drive it directly. The scene is only read. The mouse bookkeeping (TMouseLook) is this
// unit's alone: the walk itself never reads it. Screen and client positions are in pixels.
#pragma once

#include <cstdint>
#include <optional>

#include "scene/Walker.h"
#include "scene/uScena.h"
#include "window/SceneSettings.h"

struct TPoint {
    int32_t x = 0, y = 0;
};

// The window's screen position and size (it has no border: the client area is all of it).
struct TWindowRect {
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
};

// Where the last kept mouse move was. The window sets Recentre when it places the cursor
// (opening, resize); the next move then only records its position.
struct TMouseLook {
    bool Recentre = false;
    int32_t LastMouseX = 0, LastMouseY = 0;  // client pixels
};

enum class KeyResult { None, CloseWindow };

// A key went down (also on auto-repeat): movement bits, crouch, jump, Esc.
KeyResult WalkerKeyDown(TWalker& walker, const TScene& scene, uint16_t key);
// A key went up: clears movement and crouch bits.
void WalkerKeyUp(TWalker& walker, uint16_t key);
// A character was typed: "R" or "r" returns the feet to the start position.
void WalkerKeyPress(TWalker& walker, const TScene& scene, char32_t ch);

// The mouse moved to client position `client` while the cursor is at screen position
// `cursor`: turns the view and keeps the pitch within +-70 degrees. Returns the screen point
// to move the cursor to when it has left the keep box (Recentre is then set).
std::optional<TPoint> WalkerMouseMove(TWalker& walker, TMouseLook& mouse,
                                      const TWalkerParams& params, TPoint client, TPoint cursor,
                                      const TWindowRect& window);

// Where the window places the cursor when it opens or is resized: the keep box's centre.
// The keep box reaches 100 pixels either way from (Left + Width / 2 rounded half to even,
// Top + 200); a stray cursor goes back to the window's centre. For windows lower than 200 or
// higher than 601 pixels that centre would lie outside the box and every move would only
// recentre, so there the box is centred on the window's centre too.
TPoint CursorHome(const TWindowRect& window);
