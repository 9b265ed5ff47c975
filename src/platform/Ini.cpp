// INI reading from a parsed copy, and atomic line-preserving writes.
//
// Decisions the rules leave open, taken here:
// - Lines end in LF or CR LF; a last line without a line break is read like any other.
// - A section line is a line whose first non-blank character is "[" and which holds a "]"; the
//   name is the text between them, and text after the "]" is ignored. Without a "]" the line
//   is an ordinary line.
// - In a section, a line with "=" and a non-empty name before it is a key; any other line
//   (no "=", or "=" first) is no key: it is neither found nor listed. Lines before the first
//   section belong to no section.
// - Names compare with ASCII case folding; other bytes compare exactly.
// - A write keeps every other byte of the file, line breaks included; lines it adds end like
//   the file's first line (LF for a new file or a file of one unbroken line).
#include "platform/Ini.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <tuple>

#include "platform/AtomicWrite.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace {

struct NoCaseHash {
    std::size_t operator()(std::string_view text) const {
        std::size_t hash = 14695981039346656037ull;  // FNV-1a
        for (const char c : text) {
            hash = (hash ^ static_cast<unsigned char>(FoldCase(c))) * 1099511628211ull;
        }
        return hash;
    }
};

// One line of INI text, without its line break.
struct IniLine {
    enum class Kind { Other, Section, Key } kind = Kind::Other;
    std::string_view name;   // trimmed
    std::string_view value;  // trimmed, quotes still on
};

IniLine ClassifyLine(std::string_view line) {
    const std::string_view trimmed = TrimBlanks(line);
    if (!trimmed.empty() && trimmed.front() == '[') {
        const std::size_t close = trimmed.find(']');
        if (close != std::string_view::npos) {
            return {IniLine::Kind::Section, TrimBlanks(trimmed.substr(1, close - 1)), {}};
        }
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        return {};
    }
    const std::string_view name = TrimBlanks(line.substr(0, equals));
    if (name.empty()) {
        return {};
    }
    return {IniLine::Kind::Key, name, TrimBlanks(line.substr(equals + 1))};
}

std::string_view WithoutLineBreak(std::string_view line) {
    if (!line.empty() && line.back() == '\n') {
        line.remove_suffix(1);
    }
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

std::string_view Unquoted(std::string_view value) {
    if (value.size() >= 2 && value.front() == value.back() &&
        (value.front() == '"' || value.front() == '\'')) {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

std::string_view ProfileValue(std::string_view value) {
    return Unquoted(value).substr(0, MaxProfileValueLength);
}

// As many names as fit into the listing buffer: each with its zero byte, one more zero at the
// end; the first name that does not fit whole is cut to the room left, and ends the list.
template <typename Names>
std::vector<std::string> ListWithinLimit(const Names& names) {
    std::vector<std::string> listed;
    std::size_t room = ProfileListingLimit - 1;  // the final zero
    for (const auto& entry : names) {
        const std::string_view name = entry.name;
        if (name.size() + 1 <= room) {
            listed.emplace_back(name);
            room -= name.size() + 1;
            continue;
        }
        if (room > 1) {
            listed.emplace_back(name.substr(0, room - 1));
        }
        break;
    }
    return listed;
}

enum class ReadStatus { Read, Missing, Failed };

// Reads a regular file whole; folders, devices and pipes are no files to read.
ReadStatus ReadRegularFile(const std::string& path, std::string& bytes, struct stat& info) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return (errno == ENOENT || errno == ENOTDIR) ? ReadStatus::Missing : ReadStatus::Failed;
    }
    ReadStatus status = ReadStatus::Read;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        status = ReadStatus::Failed;
    } else {
        // Straight into the string, which grows only if the file grew since fstat.
        bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
        std::size_t filled = 0;
        for (;;) {
            if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
            const ssize_t count = ::read(fd, bytes.data() + filled, bytes.size() - filled);
            if (count > 0) {
                filled += static_cast<std::size_t>(count);
            } else if (count == 0) {
                break;
            } else if (errno != EINTR) {
                status = ReadStatus::Failed;
                break;
            }
        }
        bytes.resize(filled);
    }
    ::close(fd);
    return status;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Integers

std::optional<int32_t> ParseProfileInt(std::string_view value) {
    while (!value.empty() && IsBlank(value.front())) {
        value.remove_prefix(1);
    }
    int base = 10;
    bool negative = false;
    if (value.starts_with("0x") || value.starts_with("0X")) {
        base = 16;
        value.remove_prefix(2);
    } else if (value.starts_with("$") || value.starts_with("x") || value.starts_with("X")) {
        base = 16;
        value.remove_prefix(1);
    } else if (value.starts_with("+") || value.starts_with("-")) {
        negative = value.front() == '-';
        value.remove_prefix(1);
    }
    // from_chars takes no sign and no prefix here, only the digits; it fails on overflow.
    if (value.empty() || value.front() == '-' || value.front() == '+') {
        return std::nullopt;
    }
    uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(value.data(), value.data() + value.size(), magnitude, base);
    if (error != std::errc() || end != value.data() + value.size()) {
        return std::nullopt;
    }
    if (base == 16) {
        if (magnitude > 0xFFFFFFFFull) {
            return std::nullopt;
        }
        return static_cast<int32_t>(static_cast<uint32_t>(magnitude));  // wraps above 7FFFFFFF
    }
    const uint64_t limit = negative ? 2147483648ull : 2147483647ull;
    if (magnitude > limit) {
        return std::nullopt;
    }
    return static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude)
                                         : static_cast<int64_t>(magnitude));
}

