// TSpinEdit: a whole-number field with up and down arrows, as the settings form uses it.
//
// Typing is limited to digits, "+", "-" and the locale's decimal separator; any other
// character beeps and is dropped, so a half-typed or odd text can stand in the field. Such a
// text counts as the minimum. A number out of range is brought to the nearer bound when the
// field loses the focus or the user confirms it with Enter, and whenever a value is set.
// Does not emit change signals of its own: the forms read the value when they need it.
#pragma once

#include <QAbstractSpinBox>
#include <optional>

class TSpinEdit : public QAbstractSpinBox {
  public:
    TSpinEdit(int minValue, int maxValue, int value, QWidget* parent = nullptr);

    // The number in the field brought into range; the minimum when the text is no whole
    // number.
    int Value() const;
    void SetValue(int value);  // brought into range
    int MinValue() const { return minValue_; }
    int MaxValue() const { return maxValue_; }

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;

  protected:
    StepEnabled stepEnabled() const override;

  private:
    void ClampTypedNumber();

    int minValue_;
    int maxValue_;
};

// A whole number as the field accepts it: an optional "+" or "-" and decimal digits that fit
// into 32 bits; nothing else, not even blanks.
std::optional<int> ParseWholeNumber(const QString& text);
