// Where the scene window and the plan go on the screen, as outer frames: the plan beside the
// scene window where it stands, and the two side by side, the scene window moved aside where
// that makes room.
#include <gtest/gtest.h>

#include <string>

#include "library/WindowPlacement.h"

namespace {

std::string Shown(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

// A scene window of this size centred on the screen, as it opens.
QRect Centred(const QRect& screen, QSize size) {
    QRect window(QPoint(), size);
    window.moveCenter(screen.center());
    return window;
}

// The plan's wanted size for a scene window of this height: 520 wide, no lower than the scene.
QSize Wanted(int sceneHeight) {
    return {520, std::max(400, sceneHeight)};
}

// Clear of the scene window, a gap apart, wherever one side has room for a readable plan.
TEST(PlanPlacement, BesideTheSceneWindowWhereTheScreenHasRoom) {
    const QRect screen(0, 0, 1280, 1024);
    const struct {
        const char* what;
        QRect screen, scene;
        QSize wanted;
        QRect plan;
    } cases[] = {
        {"room on the right", screen, {100, 100, 480, 360}, {520, 400}, {588, 100, 520, 400}},
        {"room only on the left", screen, {700, 100, 480, 360}, {520, 400}, {172, 100, 520, 400}},
        // Too little room on either side: the plan as wide as the side with more room.
        {"centred", screen, {400, 332, 480, 360}, {520, 400}, {888, 332, 392, 400}},
        {"more room on the left", screen, {300, 0, 900, 300}, {520, 400}, {0, 0, 292, 400}},
        {"near the bottom", screen, {100, 800, 480, 200}, {520, 400}, {588, 624, 520, 400}},
        // A second screen, beside the first, under a panel 30 pixels high.
        {"second screen",
         {1280, 30, 1280, 994},
         {1300, 0, 480, 360},
         {520, 400},
         {1788, 30, 520, 400}},
        // No room at all: a readable plan over the scene window's edge.
        {"filled screen", screen, {0, 0, 1280, 1024}, {520, 1024}, {1080, 0, 200, 1024}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect plan = PlanBeside(c.scene, c.screen, c.wanted);
        EXPECT_EQ(plan, c.plan) << Shown(plan);
    }
}

// The scene window opens centred at each --size; the two then stand side by side, a gap apart
// and on the screen, whenever it has room for the scene window and a readable plan.
TEST(PlanPlacement, SideBySideWheneverTheScreenHasRoomForBoth) {
    const QRect small(0, 0, 1280, 1024), wide(0, 0, 1920, 1080);
    // The part of the screen windows may take: panels on its left and top.
    const QRect panels(100, 50, 1180, 974);
    const struct {
        const char* what;
        QRect screen, scene;
        QRect sceneThen, plan;
    } cases[] = {
        // The plan gets its width from the room the centred scene window leaves on the left.
        {"640x480", small, Centred(small, {640, 480}), {112, 272, 640, 480}, {760, 272, 520, 480}},
        {"480x360", small, Centred(small, {480, 360}), {272, 332, 480, 360}, {760, 332, 520, 400}},
        // The screen leaves the plan less than its width: as much as there is.
        {"1024x768",
         small,
         Centred(small, {1024, 768}),
         {0, 128, 1024, 768},
         {1032, 128, 248, 768}},
        // Room beside the centred scene window: it stays.
        {"640x480 on a wide screen",
         wide,
         Centred(wide, {640, 480}),
         {640, 300, 640, 480},
         {1288, 300, 520, 480}},
        {"1024x768 on a wide screen",
         wide,
         Centred(wide, {1024, 768}),
         {368, 156, 1024, 768},
         {1400, 156, 520, 768}},
        // Centred on the whole screen, placed within the part windows may take.
        {"800x600 between panels",
         panels,
         Centred(small, {800, 600}),
         {100, 212, 800, 600},
         {908, 212, 372, 600}},
        {"640x480 on a second screen",
         {1280, 30, 1280, 994},
         Centred({1280, 30, 1280, 994}, {640, 480}),
         {1392, 287, 640, 480},
         {2040, 287, 520, 480}},
        // Moved by the window manager: the plan fits on the left as it stands.
        {"room on the left",
         small,
         {700, 100, 480, 360},
         {700, 100, 480, 360},
         {172, 100, 520, 400}},
        // The nearer way to make room puts the plan on the left.
        {"nearer with the plan on the left",
         small,
         {450, 0, 700, 400},
         {528, 0, 700, 400},
         {0, 0, 520, 400}},
        // No room for both: the scene window stays centred and the plan goes over its edge.
        {"1200x900", small, Centred(small, {1200, 900}), {40, 62, 1200, 900}, {1080, 62, 200, 900}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TWindowPlaces places = SideBySide(c.scene, c.screen, Wanted(c.scene.height()));
        EXPECT_EQ(places.scene, c.sceneThen) << Shown(places.scene);
        EXPECT_EQ(places.plan, c.plan) << Shown(places.plan);
        if (c.scene.width() + PlanGap + NarrowestPlan > c.screen.width()) continue;
        EXPECT_TRUE(c.screen.contains(places.scene) && c.screen.contains(places.plan));
        const QRect gapAround = places.scene.marginsAdded({PlanGap, 0, PlanGap, 0});
        EXPECT_FALSE(places.plan.intersects(gapAround)) << "a gap apart";
    }
}

}  // namespace
