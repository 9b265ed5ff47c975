// The INI reader on arbitrary bytes: every listing and every kind of read, then a write of one
// key into the same text, which must read back and leave every other section as it was.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/Ini.h"
#include "platform/Text.h"

namespace {

constexpr std::size_t SectionsChecked = 64;

// Every read of every listed key, the way the program reads them.
void ReadEverything(const IniFile& ini) {
    std::size_t listed = 0;
    for (const std::string& section : ini.SectionNames()) {
        listed += section.size() + 1;
        std::size_t keyBytes = 0;
        for (const std::string& key : ini.KeyNames(section)) {
            keyBytes += key.size() + 1;
            if (ini.ReadString(section, key, "d").size() > MaxProfileValueLength) std::abort();
            ini.ReadInt(section, key, 7);
            ini.ReadBool(section, key, true);
        }
        if (keyBytes + 1 > ProfileListingLimit) std::abort();
        // The one-pass listing must give what the lookups give.
        const std::vector<std::string> keys = ini.KeyNames(section);
        const std::vector<IniValue> values = ini.ListedValues(section);
        if (values.size() != keys.size()) std::abort();
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (values[i].name != keys[i]) std::abort();
            if (values[i].value != ini.ReadValue(section, keys[i], "")) std::abort();
        }
    }
    if (listed + 1 > ProfileListingLimit) std::abort();
}

bool SameSection(const IniFile& before, const IniFile& after, const std::string& section) {
    const auto keys = before.KeyNames(section);
    if (keys != after.KeyNames(section)) return false;
    for (const std::string& key : keys) {
        if (before.ReadString(section, key, "") != after.ReadString(section, key, "")) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ParseProfileInt(text);
    const IniFile before = IniFile::Parse(text);
    ReadEverything(before);

    const IniFile after = IniFile::Parse(WithProfileString(text, "Mys", "CitX", "-42"));
    if (after.ReadInt("Mys", "CitX", 0) != -42) std::abort();
    std::size_t checked = 0;
    for (const std::string& section : before.SectionNames()) {
        if (++checked > SectionsChecked) break;
        if (EqualNoCase(section, "Mys")) continue;
        if (!SameSection(before, after, section)) std::abort();
    }
    return 0;
}