// ---------------------------------------------------------------------------------------------
// IniFile

namespace {

struct IniKey {
    std::string_view name;
    std::string_view value;  // as the file writes it, trimmed
    int line;
    bool firstOfName = false;  // in the first section of its name, and the first key of its name
};

struct IniSection {
    std::string_view name;
    int line;
    std::size_t firstKey, endKey;  // its keys in IniFile::Data::keys
    std::size_t endOffset = 0;     // in the text: where the next section's line starts
};

// The first entry of each name within its owner (a section's keys, or the file's sections),
// in one open-addressed table: a file of thousands of keys costs two allocations here.
class FirstOfName {
  public:
    static constexpr uint32_t Empty = UINT32_MAX;

    void Reserve(std::size_t entries) {
        std::size_t size = 16;
        while (size < entries * 2) size *= 2;
        slots_.assign(size, Empty);
    }

    // Adds the entry unless its owner already holds an entry of the same name; true if added.
    template <typename NameOf>
    bool AddIfFirst(std::size_t owner, std::string_view name, uint32_t entry, NameOf nameOf) {
        for (std::size_t slot = Start(owner, name);; slot = (slot + 1) & (slots_.size() - 1)) {
            const uint32_t held = slots_[slot];
            if (held == Empty) {
                slots_[slot] = entry;
                return true;
            }
            if (nameOf(held, owner, name)) return false;
        }
    }

    template <typename NameOf>
    std::optional<uint32_t> Find(std::size_t owner, std::string_view name, NameOf nameOf) const {
        if (slots_.empty()) return std::nullopt;
        for (std::size_t slot = Start(owner, name);; slot = (slot + 1) & (slots_.size() - 1)) {
            const uint32_t held = slots_[slot];
            if (held == Empty) return std::nullopt;
            if (nameOf(held, owner, name)) return held;
        }
    }

  private:
    std::size_t Start(std::size_t owner, std::string_view name) const {
        return (NoCaseHash()(name) ^ (owner * 0x9E3779B97F4A7C15ull)) & (slots_.size() - 1);
    }

    std::vector<uint32_t> slots_;
};

}  // namespace

struct IniFile::Data {
    std::string text;  // every name and value points into it
    std::vector<IniSection> sections;
    std::vector<IniKey> keys;  // every section's keys, in file order
    FirstOfName sectionIndex;  // owner 0
    FirstOfName keyIndex;      // owner: the section's index; first sections of a name only

