// Number conversion and formatting in the user's locale.
//
// Scene files write decimals with "."; the reader turns every "." into the locale's decimal
// separator before converting, so both forms are read on a decimal-comma system. The
// conversion is strict: a sign, digits with at most one separator and an optional exponent;
// no blanks, no "inf", no hexadecimal floats.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The decimal separator of the user's locale (LC_NUMERIC), read once.
char DecimalSeparator();
// Overrides the separator: for tests, and for a GUI that knows better.
void SetDecimalSeparator(char separator);

// Converts a decimal number written with the given separator; nullopt when it is none.
// "5." and ".5" are numbers; a number too large for a double is none, one too small reads as
// a zero of its sign.
std::optional<double> ParseDecimal(std::string_view token, char separator);

// Converts with the locale's separator; throws AppError "'<token>' is not a valid floating
// point value" when the token is no number.
double StrToFloat(std::string_view token);
// The same with the separator given, for a caller that converts thousands of numbers.
double StrToFloat(std::string_view token, char separator);

// Rounds to the nearest integer, halves to the even one. NaN and values outside the 64-bit
// range give INT64_MIN, which matches no material number.
int64_t RoundHalfEven(double value);

// The general number format: up to 15 significant digits without trailing zeros, with the
// locale's decimal separator; exponent notation below 0.0001 and from 1E15 on ("-2", "0.1",
// "0.0001", "1E-5", "1.5E20"); "NAN", "INF", "-INF"; negative zero is "0".
std::string FormatGeneral(double value);
