/*
 * Keeps the number as text in the line edit and has no second copy of it. Reading parses that text
 * afresh and brings the result into range, while setting and stepping write a clamped number back.
 * Typing passes a looser check by character, so unfinished text can stand until editing ends.
 */
#include "ui/SpinEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <algorithm>
#include <charconv>

#include "platform/Numbers.h"

std::optional<int> ParseWholeNumber(const QString& text) {
    QByteArray bytes = text.toLatin1();
    // from_chars takes a "-" but no "+"; after a "+" only digits may follow.
    if (bytes.startsWith('+')) {
        bytes.remove(0, 1);
        // Without this test "+-5" would lose its plus and be read as -5.
        if (bytes.startsWith('-')) return std::nullopt;
    }
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    int value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // Both tests are needed: an empty text or a number too big for int sets the error, while "12x"
    // parses as 12 and is refused because the end was not reached.
    if (error != std::errc() || end != last) return std::nullopt;
    return value;
}

TSpinEdit::TSpinEdit(int minValue, int maxValue, int value, QWidget* parent)
    : QAbstractSpinBox(parent), minValue_(minValue), maxValue_(maxValue) {
    setAccelerated(false);
    SetValue(value);
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] { ClampTypedNumber(); });
}

int TSpinEdit::Value() const {
    const std::optional<int> typed = ParseWholeNumber(text());
    return typed ? std::clamp(*typed, minValue_, maxValue_) : minValue_;
}

void TSpinEdit::SetValue(int value) {
    // std::clamp needs minValue_ to be no greater than maxValue_; the constructor doesn't check
    // this.
    lineEdit()->setText(QString::number(std::clamp(value, minValue_, maxValue_)));
}

// Counts from Value(), not from the raw text: in a field of 100 to 500, one step up from an empty
// text gives 101.
void TSpinEdit::stepBy(int steps) {
    // In 64 bits, so that a step at the ends of the int range cannot overflow.
    SetValue(static_cast<int>(
        std::clamp<long long>(static_cast<long long>(Value()) + steps, minValue_, maxValue_)));
    selectAll();
}

QValidator::State TSpinEdit::validate(QString& input, int&) const {
    const QChar separator = QChar::fromLatin1(DecimalSeparator());
    // Checks characters, not their order, and lets an empty text through; "1-2" passes here and is
    // turned down by ParseWholeNumber.
    const bool allowed = std::all_of(input.begin(), input.end(), [&](QChar ch) {
        return (ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == separator;
    });
    if (allowed) return QValidator::Acceptable;
    QApplication::beep();
    return QValidator::Invalid;
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const {
    if (isReadOnly()) return StepNone;
    StepEnabled enabled = StepNone;
    if (Value() < maxValue_) enabled |= StepUpEnabled;
    if (Value() > minValue_) enabled |= StepDownEnabled;
    return enabled;
}

void TSpinEdit::ClampTypedNumber() {
    // A text that is no number stays as typed; it counts as the minimum wherever it is read.
    const std::optional<int> typed = ParseWholeNumber(text());
    // A number in range is not rewritten, so "007" keeps its spelling.
    if (typed && (*typed < minValue_ || *typed > maxValue_)) SetValue(*typed);
}
