// File URIs into local paths.
#include "library/FileUri.h"

#include <cctype>

namespace {

// The digit's value, 0 to 15, or -1 for any other character, which Unescaped takes as a broken
// escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path with its escapes decoded; nothing for a broken escape or a NUL.
std::optional<std::string> Unescaped(const std::string& path) {
    std::string out;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '%') {
            out += path[i];
            continue;
        }
        // Both digits must lie inside the path, so "%4" at its end gives -1; low is read only once
        // high is valid, which keeps its index in bounds.
        const int high = i + 2 < path.size() ? HexValue(path[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(path[i + 2]) : -1;
        if (low < 0 || (high == 0 && low == 0)) return std::nullopt;
        // "%41" gives 4 * 16 + 1 = 65, 'A'. Output is not scanned again, so "%2541" becomes "%41"
        // and stays so.
        out += char(high * 16 + low);
        i += 2;
    }
    return out;
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    // The casts matter: tolower is undefined for a negative char other than EOF.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::optional<std::string> LocalPathOf(const std::string& word) {
    constexpr std::size_t SchemeLength = 5;  // "file:"
    if (word.size() < SchemeLength || !EqualsIgnoringCase(word.substr(0, SchemeLength), "file:"))
        return word;
    std::string rest = word.substr(SchemeLength);
    if (rest.starts_with("//")) {
        // In "//localhost/a" the slash is found at 11, so the host is the 9 characters from 2; in
        // "///a" it is at 2 and the host is empty.
        const std::size_t pathStart = rest.find('/', 2);
        if (pathStart == std::string::npos) return std::nullopt;
        const std::string host = rest.substr(2, pathStart - 2);
        if (!host.empty() && !EqualsIgnoringCase(host, "localhost")) return std::nullopt;
        rest = rest.substr(pathStart);
    }
    // Checked before decoding, so an escaped "%3F" may still put a '?' in the file's name.
    if (!rest.starts_with("/") || rest.find_first_of("?#") != std::string::npos)
        return std::nullopt;
    return Unescaped(rest);
}
