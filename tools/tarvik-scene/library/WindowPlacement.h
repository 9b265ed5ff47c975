// Where the windows of `view --plan` and `edit` go on the screen: the scene window and the plan
// beside it. Plain rectangles in and out; the windows themselves are placed by the live view.
//
// Units: screen pixels; every rectangle is an outer frame (the window manager's frame
// included), the screen the part of it windows may take.
#pragma once

#include <QRect>
#include <QSize>

inline constexpr int PlanGap = 8;          // between the windows' frames
inline constexpr int NarrowestPlan = 200;  // the status line's wall and FILE:LINE still legible

// Where the plan window goes beside the scene window where it stands. On the side with room for
// the wanted size, else on the side with more room and as wide as that room; a gap apart from
// the scene window, at its top, moved up to stay on the screen. A plan is never narrower than it
// can be read, so it overlaps a scene window that leaves less than that on both sides.
QRect PlanBeside(const QRect& scene, const QRect& screen, QSize wanted);

struct TWindowPlaces {
    QRect scene, plan;
};

// Both windows side by side whenever the screen has room for the scene window and a readable
// plan. The plan gets the wanted width, or as much of it as the screen leaves; the scene window
// stays where it stands when the plan gets that much beside it, and is otherwise moved along
// the screen no further than that takes. Where the screen has no room for both, the scene window
// stays and the plan goes as PlanBeside puts it.
TWindowPlaces SideBySide(const QRect& scene, const QRect& screen, QSize wanted);
