// The INI rules: reading, listing, integers and line-preserving atomic writes.
#include "platform/Ini.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Errors.h"
#include "support/TestSupport.h"

namespace {

// Pins down how INI text is parsed, looked up, listed, turned into integers and rewritten. Tables
// of cases feed the parameterized read and write tests and the integer test, while single tests
// cover limits and files on disk. Parsing tests work on text in memory; the write tests on disk go
// through WriteProfileInt or WriteProfileBool and then compare the whole file. Lookups ignore case
// and take the first section and the first key of a name, and the listing and writing tests rest
// on that same rule.
struct ReadCase {
    const char* label;
    const char* text;
    const char* section;
    const char* key;
    const char* expected;  // with the default "DEF"
};

// Blanks are trimmed before one pair of matching quotes is removed, so a quoted " a " keeps its
// inner blanks. A lookup stops at the first section of the name: with [S] k=1 and then [s] j=3,
// asking for j gives DEF although a later section holds it.
const ReadCase readCases[] = {
    {"plain", "[S]\nk=v\n", "S", "k", "v"},
    {"section name any case", "[Globals]\nk=v\n", "gLOBALS", "k", "v"},
    {"key name any case", "[S]\nMeritko=2\n", "S", "MERITKO", "2"},
    {"blanks and tabs dropped", " \t[ S \t]\n \tk \t= \t a b \t\n", "S", "k", "a b"},
    {"value after the first =", "[S]\nk=a=b\n", "S", "k", "a=b"},
    {"double quotes removed", "[S]\nk=\" a \"\n", "S", "k", " a "},
    {"single quotes removed", "[S]\nk='x'\n", "S", "k", "x"},
    {"one pair only", "[S]\nk=\"\"x\"\"\n", "S", "k", "\"x\""},
    {"unmatched quotes kept", "[S]\nk=\"x'\n", "S", "k", "\"x'"},
    {"lone quote kept", "[S]\nk=\"\n", "S", "k", "\""},
    {"empty value", "[S]\nk=\n", "S", "k", ""},
    {"first key wins", "[S]\nk=1\nK=2\n", "S", "k", "1"},
    {"first section wins", "[S]\nk=1\n[s]\nk=2\nj=3\n", "S", "k", "1"},
    {"later same-named section never read", "[S]\nk=1\n[s]\nj=3\n", "S", "j", "DEF"},
    {"missing section", "[S]\nk=v\n", "T", "k", "DEF"},
    {"missing key", "[S]\nk=v\n", "S", "j", "DEF"},
    {"key before any section", "k=v\n[S]\n", "S", "k", "DEF"},
    {"key of the next section", "[S]\n[T]\nk=v\n", "S", "k", "DEF"},
    {"line without = is no key", "[S]\nk\n", "S", "k", "DEF"},
    {"CR LF", "[S]\r\nk=v\r\n", "S", "k", "v"},
    {"no final line break", "[S]\nk=v", "S", "k", "v"},
    {"text after ] ignored", "[S] junk\nk=v\n", "S", "k", "v"},
    {"[ without ] is no section", "[S\nk=v\n", "S", "k", "DEF"},
    {"empty file", "", "S", "k", "DEF"},
};

class IniReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(IniReadTest, ReadsAsTheRulesSay) {
    const ReadCase& c = GetParam();
    // No case has DEF as a value in its text, so an expected empty string proves that the key was
    // found, and an expected DEF proves that it was not.
    EXPECT_EQ(IniFile::Parse(c.text).ReadString(c.section, c.key, "DEF"), c.expected);
}

// GoogleTest wants unique test names made of letters, digits and underscores, so "CR LF" becomes
// CR_LF. Two labels that differ only in punctuation would clash.
INSTANTIATE_TEST_SUITE_P(Cases, IniReadTest, testing::ValuesIn(readCases), [](const auto& info) {
    std::string name;
    for (const char c : std::string(info.param.label)) {
        // The cast is needed because std::isalnum is undefined for negative values, which a plain
        // char can hold.
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
});

TEST(IniRead, CutsLongValuesTo2047Characters) {
    const std::string value(5000, 'a');
    // The quoted value must come back as 2047 letters with no quote in front, so the quotes have
    // to go before the cut. Cutting first would lose the closing quote, and the opening one would
    // then stay as unmatched.
    const IniFile file = IniFile::Parse("[S]\nlong=" + value + "\nquoted=\"" + value + "\"\n");
    EXPECT_EQ(file.ReadString("S", "long", ""), value.substr(0, 2047));
    EXPECT_EQ(file.ReadString("S", "quoted", ""), value.substr(0, 2047));
}

// A file that cannot be read is an empty one: every lookup gives its default.
TEST(IniRead, MissingFileAndFolderLoadEmpty) {
    ScopedTempDir dir;
    dir.Write("sub/a.ini", "[S]\nk=1\n");
    // The first path does not exist and the second names a folder, which exists but has no text to
    // read. Both must end in an empty file object, not in an error.
    for (const std::string& path : {dir.folder() + "none.ini", dir.folder() + "sub"}) {
        SCOPED_TRACE(path);
        const IniFile file = IniFile::Load(path);
        EXPECT_EQ(file.ReadString("S", "k", "d"), "d");
        EXPECT_EQ(file.ReadInt("S", "k", 7), 7);
        // The default here is true, so a lookup that treated a missing key as 0 would fail.
        EXPECT_TRUE(file.ReadBool("S", "k", true));
        EXPECT_TRUE(file.SectionNames().empty());
        EXPECT_TRUE(file.KeyNames("S").empty());
    }
}

// A loaded file answers from its copy; a load after a write sees the write.
TEST(IniRead, LoadAfterAWriteReadsTheNewText) {
    ScopedTempDir dir;
    const std::string path = dir.Write("a.ini", "[S]\nk=1\n");
    const IniFile before = IniFile::Load(path);
    WriteProfileInt(path, "S", "k", 2);
    // The object loaded before the write must still give 1, so code that needs the new value has
    // to load again.
    EXPECT_EQ(before.ReadInt("S", "k", 0), 1);
    EXPECT_EQ(IniFile::Load(path).ReadInt("S", "k", 0), 2);
}

TEST(IniRead, BackslashesInThePathAreFolderSeparators) {
    ScopedTempDir dir;
    dir.Write("sub/a.ini", "[S]\nk=v\n");
    EXPECT_EQ(IniFile::Load(dir.path().string() + "\\sub\\a.ini").ReadString("S", "k", ""), "v");
}

TEST(IniRead, BinaryTextReadsWithoutHarm) {
    // The length is given because the text holds zero bytes: built from the literal alone, the
    // string would end after 4 bytes, just before the first zero. The 21 must follow any change to
    // the literal.
    const std::string text("\x01\xff[S\0]\n=\n[S]\nk=a\0b\n\0\n", 21);
    const IniFile file = IniFile::Parse(text);
    EXPECT_EQ(file.SectionNames(),
              (std::vector<std::string>{"S"}));  // the first line starts with \x01
    // A zero byte inside a value is kept, so the expected string needs its length as well; without
    // it the comparison would be with "a" alone.
    EXPECT_EQ(file.ReadString("S", "k", ""), std::string("a\0b", 3));
}

TEST(IniRead, BooleansAreIntegers) {
    const IniFile file = IniFile::Parse("[S]\nzero=0\none=1\nminus=-5\nword=yes\nempty=\n");
    EXPECT_FALSE(file.ReadBool("S", "zero", true));
    EXPECT_TRUE(file.ReadBool("S", "one", false));
    EXPECT_TRUE(file.ReadBool("S", "minus", false));
    // The word "yes" is no integer, so the caller's default comes back. Asking with both defaults
    // shows that the answer follows the default and not the word.
    EXPECT_TRUE(file.ReadBool("S", "word", true));
    EXPECT_FALSE(file.ReadBool("S", "word", false));
    EXPECT_TRUE(file.ReadBool("S", "empty", true));
    EXPECT_FALSE(file.ReadBool("S", "missing", false));
}

// ---------------------------------------------------------------------------------------------
// Listing

TEST(IniList, NamesInFileOrderAsWritten) {
    // The key x stands before any section and nokey has no "=", so neither is listed. Repeated
    // names are kept, but q is missing from the keys of b because it belongs to the second section
    // of that name.
    const IniFile file = IniFile::Parse("x=1\n[B]\nk2=1\nnokey\nK1 = 2\nk2=3\n[a]\n[ B ]\nq=1\n");
    EXPECT_EQ(file.SectionNames(), (std::vector<std::string>{"B", "a", "B"}));
    EXPECT_EQ(file.KeyNames("b"), (std::vector<std::string>{"k2", "K1", "k2"}));
    EXPECT_TRUE(file.KeyNames("a").empty());
    EXPECT_TRUE(file.KeyNames("missing").empty());
}

// Names of 9 characters take 10 bytes each: 1638 fit into 16380 bytes, leaving 3 of the 16383
// before the final zero, so the 1639th is cut to 2 characters and the rest are lost.
TEST(IniList, ListingLimitCutsTheLastNameShort) {
    std::string keys = "[Objekty]\n";
    std::string sections;
    for (int i = 0; i < 2000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "k%08d", i);
        keys += std::string(name) + "=1\n";
        sections += "[" + std::string(name) + "]\n";
    }
    // Both texts hold the same 2000 names, once as keys and once as sections, so the two listings
    // must stop at the same point, with 1639 entries.
    for (const auto& names :
         {IniFile::Parse(keys).KeyNames("Objekty"), IniFile::Parse(sections).SectionNames()}) {
        ASSERT_EQ(names.size(), 1639u);
        EXPECT_EQ(names[1637], "k00001637");
        EXPECT_EQ(names[1638], "k0");
    }
}

// The checker's view: every name with its line, past the limit too, and where lookups land.
TEST(IniList, AllNamesCarryTheirLinesWithoutTheLimit) {
    // Pairs can be compared and printed by GoogleTest, so a whole list is checked at once, names
    // together with lines.
    const auto names = [](const std::vector<IniName>& entries) {
        std::vector<std::pair<std::string, int>> pairs;
        for (const IniName& entry : entries) pairs.emplace_back(entry.name, entry.line);
        return pairs;
    };
    using Lines = std::vector<std::pair<std::string, int>>;
    // A CR LF pair must count as one line break, so the expected line numbers are the same in both
    // rounds.
    for (const char* lineBreak : {"\n", "\r\n"}) {
        std::string text;
        for (const char* line :
             {"; notes", "[B]", "k2=1", "nokey", "K1 = 2", "k2=3", "", "[a]", " [ b ] ", "q=1"})
            text += std::string(line) + lineBreak;
        const IniFile file = IniFile::Parse(text);
        SCOPED_TRACE(lineBreak[0] == '\r' ? "CR LF" : "LF");
        EXPECT_EQ(names(file.AllSectionNames()), (Lines{{"B", 2}, {"a", 8}, {"b", 9}}));
        // The keys of the first section of the name; the lookup finds the first key.
        EXPECT_EQ(names(file.AllKeyNames("b")), (Lines{{"k2", 3}, {"K1", 5}, {"k2", 6}}));
        EXPECT_EQ(file.KeyLine("b", "K2"), 3);
        EXPECT_EQ(file.KeyLine("B", "k1"), 5);
        EXPECT_EQ(file.SectionLine("b"), 2);
        EXPECT_EQ(file.KeyLine("b", "q"), std::nullopt);  // in the second [b], never read
        EXPECT_EQ(file.SectionLine("c"), std::nullopt);
        EXPECT_EQ(file.ReadValue("a", "k", "def"), "def");
        EXPECT_EQ(file.ReadValue("B", "K2", "def"), "1");
    }

    std::string keys = "[Objekty]\n";
    for (int i = 0; i < 5000; ++i) keys += "k" + std::to_string(100000 + i) + "=1\n";
    const std::vector<IniName> all = IniFile::Parse(keys).AllKeyNames("objekty");
    ASSERT_EQ(all.size(), 5000u);
    EXPECT_EQ(all.back().name, "k104999");
    EXPECT_EQ(all.back().line, 5001);
}

// ListedValues must give what listing and then reading every listed name gives.
TEST(IniList, ListedValuesAreWhatTheLookupsGive) {
    // Each generated name has 9 characters, so the 1639th, k10001638, is cut to "k1". Looking up
    // that cut name finds the real key k1, so its listed value must be "short" and not 1638. The
    // real k1 comes too late in the text to be listed itself.
    std::string cut = "[S]\n";
    for (int i = 0; i < 1700; ++i)
        cut += "k" + std::to_string(10000000 + i) + "=" + std::to_string(i) + "\n";
    cut += "k1=short\n";  // the name cut short by the limit names this key
    for (const std::string& text :
         {std::string("[S]\nA=1\nb='q'\na=2\nB=\nc = \"x y\" \n[s]\nA=9\nd=4\n"), cut}) {
        const IniFile file = IniFile::Parse(text);
        const std::vector<IniValue> listed = file.ListedValues("s");
        const std::vector<std::string> names = file.KeyNames("s");
        // The sizes must match before the loop, which uses one index for both lists.
        ASSERT_EQ(listed.size(), names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(listed[i].name, names[i]);
            EXPECT_EQ(listed[i].value, file.ReadValue("s", names[i], "")) << names[i];
        }
    }
    // The second name listed is "a", but its value is 1: the lookup ignores case and finds A
    // first, so the 2 on its own line is never given.
    EXPECT_EQ(IniFile::Parse("[S]\nA=1\na=2\n").ListedValues("S")[1].value, "1");
}

TEST(IniList, ExactFitKeepsTheWholeName) {
    // 16382 characters, their zero and the final zero: exactly the limit.
    const std::string name(16382, 'n');
    // The name and its zero fill 16383 bytes and the final zero takes the last one. Nothing is
    // left for [next], which must vanish and not show up as an empty name.
    EXPECT_EQ(IniFile::Parse("[" + name + "]\n[next]\n").SectionNames(),
              (std::vector<std::string>{name}));
    // One byte more and the name is cut by one.
    EXPECT_EQ(IniFile::Parse("[" + name + "n]\n").SectionNames(), (std::vector<std::string>{name}));
}

// ---------------------------------------------------------------------------------------------
// Integers

struct IntCase {
    const char* value;
    // Holds nullopt where the text is no integer, which keeps a failure apart from a parsed 0.
    std::optional<int32_t> expected;
};

// Decimal values must fit the signed range, so 2147483648 is refused, while hexadecimal ones may
// fill all 32 bits and wrap: 0xFFFFFFFF is -1. A sign and a hexadecimal prefix do not combine in
// either order. Leading blanks are skipped, but "12 " with a trailing one is refused.
const IntCase intCases[] = {
    {"0", 0},
    {"42", 42},
    {"+42", 42},
    {"-42", -42},
    {"007", 7},
    {"2147483647", 2147483647},
    {"-2147483648", INT32_MIN},
    {"2147483648", std::nullopt},
    {"-2147483649", std::nullopt},
    {"99999999999999999999999", std::nullopt},
    {" \t 12", 12},
    {"$280", 0x280},
    {"x7FFFFFFF", 0x7FFFFFFF},
    {"X1f", 0x1F},
    {"0x280", 0x280},
    {"0XabC", 0xABC},
    {"0xFFFFFFFF", -1},
    {"$80000000", INT32_MIN},
    {"0x100000000", std::nullopt},
    {"0x", std::nullopt},
    {"$", std::nullopt},
    {"0x-5", std::nullopt},
    {"$+5", std::nullopt},
    {"-0x5", std::nullopt},
    {"+-5", std::nullopt},
    {"", std::nullopt},
    {"-", std::nullopt},
    {"12abc", std::nullopt},
    {"12 ", std::nullopt},
    {"1.5", std::nullopt},
    {"0x1g", std::nullopt},
    {"abc", std::nullopt},
};

TEST(IniInt, SyntaxTable) {
    for (const IntCase& c : intCases) {
        EXPECT_EQ(ParseProfileInt(c.value), c.expected) << "value \"" << c.value << "\"";
    }
}

TEST(IniInt, ReadsGiveTheDefaultForNoInteger) {
    const IniFile file =
        IniFile::Parse("[S]\nhex=$280\nquoted=\"-3\"\nbad=12abc\nbig=3000000000\n");
    // Quotes are gone before the number is parsed, so "-3" in quotes reads as -3. The value
    // 3000000000 is above 2147483647 and gives the default; it is neither clamped nor wrapped.
    EXPECT_EQ(file.ReadInt("S", "hex", 5), 0x280);
    EXPECT_EQ(file.ReadInt("S", "quoted", 5), -3);
    EXPECT_EQ(file.ReadInt("S", "bad", 5), 5);
    EXPECT_EQ(file.ReadInt("S", "big", 5), 5);
    EXPECT_EQ(file.ReadInt("S", "missing", 5), 5);
}

// ---------------------------------------------------------------------------------------------
// Writes

struct WriteCase {
    const char* label;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    // The whole text after the write, so a stray change to any other line or line break fails the
    // case.
    const char* after;
};

// A replaced line keeps the file's spelling of the key but loses its spacing: writing citx over
// CitX=1 gives CitX=5, and " b  =  2" becomes b=3. A new key goes after the section's last filled
// line, before blank ones. If only a second section of the name has the key, it is still added to
// the first, the one that lookups read.
const WriteCase writeCases[] = {
    {"new file", "", "Mys", "CitX", "4", "[Mys]\nCitX=4\n"},
    {"replace in place", "; top\n[Mys]\nCitX=1\nCitY=2\n[Other]\nCitX=9\n", "mys", "citx", "5",
     "; top\n[Mys]\nCitX=5\nCitY=2\n[Other]\nCitX=9\n"},
    {"replace keeps other spacing", "[S]\n  a = 1 \n b  =  2\n", "S", "b", "3",
     "[S]\n  a = 1 \nb=3\n"},
    {"replace first of two", "[S]\nk=1\nk=2\n", "S", "K", "3", "[S]\nk=3\nk=2\n"},
    {"first of two sections", "[S]\na=1\n[S]\nk=2\n", "S", "k", "3", "[S]\na=1\nk=3\n[S]\nk=2\n"},
    {"add key at end of section", "[A]\nx=1\n\n[B]\ny=2\n", "A", "z", "3",
     "[A]\nx=1\nz=3\n\n[B]\ny=2\n"},
    {"add key to empty section", "[A]\n[B]\n", "A", "z", "3", "[A]\nz=3\n[B]\n"},
    {"add key to last section", "[A]\nx=1\n", "a", "z", "3", "[A]\nx=1\nz=3\n"},
    {"add section at end", "[A]\nx=1\n", "B", "y", "2", "[A]\nx=1\n[B]\ny=2\n"},
    {"no final line break", "[A]\nx=1", "A", "y", "2", "[A]\nx=1\ny=2"},
    {"no final line break, new section", "[A]\nx=1", "B", "y", "2", "[A]\nx=1\n[B]\ny=2"},
    {"CR LF kept", "[A]\r\nx=1\r\n", "A", "x", "2", "[A]\r\nx=2\r\n"},
    {"CR LF for added lines", "[A]\r\nx=1\r\n", "B", "y", "2", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
    {"mixed line breaks kept", "[A]\r\nx=1\ny=2\r\n", "A", "y", "3", "[A]\r\nx=1\ny=3\r\n"},
    {"value replaced on last unbroken line", "[A]\nx=1", "A", "x", "2", "[A]\nx=2"},
    {"lines without = untouched", "[A]\nnote\nx=1\n", "A", "x", "2", "[A]\nnote\nx=2\n"},
};

class IniWriteTest : public testing::TestWithParam<WriteCase> {};

TEST_P(IniWriteTest, EditsOnlyTheKeyLine) {
    const WriteCase& c = GetParam();
    EXPECT_EQ(WithProfileString(c.before, c.section, c.key, c.value), c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniWriteTest, testing::ValuesIn(writeCases), [](const auto& info) {
    std::string name;
    for (const char c : std::string(info.param.label)) {
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
});

TEST(IniWrite, CreatesSetupFileInOrder) {
    ScopedTempDir dir;
    const std::string path = dir.folder() + "Setup.ini";
    // The file does not exist yet, so this write has to create it. Later sections and keys are
    // appended, which makes the order of these calls the order of the lines.
    WriteProfileInt(path, "Mys", "CitX", 4);
    WriteProfileInt(path, "Mys", "CitY", 2);
    WriteProfileBool(path, "Mys", "InvX", false);
    WriteProfileBool(path, "Mys", "InvY", true);
    WriteProfileInt(path, "Klavesnice", "Cit", 10);
    WriteProfileInt(path, "Grafika", "Sirka", -640);
    // The second write of Sirka must replace -640 where it stands; the expected text has one Sirka
    // line, still before Vyska.
    WriteProfileInt(path, "Grafika", "Sirka", 640);
    WriteProfileInt(path, "Grafika", "Vyska", 480);
    WriteProfileBool(path, "Ostatni", "ShowPos", true);
    EXPECT_EQ(ReadWholeFile(path),
              "[Mys]\nCitX=4\nCitY=2\nInvX=0\nInvY=1\n[Klavesnice]\nCit=10\n"
              "[Grafika]\nSirka=640\nVyska=480\n[Ostatni]\nShowPos=1\n");
    EXPECT_EQ(IniFile::Load(path).ReadInt("grafika", "SIRKA", 0), 640);
}

TEST(IniWrite, IntegersInPlainDecimal) {
    ScopedTempDir dir;
    const std::string path = dir.folder() + "a.ini";
    for (const int32_t value : {0, -1, 7, INT32_MIN, INT32_MAX}) {
        // The same file is written again each time, and some values are shorter than the one
        // before, such as 7 after -1, so leftover characters would show in the comparison.
        WriteProfileInt(path, "S", "k", value);
        EXPECT_EQ(ReadWholeFile(path), "[S]\nk=" + std::to_string(value) + "\n");
    }
}

TEST(IniWrite, KeepsPermissionsAndLeavesNoTemporaryFile) {
    ScopedTempDir dir;
    const std::string path = dir.Write("a.ini", "[S]\nk=1\n");
    // This is mode 0640, unlike the 0644 that a new file commonly gets under a umask of 022. A
    // write that swaps in a new file without carrying the mode over would fail here.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    WriteProfileInt(path, "S", "k", 2);
    EXPECT_EQ(ReadWholeFile(path), "[S]\nk=2\n");
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
    // A default-made iterator marks the end, so this counts the folder's entries: just a.ini may
    // remain.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(IniWrite, WritesThroughASymbolicLink) {
    ScopedTempDir dir;
    const std::string real = dir.Write("real.ini", "[S]\nk=1\n");
    const std::string link = dir.folder() + "link.ini";
    std::filesystem::create_symlink(real, link);
    WriteProfileInt(link, "S", "k", 2);
    // Renaming a new file over the link's own path would turn the link into a plain file and leave
    // real.ini with the old value.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadWholeFile(real), "[S]\nk=2\n");
}

TEST(IniWrite, FailuresNameThePathAndLeaveNoTrace) {
    ScopedTempDir dir;
    dir.Write("keep/other.ini", "[S]\nk=1\n");
    const std::string folderTarget = dir.folder() + "keep";
    const std::string missingFolder = dir.folder() + "missing/Setup.ini";
    const std::string underProc = "/proc/tarvik-no-such/Setup.ini";
    // Three ways to fail: the target is a folder, its parent folder is missing, or it lies under
    // /proc, where no folder can be made.
    for (const std::string& path : {folderTarget, missingFolder, underProc}) {
        try {
            WriteProfileInt(path, "S", "k", 2);
            // This records the failure without leaving the test, so the remaining paths are still
            // tried.
            ADD_FAILURE() << "no error for " << path;
        } catch (const AppError& error) {
            EXPECT_EQ(std::string(error.what()), "Unable to write to " + path);
        }
    }
    EXPECT_TRUE(std::filesystem::is_directory(folderTarget));
    EXPECT_EQ(ReadWholeFile(folderTarget + "/other.ini"), "[S]\nk=1\n");
    // The one entry allowed is the folder keep, so neither a temporary file nor a newly made
    // parent folder may stay behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.folder() + "missing"));
}

}  // namespace