    void Index() {
        IndexLines();
        sectionIndex.Reserve(sections.size());
        keyIndex.Reserve(keys.size());
        const auto sameSection = std::bind_front(&Data::IsSectionNamed, this);
        const auto sameKey = std::bind_front(&Data::IsKeyNamed, this);
        for (uint32_t s = 0; s < sections.size(); ++s) {
            const IniSection& section = sections[s];
            // Keys are found in the first section of a name only.
            if (!sectionIndex.AddIfFirst(0, section.name, s, sameSection)) continue;
            for (auto k = uint32_t(section.firstKey); k < section.endKey; ++k)
                keys[k].firstOfName = keyIndex.AddIfFirst(s, keys[k].name, k, sameKey);
        }
    }

    // Splits the text into sections and keys; lines count from 1.
    void IndexLines() {
        std::string_view rest = text;
        for (int number = 1; !rest.empty(); ++number) {
            const std::size_t end = rest.find('\n');
            const std::size_t length = end == std::string_view::npos ? rest.size() : end + 1;
            const IniLine line = ClassifyLine(WithoutLineBreak(rest.substr(0, length)));
            const std::size_t lineStart = text.size() - rest.size();
            rest.remove_prefix(length);
            if (line.kind == IniLine::Kind::Section) {
                if (!sections.empty()) sections.back().endOffset = lineStart;
                sections.push_back({line.name, number, keys.size(), keys.size(), text.size()});
            } else if (line.kind == IniLine::Kind::Key && !sections.empty()) {
                keys.push_back({line.name, line.value, number});
                sections.back().endKey = keys.size();
            }
        }
    }

    bool IsSectionNamed(uint32_t held, std::size_t, std::string_view name) const {
        return EqualNoCase(sections[held].name, name);
    }

    bool IsKeyNamed(uint32_t held, std::size_t section, std::string_view name) const {
        return held >= sections[section].firstKey && held < sections[section].endKey &&
               EqualNoCase(keys[held].name, name);
    }

    const IniSection* FindSection(std::string_view name) const {
        const auto found = sectionIndex.Find(0, name, std::bind_front(&Data::IsSectionNamed, this));
        return found ? &sections[*found] : nullptr;
    }

    const IniKey* FindKey(std::string_view section, std::string_view key) const {
        const IniSection* found = FindSection(section);
        if (!found) return nullptr;
        const std::size_t owner = std::size_t(found - sections.data());
        const auto entry = keyIndex.Find(owner, key, std::bind_front(&Data::IsKeyNamed, this));
        return entry ? &keys[*entry] : nullptr;
    }

    std::span<const IniKey> KeysOf(const IniSection& section) const {
        return std::span<const IniKey>(keys).subspan(section.firstKey,
                                                     section.endKey - section.firstKey);
    }
};

IniFile::IniFile() : data_(std::make_unique<Data>()) {}
IniFile::~IniFile() = default;
IniFile::IniFile(IniFile&&) noexcept = default;
IniFile& IniFile::operator=(IniFile&&) noexcept = default;

IniFile IniFile::Parse(std::string_view text) {
    IniFile file;
    file.data_->text.assign(text);
    file.data_->Index();
    return file;
}

IniFile IniFile::Load(const std::string& path) {
    IniFile file;
    struct stat info {};
    if (ReadRegularFile(NativePath(path), file.data_->text, info) != ReadStatus::Read) {
        file.data_->text.clear();
    }
    file.data_->Index();
    return file;
}

std::string_view IniFile::Text() const {
    return data_->text;
}

std::string_view IniFile::ReadValue(std::string_view section, std::string_view key,
                                    std::string_view def) const {
    const IniKey* found = data_->FindKey(section, key);
    return found ? ProfileValue(found->value) : def;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view def) const {
    return std::string(ReadValue(section, key, def));
}

