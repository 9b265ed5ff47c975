// The mouse cursor: its display count and its position on the screen.
//
// The display count is the window system's, one for the program: the cursor is hidden while it
// is below zero and shown otherwise; it starts at 0. Positions are in screen pixels. Does not
// know about windows: callers work out where the cursor goes.
#pragma once

#include <QPoint>

// Adds one to the display count (show) or takes one away, and returns the new count.
int ShowCursor(bool show);

// The display count as it stands.
int CursorDisplayCount();

void SetCursorPos(int x, int y);
QPoint GetCursorPos();
