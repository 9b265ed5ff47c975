// Virtual-key codes of the keys the scene window handles, and their source in Qt key events.
//
// The keypad codes arrive only while NumLock is on: with it off the keypad sends navigation
// keys, which map to no code here.
#pragma once

#include <cstdint>

class QKeyEvent;

enum : uint16_t {
    VK_ESCAPE = 27,
    VK_NUMPAD0 = 96,
    VK_NUMPAD1 = 97,
    VK_NUMPAD2 = 98,
    VK_NUMPAD3 = 99,
    VK_NUMPAD5 = 101,
    VK_DECIMAL = 110,
};

// The virtual-key code of a key event, or 0 for a key the program does not handle.
uint16_t VirtualKeyFromEvent(const QKeyEvent& event);
