// Windows of the test's X display, found and driven through xdotool, as a user would: every
// wait is for a condition, with a generous deadline, so a loaded machine only makes it slower.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

// How long an outcome of the program (a window, a frame, a walk) may take on a loaded machine.
constexpr int OutcomeDeadlineMs = 30000;

inline QString Xdotool(const QStringList& arguments) {
    QProcess xdotool;
    xdotool.start("xdotool", arguments);
    xdotool.waitForFinished(10000);
    return QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed();
}

// The first visible window whose title matches the pattern, waited for; empty on time-out.
inline QString WaitForWindow(const QString& titlePattern, int timeoutMs = OutcomeDeadlineMs) {
    QString id;
    (void)QTest::qWaitFor(
        [&] {
            id = Xdotool({"search", "--onlyvisible", "--name", titlePattern}).section('\n', 0, 0);
            return !id.isEmpty();
        },
        timeoutMs);
    return id;
}

inline bool WaitUntilGone(const QString& titlePattern) {
    return QTest::qWaitFor(
        [&] {
            return Xdotool({"search", "--onlyvisible", "--name", titlePattern}).isEmpty();
        },
        OutcomeDeadlineMs);
}

// Keys go to the window that has the X focus; without a window manager nobody hands it back
// to the menu when a modal window closes, so the test does.
inline void PressKeysIn(const QString& window, const QStringList& keys) {
    Xdotool({"windowfocus", "--sync", window});
    Xdotool(QStringList{"key", "--delay", "80"} + keys);
}
