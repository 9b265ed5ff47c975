// Key codes from Qt key events, as X11 delivers them with NumLock on and off.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "platform/KeyCodes.h"

namespace {

struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    uint16_t code;
};

TEST(VirtualKeyFromEvent, KeypadKeysOnlyWithNumLock) {
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    const KeyCase cases[] = {
        // NumLock on: the keypad sends digits and the decimal point with the keypad modifier.
        {"keypad 0", Qt::Key_0, keypad, VK_NUMPAD0},
        {"keypad 1", Qt::Key_1, keypad, VK_NUMPAD1},
        {"keypad 2", Qt::Key_2, keypad, VK_NUMPAD2},
        {"keypad 3", Qt::Key_3, keypad, VK_NUMPAD3},
        {"keypad 5", Qt::Key_5, keypad, VK_NUMPAD5},
        {"keypad decimal point", Qt::Key_Period, keypad, VK_DECIMAL},
        {"keypad decimal comma", Qt::Key_Comma, keypad, VK_DECIMAL},
        {"keypad 4", Qt::Key_4, keypad, 0},
        {"keypad 6", Qt::Key_6, keypad, 0},
        {"keypad 7", Qt::Key_7, keypad, 0},
        {"keypad 8", Qt::Key_8, keypad, 0},
        {"keypad 9", Qt::Key_9, keypad, 0},
        // NumLock off, or Shift with it on: navigation keys.
        {"keypad 5 without NumLock", Qt::Key_Clear, keypad, 0},
        {"keypad 0 without NumLock", Qt::Key_Insert, keypad, 0},
        {"keypad 2 without NumLock", Qt::Key_Down, keypad, 0},
        {"keypad Del without NumLock", Qt::Key_Delete, keypad, 0},
        {"Shift keypad 5", Qt::Key_Clear, keypad | Qt::ShiftModifier, 0},
        // The main keyboard.
        {"digit 5", Qt::Key_5, Qt::NoModifier, 0},
        {"digit 0", Qt::Key_0, Qt::NoModifier, 0},
        {"full stop", Qt::Key_Period, Qt::NoModifier, 0},
        {"arrow up", Qt::Key_Up, Qt::NoModifier, 0},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, 0},
        {"R", Qt::Key_R, Qt::NoModifier, 0},
        {"Esc", Qt::Key_Escape, Qt::NoModifier, VK_ESCAPE},
        {"Shift Esc", Qt::Key_Escape, Qt::ShiftModifier, VK_ESCAPE},
    };
    for (const auto& c : cases) {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            const QKeyEvent event(type, c.key, c.modifiers);
            EXPECT_EQ(VirtualKeyFromEvent(event), c.code) << c.name;
        }
    }
}

}  // namespace
