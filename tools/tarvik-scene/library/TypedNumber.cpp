// Numbers typed into fields, with either decimal separator.
#include "library/TypedNumber.h"

#include <QRegularExpression>

namespace {

// The text with the locale's digits and signs and every decimal separator as the C locale
// writes them.
QString InCLocale(const QString& text, const QLocale& locale) {
    QString plain = text.trimmed();
    if (const QString zero = locale.zeroDigit(); zero.size() == 1 && zero != "0")
        for (QChar& c : plain)
            if (const int digit = c.unicode() - zero[0].unicode(); digit >= 0 && digit <= 9)
                c = QChar('0' + digit);
    plain.replace(locale.decimalPoint(), ".");
    plain.replace(locale.negativeSign(), "-");
    plain.replace(locale.positiveSign(), "+");
    plain.replace(',', '.');
    return plain;
}

}  // namespace

TTypedNumber ReadTypedNumber(const QString& text, const QLocale& locale, TNumberRange range) {
    static const QRegularExpression Number(R"(^[+-]?(\d*)(?:\.(\d*))?$)");
    const QString plain = InCLocale(text, locale);
    const QRegularExpressionMatch parts = Number.match(plain);
    if (!parts.hasMatch() || parts.capturedLength(2) > range.decimals) return {};
    if (parts.capturedLength(1) + parts.capturedLength(2) == 0)
        return {QValidator::Intermediate, 0};
    const double value = QLocale::c().toDouble(plain);
    const bool inRange = value >= range.lowest && value <= range.highest;
    return {inRange ? QValidator::Acceptable : QValidator::Intermediate, value};
}
