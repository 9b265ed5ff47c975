// The scene window and the plan, side by side on the screen.
#include "library/WindowPlacement.h"

#include <algorithm>
#include <cstdlib>

// Works out frames by arithmetic on edges and widths alone. SideBySide first asks PlanBeside about
// the scene window where it stands, and asks again after shifting that window sideways if the plan
// came out narrowed or overlapping.
QRect PlanBeside(const QRect& scene, const QRect& screen, QSize wanted) {
    // Summed because QRect::right() is one pixel less than x + width.
    const int sceneEnd = scene.x() + scene.width(), screenEnd = screen.x() + screen.width();
    const int roomRight = screenEnd - sceneEnd - PlanGap,
              roomLeft = scene.x() - screen.x() - PlanGap;
    const bool right = roomRight >= wanted.width() || roomRight >= roomLeft;
    const int room = std::max(right ? roomRight : roomLeft, NarrowestPlan);
    const int width = std::min({wanted.width(), room, screen.width()});
    const int height = std::min(wanted.height(), screen.height());
    const int x = right ? std::min(sceneEnd + PlanGap, screenEnd - width)
                        : std::max(screen.x(), scene.x() - PlanGap - width);
    // The height was capped to the screen's, so clamp's upper bound cannot fall below its lower.
    const int y = std::clamp(scene.y(), screen.y(), screen.y() + screen.height() - height);
    return {x, y, width, height};
}

TWindowPlaces SideBySide(const QRect& scene, const QRect& screen, QSize wanted) {
    const int width = std::min(wanted.width(), screen.width() - scene.width() - PlanGap);
    if (width < NarrowestPlan) return {scene, PlanBeside(scene, screen, wanted)};
    const QSize fits(width, wanted.height());
    const QRect beside = PlanBeside(scene, screen, fits);
    // Width alone is not enough: a 200-pixel plan keeps that width even where it overlaps.
    if (beside.width() == width && !beside.intersects(scene)) return {scene, beside};
    // The scene window's x with the plan on its right, and on its left: whichever is nearer.
    const int lowest = screen.x(), highest = screen.x() + screen.width() - scene.width();
    // On a 1920 screen, a 1200 scene at 500 with a 600 plan gives 112 here and 608 below; 608 is
    // nearer.
    const int planRight = std::clamp(scene.x(), lowest, highest - width - PlanGap);
    const int planLeft = std::clamp(scene.x(), lowest + width + PlanGap, highest);
    const int x =
        std::abs(planRight - scene.x()) <= std::abs(planLeft - scene.x()) ? planRight : planLeft;
    const QRect moved = scene.translated(x - scene.x(), 0);
    return {moved, PlanBeside(moved, screen, fits)};
}
