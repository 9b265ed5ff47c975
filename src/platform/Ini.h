// INI text files: the scene files and Setup.ini.
//
// Names of sections and keys match without regard to case; blanks and tabs around names and
// values are dropped; one pair of matching quotes around a value is removed; the first section
// and the first key of a name win; a missing file, section or key yields the caller's default.
// String values are cut to 2047 characters, and name listings hold what fits into 16384 bytes
// (one zero byte after every name and one at the end), the last name cut short.
//
// Every file is read through IniFile: Load reads it once and the lookups answer from memory,
// so a reader that asks for thousands of keys reads the file once (the scene reader loads a
// scene file once; the settings read Setup.ini once, key by key from that copy). IniFile also
// tells where names stand (1-based line numbers) and lists them without the listing limit,
// for a checker that reports what the limit hides. Writes go by path, one key at a time: each
// reads the file afresh, so it keeps whatever else is there, and replaces it atomically.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t MaxProfileValueLength = 2047;
inline constexpr std::size_t ProfileListingLimit = 16384;

// The integer syntax of INI values: optional leading blanks, then an optional sign and decimal
// digits (-2147483648 to 2147483647), or "$", "x", "X", "0x", "0X" and hexadecimal digits
// (up to FFFFFFFF, wrapping to negative above 7FFFFFFF). Anything else is no integer.
std::optional<int32_t> ParseProfileInt(std::string_view value);

// A section or key name as written, and the line it stands on (counting from 1).
struct IniName {
    std::string_view name;
    int line = 0;
};

// Where a key stands in the file's text, in bytes from its start: its line, line break
// included, and its value as ReadValue gives it (without its quotes, within the length limit).
struct IniKeySpan {
    std::size_t lineStart = 0, lineEnd = 0;
    std::size_t valueStart = 0, valueEnd = 0;
    bool valueCut = false;  // the value goes on past the length limit, unread
};

// A listed key name, and the value and line of the key a lookup by that name finds ("" and 0
// when it finds none).
struct IniValue {
    std::string name;
    std::string_view value;
    int line = 0;
};

class IniFile {
  public:
    IniFile();
    ~IniFile();
    IniFile(IniFile&&) noexcept;
    IniFile& operator=(IniFile&&) noexcept;

    static IniFile Parse(std::string_view text);
    // A file that is missing or cannot be read, or is no regular file, gives an empty IniFile.
    // "\" in the path is read as "/", as for every file the program opens.
    static IniFile Load(const std::string& path);

    // The text the names and values were read from, as the file holds it.
    std::string_view Text() const;

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view def) const;
    // ReadString without the copy: a view into this file's text, or def.
    std::string_view ReadValue(std::string_view section, std::string_view key,
                               std::string_view def) const;
    int32_t ReadInt(std::string_view section, std::string_view key, int32_t def) const;
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;

    // Names as written in the file, in file order, within the listing limit.
    std::vector<std::string> SectionNames() const;
    std::vector<std::string> KeyNames(std::string_view section) const;
    // KeyNames, each with ReadValue(section, name, "") for it: what a reader that lists a
    // section and then reads every listed key gets, without a lookup per key.
    std::vector<IniValue> ListedValues(std::string_view section) const;

    // Every section line, and every key of the first section of a name, in file order with no
    // limit; the views live as long as this IniFile.
    std::vector<IniName> AllSectionNames() const;
    std::vector<IniName> AllKeyNames(std::string_view section) const;
    // The line of the section, or key, that the lookups find; nothing when missing.
    std::optional<int> SectionLine(std::string_view section) const;
    std::optional<int> KeyLine(std::string_view section, std::string_view key) const;
    // Where the key the lookups find stands in Text(); nothing when missing.
    std::optional<IniKeySpan> KeySpan(std::string_view section, std::string_view key) const;
    // Where the section the lookups find ends in Text(): at the start of the next section's
    // line, or at the end of the text; nothing when missing.
    std::optional<std::size_t> SectionEnd(std::string_view section) const;

  private:
    struct Data;
    std::unique_ptr<Data> data_;
};

// Replaces the key's value where it stands, or adds the key at the end of its section, or adds
// the section at the end of the file, or creates the file; every other line stays as it was.
// Throws AppError "Unable to write to <path>" when the file cannot be written; the previous
// file is then left intact. A symbolic link is written through; permissions are kept.
void WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value);
void WriteProfileInt(const std::string& path, std::string_view section, std::string_view key,
                     int32_t value);
// Writes "1" for true and "0" for false.
void WriteProfileBool(const std::string& path, std::string_view section, std::string_view key,
                      bool value);

// The line break of lines added to the text: its first line's (LF or CR LF), else LF.
std::string AddedLineBreak(std::string_view text);

// One replacement in an INI text: at offset (in bytes), removed gives way to inserted.
struct IniTextEdit {
    std::size_t offset = 0;
    std::string removed;
    std::string inserted;
    bool operator==(const IniTextEdit&) const = default;
};

// The one rule for adding lines to a section, which every write of a new key and every scene
// edit's new object follow: after the section's last line that holds more than blanks, each on
// a line of its own with the text's line break (AddedLineBreak). A section the text lacks is
// added at its end. The text's own last line ending stays as it is: a text that ends without a
// line break still does, and a last line that ends in a lone CR keeps it last, since that CR
// would otherwise join the line before it.
IniTextEdit LinesAddedToSection(const IniFile& ini, std::string_view section,
                                const std::vector<std::string>& lines);

// The edit a write makes, on the file's text: the text with the key written.
std::string WithProfileString(std::string_view text, std::string_view section, std::string_view key,
                              std::string_view value);
