// The user's settings as one plain value, and Setup.ini, the file that keeps them.
//
// TUserSettings holds the eight settings with their initial values; SettingKeys says where
// each one stands in the file and the range it is kept in. Reading and writing the file both
// go through that table, so the settings form and tarvik-scene read the same file by the same
// code. This unit knows no form or control: the form shows a TUserSettings in its controls and
// hands back what they hold. Sensitivities and speed are track-bar positions, the window size
// is in pixels.
#pragma once

#include <string>
#include <variant>

struct TUserSettings {
    int mouseSensitivityX = 4;  // [Mys] CitX
    int mouseSensitivityY = 2;  // [Mys] CitY
    bool invertMouseX = false;  // [Mys] InvX
    bool invertMouseY = true;   // [Mys] InvY
    int keyboardSpeed = 10;     // [Klavesnice] Cit
    int windowWidth = 640;      // [Grafika] Sirka
    int windowHeight = 480;     // [Grafika] Vyska
    bool showPosition = true;   // [Ostatni] ShowPos

    bool operator==(const TUserSettings&) const = default;
};

// A number or a flag of TUserSettings.
using TSettingMember = std::variant<int TUserSettings::*, bool TUserSettings::*>;

// One setting's place in Setup.ini. A number read from the file is brought into
// [minimum, maximum], as the control that shows it would do; a flag is 0 or 1.
struct TSettingKey {
    const char* section;
    const char* key;
    TSettingMember member;
    int minimum = 0;
    int maximum = 1;
};

// In the file's order: a file written from nothing holds its 12 lines in this order.
inline constexpr TSettingKey SettingKeys[] = {
    {"Mys", "CitX", &TUserSettings::mouseSensitivityX, 0, 40},
    {"Mys", "CitY", &TUserSettings::mouseSensitivityY, 0, 40},
    {"Mys", "InvX", &TUserSettings::invertMouseX},
    {"Mys", "InvY", &TUserSettings::invertMouseY},
    {"Klavesnice", "Cit", &TUserSettings::keyboardSpeed, 1, 40},
    {"Grafika", "Sirka", &TUserSettings::windowWidth, 10, 1600},
    {"Grafika", "Vyska", &TUserSettings::windowHeight, 10, 1200},
    {"Ostatni", "ShowPos", &TUserSettings::showPosition},
};

// The table's row of a setting: its range for the control, or the option, that sets it.
const TSettingKey& SettingKeyOf(TSettingMember member);

// The settings file's full name (SettingsFolder() + "Setup.ini"), formed anew for every read
// and write.
std::string SettingsFileName();

// The settings in the file over the given ones: a missing file or key, or a value that is no
// integer, leaves the given value as it is (numbers brought into their range).
TUserSettings ReadSettingsFile(const std::string& fileName, TUserSettings settings = {});

// All eight settings into the file, key by key in the table's order, each write keeping the
// file's other lines. Throws AppError "Unable to write to <file>" at the first key that cannot
// be written.
void WriteSettingsFile(const std::string& fileName, const TUserSettings& settings);
