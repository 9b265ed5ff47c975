// Key codes from Qt key events.
//
// On X11 a keypad key arrives with Qt::KeypadModifier. With NumLock on, keypad 5 is Qt::Key_5
// and the decimal key Qt::Key_Period (Qt::Key_Comma where the layout puts a comma there);
// with NumLock off the same keys arrive as navigation keys (Key_Clear, Key_Insert,
// Key_Delete, ...), and so does Shift with a keypad key, which map to nothing here.
#include "platform/KeyCodes.h"

#include <QKeyEvent>

namespace {

uint16_t KeypadCode(int key) {
    switch (key) {
        case Qt::Key_0:
            return VK_NUMPAD0;
        case Qt::Key_1:
            return VK_NUMPAD1;
        case Qt::Key_2:
            return VK_NUMPAD2;
        case Qt::Key_3:
            return VK_NUMPAD3;
        case Qt::Key_5:
            return VK_NUMPAD5;
        case Qt::Key_Period:
        case Qt::Key_Comma:
            return VK_DECIMAL;
        default:
            return 0;
    }
}

}  // namespace

uint16_t VirtualKeyFromEvent(const QKeyEvent& event) {
    if (event.key() == Qt::Key_Escape) return VK_ESCAPE;
    if (!event.modifiers().testFlag(Qt::KeypadModifier)) return 0;
    return KeypadCode(event.key());
}
