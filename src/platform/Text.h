// Small text helpers for names and messages: the INI rules' blanks and case, and quoting.
//
// Byte strings in the scene file's code page; no locale is consulted, so case folds for the
// ASCII letters only, as the INI lookups fold it. No allocation but Quoted's result.
#pragma once

#include <string>
#include <string_view>

inline bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The text without the blanks and tabs around it.
inline std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

inline char FoldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equal but for the case of ASCII letters.
inline bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    }
    return true;
}

// The text in double quotes, as messages name files and keys.
inline std::string Quoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += text;
    quoted += '"';
    return quoted;
}
