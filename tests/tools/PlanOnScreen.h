// The plan window of view --plan and edit as the test's X screen shows it: a window's place and
// pixels, where a scene point of the plan lies on the screen (found from the marks the plan
// draws, as a user finds his way), and the pointer driven through xdotool.
#pragma once

#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <optional>

#include "e2e/XWindows.h"
#include "scene/uScena.h"

inline QRect WindowOnScreen(const QString& window) {
    QMap<QString, int> shell;
    for (const QString& line : Xdotool({"getwindowgeometry", "--shell", window}).split('\n'))
        shell[line.section('=', 0, 0)] = line.section('=', 1).toInt();
    return {shell["X"], shell["Y"], shell["WIDTH"], shell["HEIGHT"]};
}

inline QImage ScreenPixels(const QRect& area) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage();
}

// The screen colour at a fraction of the window's width and height.
inline QColor WindowPixel(const QString& window, double fractionX, double fractionY) {
    const QRect area = WindowOnScreen(window);
    return ScreenPixels({area.x() + int(area.width() * fractionX),
                         area.y() + int(area.height() * fractionY), 1, 1})
        .pixelColor(0, 0);
}

// The centre of the pixels of exactly this colour in the window, in screen pixels.
inline std::optional<QPointF> ColourCentre(const QString& window, QRgb colour) {
    const QRect area = WindowOnScreen(window);
    const QImage image = ScreenPixels(area);
    double sumX = 0, sumY = 0;
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour) {
                sumX += x;
                sumY += y;
                ++count;
            }
    if (count == 0) return std::nullopt;
    return QPointF(area.x() + sumX / count, area.y() + sumY / count);
}

// Where the plan shows scene points: from the walker's blue dot at his known feet and the
// start's magenta mark on the same z (its arrow along -z keeps its centre's x the dot's), the
// plan's scale and place.
struct PlanOnScreen {
    QPointF walker;
    TVertex feet;
    double pixelsPerUnit = 0;

    QPoint At(double x, double z) const {
        return QPointF(walker.x() + (x - feet.x) * pixelsPerUnit,
                       walker.y() + (z - feet.z) * pixelsPerUnit)
            .toPoint();
    }
};
inline std::optional<PlanOnScreen> FindPlanOnScreen(const QString& plan, TVertex feet,
                                                    double startX) {
    std::optional<PlanOnScreen> found;
    (void)QTest::qWaitFor(
        [&] {
            const auto walker = ColourCentre(plan, qRgb(0, 0, 255));
            const auto start = ColourCentre(plan, qRgb(255, 0, 255));
            if (!walker || !start) return false;
            found = PlanOnScreen{*walker, feet, (walker->x() - start->x()) / (feet.x - startX)};
            return found->pixelsPerUnit > 0;
        },
        OutcomeDeadlineMs);
    return found;
}

// xdotool's --sync waits for the pointer to move, which it never does when it is there already.
inline void PointerTo(QPoint at) {
    const QString x = QString::number(at.x()), y = QString::number(at.y());
    if (Xdotool({"getmouselocation"}).startsWith("x:" + x + " y:" + y + " ")) return;
    Xdotool({"mousemove", "--sync", x, y});
}

inline void ClickOnScreen(QPoint at, int clicks = 1) {
    PointerTo(at);
    Xdotool({"click", "--repeat", QString::number(clicks), "1"});
}

// A drag with the left button, through points between, as a hand moves.
inline void DragOnScreen(QPoint from, QPoint to) {
    PointerTo(from);
    Xdotool({"mousedown", "1"});
    constexpr int Steps = 6;
    for (int i = 1; i <= Steps; ++i) PointerTo(from + (to - from) * i / Steps);
    Xdotool({"mouseup", "1"});
}
