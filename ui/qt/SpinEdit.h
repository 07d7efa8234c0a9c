#pragma once
// A numeric spin box in the classic manner: it takes only digits, signs and the decimal
// separator as typed characters, and pulls its number into range only when it loses the
// focus or is stepped. A number typed and confirmed with Enter therefore stays as typed.
#include <QAbstractSpinBox>

#include <string>

#include "forms/Controls.h"

namespace quillet {

class SpinEdit : public QAbstractSpinBox, public SpinBox {
    Q_OBJECT
public:
    explicit SpinEdit(QWidget* parent = nullptr);

    void setRange(int minimum, int maximum);
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }

    // Shows `value` pulled into range.
    void setValue(int value);
    void SetValue(int value) override { setValue(value); }
    std::string Text() const override;
    // The text read as a whole number; 0 when it is not one.
    int value() const;

    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int clamp(int value) const;
    int minimum_ = 0;
    int maximum_ = 99;
};

} // namespace quillet
