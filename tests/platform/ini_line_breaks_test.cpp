// Writes into hand-edited text whose line breaks are damaged: a lone CR is no line break for
// the reader, so lines a write adds must never be joined to a line by one.
#include <gtest/gtest.h>

#include <string>

#include "platform/Ini.h"

namespace {

using namespace std::string_literals;

struct BreakCase {
    const char* label;
    std::string before;
    const char* section;
    std::string after;  // with key "k" written as "1"
};

// The one rule for added lines, which the scene editor's new objects follow too: they go before
// a last line's lone CR, which stays last, and a text that ends without a line break still does.
const BreakCase breakCases[] = {
    {"one line ending in CR", "[Mys]\r", "Mys", "[Mys]\nk=1\r"},
    {"CR-only line ends are one line", "[Mys]\rCitX=3\r", "Mys", "[Mys]\rCitX=3\nk=1\r"},
    {"first line ends in CR, zero byte", "[Mys]2\0005\r"s, "Mys", "[Mys]2\0005\nk=1\r"s},
    {"last line ends in CR, CR LF file", "[A]\r\nx=25\r\n[B]\r\ny=5\r", "C",
     "[A]\r\nx=25\r\n[B]\r\ny=5\r\n[C]\r\nk=1\r"},
    {"last line ends in CR, key added there", "[A]\r\nx=25\r", "A", "[A]\r\nx=25\r\nk=1\r"},
    {"no line break at the end", "[A]\nx=25", "A", "[A]\nx=25\nk=1"},
    {"blank lines after the section's keys", "[A]\nx=25\n\n\n[B]\n", "A",
     "[A]\nx=25\nk=1\n\n\n[B]\n"},
    {"a section the text lacks", "; notes\r\n", "A", "; notes\r\n[A]\r\nk=1\r\n"},
    {"an empty text", "", "A", "[A]\nk=1\n"},
    {"a value that ends in a CR before CR LF", "[\0]\nj=v\r\r\n"s, "S",
     "[\0]\nj=v\r\r\n[S]\nk=1\r\n"s},
};

TEST(IniLineBreaks, AddedLinesReadBackAndOtherValuesStay) {
    for (const BreakCase& c : breakCases) {
        SCOPED_TRACE(c.label);
        const std::string written = WithProfileString(c.before, c.section, "k", "1");
        EXPECT_EQ(written, c.after);
        const IniFile reread = IniFile::Parse(written);
        EXPECT_EQ(reread.ReadInt(c.section, "k", 0), 1);
        const IniFile original = IniFile::Parse(c.before);
        for (const std::string& section : original.SectionNames())
            for (const std::string& key : original.KeyNames(section))
                EXPECT_EQ(reread.ReadString(section, key, "?"),
                          original.ReadString(section, key, "!"))
                    << section << "/" << key;
    }
}

}  // namespace
