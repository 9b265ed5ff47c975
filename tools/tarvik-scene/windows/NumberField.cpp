// The editor's number fields.
#include "windows/NumberField.h"

#include "library/TypedNumber.h"

namespace {

// Strips the field's prefix and suffix from the text and has ReadTypedNumber judge the rest by the
// field's locale, range and decimals; validating and converting both go through here, so they
// agree on each text.
TTypedNumber Read(const TNumberField& field, const QString& text) {
    QString typed = text;
    if (!field.prefix().isEmpty() && typed.startsWith(field.prefix()))
        typed.remove(0, field.prefix().size());
    if (!field.suffix().isEmpty() && typed.endsWith(field.suffix()))
        typed.chop(field.suffix().size());
    return ReadTypedNumber(typed, field.locale(),
                           {field.minimum(), field.maximum(), field.decimals()});
}

}  // namespace

QValidator::State TNumberField::validate(QString& text, int&) const {
    if (!specialValueText().isEmpty() && text == specialValueText()) return QValidator::Acceptable;
    return Read(*this, text).state;
}

double TNumberField::valueFromText(const QString& text) const {
    // The special text stands for the minimum, as in Qt's own spin box.
    if (!specialValueText().isEmpty() && text == specialValueText()) return minimum();
    return Read(*this, text).value;
}
