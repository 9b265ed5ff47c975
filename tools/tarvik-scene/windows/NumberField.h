// The editor's number field: a spin box that shows its number the locale's way and reads what
// is typed with "." or the locale's separator alike (library/TypedNumber.h).
#pragma once

#include <QDoubleSpinBox>

class TNumberField : public QDoubleSpinBox {
  public:
    using QDoubleSpinBox::QDoubleSpinBox;

    QValidator::State validate(QString& text, int& position) const override;
    double valueFromText(const QString& text) const override;
};
