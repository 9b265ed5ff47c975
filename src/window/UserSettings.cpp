// Setup.ini read and written through the one table of its keys.
#include "window/UserSettings.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>
#include <variant>

#include "platform/Ini.h"
#include "platform/Paths.h"

namespace {

// Calls intAction or flagAction with the table row's member of the settings.
template <typename Settings, typename IntAction, typename FlagAction>
void VisitSetting(const TSettingKey& row, Settings& settings, IntAction intAction,
                  FlagAction flagAction) {
    // Settings is deduced const when writing and non-const when reading, so the same visit hands
    // the actions a read-only or an assignable member.
    std::visit(
        [&](auto member) {
            // The choice must be made at compile time: the reader's int& cannot bind to a bool
            // member, so a plain if would not compile.
            if constexpr (std::is_same_v<decltype(member), int TUserSettings::*>) {
                intAction(settings.*member);
            } else {
                flagAction(settings.*member);
            }
        },
        row.member);
}

}  // namespace

const TSettingKey& SettingKeyOf(TSettingMember member) {
    for (const TSettingKey& row : SettingKeys) {
        // Variants compare equal only when they hold the same alternative and the same member
        // pointer, so a number never matches a flag's row.
        if (row.member == member) return row;
    }
    throw std::logic_error("a setting without a row in SettingKeys");
}

std::string SettingsFileName() {
    return SettingsFolder() + "Setup.ini";
}

TUserSettings ReadSettingsFile(const std::string& fileName, TUserSettings settings) {
    const IniFile file = IniFile::Load(fileName);
    for (const TSettingKey& row : SettingKeys) {
        VisitSetting(
            row, settings,
            [&](int& value) {
                // The clamp covers the fallback too: a width of 5000 in the file becomes 1600, and
                // a given width of 5 with no key becomes 10.
                value =
                    std::clamp(file.ReadInt(row.section, row.key, value), row.minimum, row.maximum);
            },
            [&](bool& flag) { flag = file.ReadBool(row.section, row.key, flag); });
    }
    return settings;
}

void WriteSettingsFile(const std::string& fileName, const TUserSettings& settings) {
    // Numbers go out unclamped; the range is applied on reading. If a write throws, the rows
    // before it have already been written.
    for (const TSettingKey& row : SettingKeys) {
        VisitSetting(
            row, settings,
            [&](int value) { WriteProfileInt(fileName, row.section, row.key, value); },
            [&](bool flag) { WriteProfileBool(fileName, row.section, row.key, flag); });
    }
}
