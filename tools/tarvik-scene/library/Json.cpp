// JSON numbers and strings.
#include "library/Json.h"

#include <cmath>
#include <cstdint>

namespace {

// Appends JSON values to the caller's text, leaving commas, colons and brackets to the caller.
// AppendJsonString takes the string from the front: Utf8SequenceLength judges the next bytes, and
// its answer selects this replacement, an escape or a plain copy.
constexpr std::string_view ReplacementCharacter = "\\ufffd";

// The length of the valid UTF-8 sequence at the front of text, or 0 when it is none
// (overlong forms, surrogates and code points above U+10FFFF are invalid).
std::size_t Utf8SequenceLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
    // Reads the first byte unchecked, so text must not be empty; the loop in AppendJsonString sees
    // to that.
    const uint8_t lead = byte(0);
    std::size_t length = 0;
    uint8_t low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // The narrowed second byte keeps out what the lead byte alone would admit: E0 80 80 is an
        // overlong U+0000, ED A0 80 the surrogate U+D800, and F4 90 80 80 would be U+110000.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // Must precede the reads below, which would run past the end of a sequence cut short.
    if (text.size() < length) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

void AppendEscaped(std::string& out, char c) {
    switch (c) {
        case '"':
            out += "\\\"";
            return;
        case '\\':
            out += "\\\\";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default:
            break;
    }
    if (static_cast<uint8_t>(c) < 0x20) {
        constexpr char hex[] = "0123456789abcdef";
        out += "\\u00";
        out += hex[(c >> 4) & 0xF];
        out += hex[c & 0xF];
        return;
    }
    out += c;
}

}  // namespace

void AppendJsonNumber(std::string& out, double value) {
    out += std::isfinite(value) ? ShortestNumber(value) : "null";
}

void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    while (!text.empty()) {
        const std::size_t length = Utf8SequenceLength(text);
        if (length == 0) {
            out += ReplacementCharacter;
            // Dropping a single byte lets a good character after a broken sequence survive: E2 82
            // 41 gives two replacements and then "A".
            text.remove_prefix(1);
        } else if (length == 1) {
            AppendEscaped(out, text.front());
            text.remove_prefix(1);
        } else {
            out.append(text.substr(0, length));
            text.remove_prefix(length);
        }
    }
    out += '"';
}

void AppendJsonBool(std::string& out, bool value) {
    out += value ? "true" : "false";
}
