// Strict decimal conversion, rounding and the general number format.
#include "platform/Numbers.h"

#include <langinfo.h>
#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "platform/Errors.h"

namespace {

std::optional<char>& StoredSeparator() {
    static std::optional<char> separator;
    return separator;
}

// Asks the user's LC_NUMERIC without touching the process's C locale, which stays "C".
char SeparatorOfUserLocale() {
    const locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr)) {
        return '.';
    }
    const char* radix = nl_langinfo_l(RADIXCHAR, user);
    // A separator of more than one byte cannot be typed into a one-character field.
    const char separator = (radix && radix[0] != '\0' && radix[1] == '\0') ? radix[0] : '.';
    freelocale(user);
    return separator;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The token's shape, checked before any conversion: [sign] digits [sep digits] [E [sign] digits],
// with at least one digit in the mantissa.
struct DecimalShape {
    std::string_view mantissa;  // without the sign
    bool negative = false;
    bool negativeExponent = false;
    std::string_view exponentDigits;
};

std::optional<DecimalShape> ReadShape(std::string_view token, char separator) {
    DecimalShape shape;
    std::size_t i = 0;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
        shape.negative = token[i] == '-';
        ++i;
    }
    const std::size_t mantissaStart = i;
    bool seenSeparator = false;
    bool seenDigit = false;
    for (; i < token.size(); ++i) {
        if (IsDigit(token[i])) {
            seenDigit = true;
        } else if (token[i] == separator && !seenSeparator) {
            seenSeparator = true;
        } else {
            break;
        }
    }
    if (!seenDigit) {
        return std::nullopt;
    }
    shape.mantissa = token.substr(mantissaStart, i - mantissaStart);
    if (i == token.size()) {
        return shape;
    }
    if (token[i] != 'E' && token[i] != 'e') {
        return std::nullopt;
    }
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
        shape.negativeExponent = token[i] == '-';
        ++i;
    }
    const std::size_t exponentStart = i;
    while (i < token.size() && IsDigit(token[i])) {
        ++i;
    }
    if (i == exponentStart || i != token.size()) {
        return std::nullopt;
    }
    shape.exponentDigits = token.substr(exponentStart);
    return shape;
}

// The powers of ten that a double holds exactly: 10^22 = 2^22 * 5^22, and 5^22 < 2^53.
constexpr double ExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int MaxExactPower = 22;
constexpr uint64_t MaxExactMantissa = uint64_t{1} << 53;

// The common token of a scene file (a few digits, a separator, now and then a small exponent)
// converted without from_chars, where that is provably the same double: its digits m form an
// integer of at most 2^53 and its power of ten p lies within +-22, so m and 10^|p| are exact
// doubles and the one multiplication or division that joins them rounds the exact decimal value
// correctly, as from_chars does. The shape is read exactly as ReadShape reads it. nullopt asks
// the full conversion, which also tells a malformed token.
std::optional<double> ConvertExactly(std::string_view token, char separator) {
    std::size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
        negative = token[i] == '-';
        ++i;
    }
    uint64_t mantissa = 0;
    int significant = 0;  // digits in mantissa, from the first non-zero one
    int fractionDigits = 0;
    bool seenSeparator = false;
    bool seenDigit = false;
    for (; i < token.size(); ++i) {
        const char c = token[i];
        if (IsDigit(c)) {
            seenDigit = true;
            if (mantissa != 0 || c != '0') {
                // 19 digits stay below 2^64; more cannot be exact here anyway.
                if (++significant > 19) return std::nullopt;
                mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
            }
            fractionDigits += seenSeparator ? 1 : 0;
        } else if (c == separator && !seenSeparator) {
            seenSeparator = true;
        } else {
            break;
        }
    }
    if (!seenDigit || mantissa > MaxExactMantissa) return std::nullopt;

    int exponent = 0;
    if (i < token.size()) {
        if (token[i] != 'E' && token[i] != 'e') return std::nullopt;
        ++i;
        bool negativeExponent = false;
        if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
            negativeExponent = token[i] == '-';
            ++i;
        }
        const std::size_t exponentStart = i;
        for (; i < token.size() && IsDigit(token[i]); ++i) {
            if (exponent > 1000) return std::nullopt;  // far out of the exact range
            exponent = exponent * 10 + (token[i] - '0');
        }
        if (i == exponentStart || i != token.size()) return std::nullopt;
        if (negativeExponent) exponent = -exponent;
    }

    const int power = exponent - fractionDigits;
    if (power < -MaxExactPower || power > MaxExactPower) return std::nullopt;
    const double m = static_cast<double>(mantissa);
    const double value = power >= 0 ? m * ExactPowersOfTen[power] : m / ExactPowersOfTen[-power];
    return negative ? -value : value;
}

// Whether an out-of-range number is too large (rather than too small): the decimal exponent
// of its first significant digit is then positive. Only the sign of that exponent matters, so
// the exponent is read with saturation.
bool IsTooLarge(const DecimalShape& shape, char separator) {
    int64_t exponent = 0;
    for (const char c : shape.exponentDigits) {
        exponent = std::min<int64_t>(exponent * 10 + (c - '0'), int64_t{1} << 40);
    }
    if (shape.negativeExponent) {
        exponent = -exponent;
    }
    int64_t leading = 0;  // digits before the separator, from the first significant one
    bool significant = false;
    bool afterSeparator = false;
    for (const char c : shape.mantissa) {
        if (c == separator) {
            afterSeparator = true;
        } else if (!significant && c == '0') {
            leading -= afterSeparator ? 1 : 0;
        } else if (!significant) {
            significant = true;
            if (afterSeparator) {
                break;
            }
            leading = 1;
        } else if (!afterSeparator) {
            ++leading;
        } else {
            break;
        }
    }
    return exponent + leading > 0;
}

}  // namespace

