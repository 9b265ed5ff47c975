// The cursor's display count on an application-wide blank override cursor.
#include "platform/Cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

int displayCount = 0;

}  // namespace

int ShowCursor(bool show) {
    const bool wasHidden = displayCount < 0;
    displayCount += show ? 1 : -1;
    const bool hidden = displayCount < 0;
    // Only the crossings of zero change what is seen, so the override stack holds at most the
    // one blank cursor pushed here.
    if (hidden && !wasHidden) QGuiApplication::setOverrideCursor(Qt::BlankCursor);
    if (!hidden && wasHidden) QGuiApplication::restoreOverrideCursor();
    return displayCount;
}

int CursorDisplayCount() {
    return displayCount;
}

void SetCursorPos(int x, int y) {
    QCursor::setPos(x, y);
}

QPoint GetCursorPos() {
    return QCursor::pos();
}