int32_t IniFile::ReadInt(std::string_view section, std::string_view key, int32_t def) const {
    const IniKey* found = data_->FindKey(section, key);
    if (!found) {
        return def;
    }
    return ParseProfileInt(ProfileValue(found->value)).value_or(def);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    return ReadInt(section, key, def ? 1 : 0) != 0;
}

std::vector<std::string> IniFile::SectionNames() const {
    return ListWithinLimit(data_->sections);
}

std::vector<std::string> IniFile::KeyNames(std::string_view section) const {
    const IniSection* found = data_->FindSection(section);
    return found ? ListWithinLimit(data_->KeysOf(*found)) : std::vector<std::string>{};
}

std::vector<IniValue> IniFile::ListedValues(std::string_view section) const {
    const IniSection* found = data_->FindSection(section);
    if (!found) return {};
    const std::span<const IniKey> keys = data_->KeysOf(*found);
    std::vector<std::string> names = ListWithinLimit(keys);
    std::vector<IniValue> values;
    values.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The key listed here is what a lookup by its name finds, unless an earlier key has
        // that name or the listing cut it short; only those need the lookup.
        const bool itself = keys[i].firstOfName && names[i].size() == keys[i].name.size();
        const IniKey* key = itself ? &keys[i] : data_->FindKey(section, names[i]);
        if (key) {
            values.push_back({std::move(names[i]), ProfileValue(key->value), key->line});
        } else {
            values.push_back({std::move(names[i]), "", 0});
        }
    }
    return values;
}

std::optional<IniKeySpan> IniFile::KeySpan(std::string_view section, std::string_view key) const {
    const IniKey* found = data_->FindKey(section, key);
    if (!found) return std::nullopt;
    const std::string_view text = data_->text;
    const auto offsetOf = [&](std::string_view part) {
        return std::size_t(part.data() - text.data());
    };
    const std::string_view value = ProfileValue(found->value);
    IniKeySpan span;
    span.valueStart = offsetOf(value);
    span.valueEnd = span.valueStart + value.size();
    span.valueCut = Unquoted(found->value).size() > value.size();
    const std::size_t lineBreakBefore = text.rfind('\n', offsetOf(found->name));
    span.lineStart = lineBreakBefore == std::string_view::npos ? 0 : lineBreakBefore + 1;
    const std::size_t lineBreak = text.find('\n', offsetOf(found->value) + found->value.size());
    span.lineEnd = lineBreak == std::string_view::npos ? text.size() : lineBreak + 1;
    return span;
}

std::optional<std::size_t> IniFile::SectionEnd(std::string_view section) const {
    const IniSection* found = data_->FindSection(section);
    return found ? std::optional(found->endOffset) : std::nullopt;
}

std::vector<IniName> IniFile::AllSectionNames() const {
    std::vector<IniName> names;
    names.reserve(data_->sections.size());
    for (const IniSection& section : data_->sections) names.push_back({section.name, section.line});
    return names;
}

std::vector<IniName> IniFile::AllKeyNames(std::string_view section) const {
    std::vector<IniName> names;
    if (const IniSection* found = data_->FindSection(section)) {
        for (const IniKey& key : data_->KeysOf(*found)) names.push_back({key.name, key.line});
    }
    return names;
}

std::optional<int> IniFile::SectionLine(std::string_view section) const {
    const IniSection* found = data_->FindSection(section);
    return found ? std::optional<int>(found->line) : std::nullopt;
}

std::optional<int> IniFile::KeyLine(std::string_view section, std::string_view key) const {
    const IniKey* found = data_->FindKey(section, key);
    return found ? std::optional<int>(found->line) : std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Writes

std::string AddedLineBreak(std::string_view text) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return "\n";
    const std::string_view first = text.substr(0, end + 1);
    // A first line that ends in a lone CR (cut short, or old Mac line ends) has no line break
    // this reader knows: lines added with it would join the line before them.
    return std::string(first.substr(WithoutLineBreak(first).size()));
}