char DecimalSeparator() {
    auto& separator = StoredSeparator();
    if (!separator) {
        separator = SeparatorOfUserLocale();
    }
    return *separator;
}

void SetDecimalSeparator(char separator) {
    StoredSeparator() = separator;
}

namespace {

// Overflow makes the token no number, as the value cannot be represented; underflow gives a
// zero of the token's sign, the nearest value there is. Kept out of line: its string and
// from_chars would otherwise weigh on every quick conversion's entry and exit.
[[gnu::noinline]] std::optional<double> ConvertFully(std::string_view token, char separator) {
    const std::optional<DecimalShape> shape = ReadShape(token, separator);
    if (!shape) {
        return std::nullopt;
    }
    // from_chars takes "." and no "+": hand it the shape in that spelling. A token already
    // spelled so (the common case, thousands of them in a scene) goes as it is.
    std::string spelled;
    if (separator != '.' || token.find('+') != std::string_view::npos) {
        spelled.reserve(token.size() + 1);
        if (shape->negative) {
            spelled += '-';
        }
        for (const char c : shape->mantissa) {
            spelled += (c == separator) ? '.' : c;
        }
        if (!shape->exponentDigits.empty()) {
            spelled += shape->negativeExponent ? "e-" : "e";
            spelled += shape->exponentDigits;
        }
        token = spelled;
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value,
                                              std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        if (IsTooLarge(*shape, separator)) {
            return std::nullopt;
        }
        return shape->negative ? -0.0 : 0.0;
    }
    if (error != std::errc() || end != token.data() + token.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<double> ParseDecimal(std::string_view token, char separator) {
    if (const std::optional<double> exact = ConvertExactly(token, separator)) {
        return exact;
    }
    return ConvertFully(token, separator);
}

double StrToFloat(std::string_view token) {
    return StrToFloat(token, DecimalSeparator());
}

double StrToFloat(std::string_view token, char separator) {
    const std::optional<double> value = ParseDecimal(token, separator);
    if (!value) {
        throw AppError("'" + std::string(token) + "' is not a valid floating point value");
    }
    return *value;
}

int64_t RoundHalfEven(double value) {
    if (std::isnan(value)) {
        return std::numeric_limits<int64_t>::min();
    }
    // Exact: below 2^52 the fraction is representable, above it every double is whole.
    const double below = std::floor(value);
    const double fraction = value - below;
    double rounded = below;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0)) {
        rounded = below + 1.0;
    }
    constexpr double limit = 9223372036854775808.0;  // 2^63
    if (!(rounded >= -limit && rounded < limit)) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(rounded);
}

namespace {

constexpr int GeneralPrecision = 15;

// The value's 15 significant digits without trailing zeros, and the decimal exponent of the
// first one (1.5E20 gives "15" and 20).
struct Digits {
    std::string digits;
    int exponent = 0;
};

Digits SignificantDigits(double magnitude) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                      std::chars_format::scientific, GeneralPrecision - 1);
    const std::string_view text(buffer, result.ptr - buffer);  // "d.ddddde+XX"
    const std::size_t e = text.find('e');
    Digits digits;
    for (const char c : text.substr(0, e)) {
        if (c != '.') {
            digits.digits += c;
        }
    }
    while (digits.digits.size() > 1 && digits.digits.back() == '0') {
        digits.digits.pop_back();
    }
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                    digits.exponent);
    return digits;
}

std::string FixedNotation(const Digits& d, char separator) {
    const int count = static_cast<int>(d.digits.size());
    if (d.exponent < 0) {
        return "0" + std::string(1, separator) + std::string(-d.exponent - 1, '0') + d.digits;
    }
    if (count <= d.exponent + 1) {
        return d.digits + std::string(d.exponent + 1 - count, '0');
    }
    return d.digits.substr(0, d.exponent + 1) + separator + d.digits.substr(d.exponent + 1);
}

std::string ExponentNotation(const Digits& d, char separator) {
    std::string text = d.digits.substr(0, 1);
    if (d.digits.size() > 1) {
        text += separator;
        text += d.digits.substr(1);
    }
    return text + "E" + std::to_string(d.exponent);
}

}  // namespace

// Exponent notation from 1E-5 downwards and from 1E15 upwards, where fixed notation would
// need leading zeros or more digits than the precision holds.
std::string FormatGeneral(double value) {
    if (std::isnan(value)) {
        return "NAN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-INF" : "INF";
    }
    if (value == 0.0) {
        return "0";
    }
    const Digits digits = SignificantDigits(std::fabs(value));
    const char separator = DecimalSeparator();
    const bool exponent = digits.exponent < -4 || digits.exponent >= GeneralPrecision;
    const std::string text =
        exponent ? ExponentNotation(digits, separator) : FixedNotation(digits, separator);
    return value < 0 ? "-" + text : text;
}
