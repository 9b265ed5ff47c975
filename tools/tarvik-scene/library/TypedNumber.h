// A number as an author types it into a field: "0.5" and the locale's "0,5" alike, whatever the
// desktop's language. Fields show their numbers in the locale's way; what is typed is read
// either way, since the file and the command line are written with ".".
#pragma once

#include <QLocale>
#include <QString>
#include <QValidator>

struct TNumberRange {
    double lowest = 0, highest = 0;
    int decimals = 0;  // digits after the decimal separator that may be typed
};

struct TTypedNumber {
    // Acceptable: a number in the range; Intermediate: text that typing may still make one
    // ("", "-", "0,", a number out of the range); Invalid: text that no typing on makes one.
    QValidator::State state = QValidator::Invalid;
    double value = 0;  // of an Acceptable or out-of-range text; else 0
};

// Reads text with an optional sign, digits and one decimal separator: ".", "," or the locale's.
// Group separators and exponents are not taken: "1,000" is one.
TTypedNumber ReadTypedNumber(const QString& text, const QLocale& locale, TNumberRange range);