namespace {

// Where lines added before end go: at the end of the content of the last line before it that
// holds more than blanks (before that line's own line break, which the reader takes as one LF
// and one CR before it); 0 when there is none.
std::size_t AfterLastContent(std::string_view text, std::size_t end) {
    std::size_t lineEnd = end;
    while (lineEnd > 0) {
        const std::size_t own = text[lineEnd - 1] == '\n' ? lineEnd - 1 : lineEnd;
        const std::size_t previous = own == 0 ? std::string_view::npos : text.rfind('\n', own - 1);
        const std::size_t lineStart = previous == std::string_view::npos ? 0 : previous + 1;
        const std::string_view content =
            WithoutLineBreak(text.substr(lineStart, lineEnd - lineStart));
        if (!TrimBlanks(content).empty()) return lineStart + content.size();
        lineEnd = lineStart;
    }
    return 0;
}

}  // namespace

IniTextEdit LinesAddedToSection(const IniFile& ini, std::string_view section,
                                const std::vector<std::string>& lines) {
    const std::string_view text = ini.Text();
    const std::string lineBreak = AddedLineBreak(text);
    const std::optional<std::size_t> sectionEnd = ini.SectionEnd(section);
    const std::size_t at = AfterLastContent(text, sectionEnd.value_or(text.size()));
    // A content that ends in a CR keeps it only before a CR LF: an LF alone would take it.
    const std::string firstBreak = at > 0 && text[at - 1] == '\r' ? "\r\n" : lineBreak;
    std::string inserted;
    const auto breakBefore = [&] { inserted += inserted.empty() ? firstBreak : lineBreak; };
    if (!sectionEnd) {
        if (at > 0) breakBefore();
        inserted += "[" + std::string(section) + "]";
    }
    for (const std::string& line : lines) {
        if (!inserted.empty() || at > 0) breakBefore();
        inserted += line;
    }
    // A text of no content gets whole lines.
    if (at == 0 && text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        inserted += lineBreak;
    return {at, "", inserted};
}

std::string WithProfileString(std::string_view text, std::string_view section, std::string_view key,
                              std::string_view value) {
    const IniFile ini = IniFile::Parse(text);
    if (const std::optional<IniKeySpan> span = ini.KeySpan(section, key)) {
        // Replaced where it stands, under the name as the file spells it, its line break kept.
        const std::string_view line = text.substr(span->lineStart, span->lineEnd - span->lineStart);
        const std::string_view content = WithoutLineBreak(line);
        const IniLine parsed = ClassifyLine(content);
        std::string edited(text.substr(0, span->lineStart));
        edited += std::string(parsed.name) + "=" + std::string(value);
        edited += line.substr(content.size());
        edited += text.substr(span->lineEnd);
        return edited;
    }
    const IniTextEdit added =
        LinesAddedToSection(ini, section, {std::string(key) + "=" + std::string(value)});
    std::string edited(text.substr(0, added.offset));
    edited += added.inserted;
    edited += text.substr(added.offset);
    return edited;
}

namespace {

[[noreturn]] void FailWrite(const std::string& path) {
    throw AppError("Unable to write to " + path);
}

}  // namespace

void WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value) {
    const std::string target = WriteTarget(NativePath(path));
    std::string text;
    struct stat info {};
    const ReadStatus status = ReadRegularFile(target, text, info);
    if (status == ReadStatus::Failed) {
        FailWrite(path);
    }
    const std::string edited = WithProfileString(text, section, key, value);
    if (ReplaceFile(target, edited, status == ReadStatus::Read ? &info : nullptr) != 0) {
        FailWrite(path);
    }
}

void WriteProfileInt(const std::string& path, std::string_view section, std::string_view key,
                     int32_t value) {
    WriteProfileString(path, section, key, std::to_string(value));
}

void WriteProfileBool(const std::string& path, std::string_view section, std::string_view key,
                      bool value) {
    WriteProfileString(path, section, key, value ? "1" : "0");
}
