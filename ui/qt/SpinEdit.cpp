/*
 * Keeps the number only as the text of the line edit: value() parses it on each call and
 * setValue() writes it back clamped. Typing is filtered by character alone, so malformed or
 * out-of-range text can stand for a while.
 */
#include "ui/qt/SpinEdit.h"

#include <QLineEdit>
#include <QLocale>

#include <algorithm>

namespace quillet {

SpinEdit::SpinEdit(QWidget* parent) : QAbstractSpinBox(parent)
{
    // Values are only taken from the text when asked for, never while typing.
    setKeyboardTracking(false);
    setValue(0);
}

void SpinEdit::setRange(int minimum, int maximum)
{
    minimum_ = minimum;
    // A maximum below the minimum is raised to it, since std::clamp needs ordered bounds.
    maximum_ = std::max(minimum, maximum);
}

int SpinEdit::clamp(int value) const
{
    return std::clamp(value, minimum_, maximum_);
}

void SpinEdit::setValue(int value)
{
    lineEdit()->setText(QString::number(clamp(value)));
}

std::string SpinEdit::Text() const
{
    return text().toUtf8().toStdString();
}

int SpinEdit::value() const
{
    bool ok = false;
    const int number = text().toInt(&ok);
    return ok ? number : 0;
}

QValidator::State SpinEdit::validate(QString& input, int&) const
{
    const QChar decimal = locale().decimalPoint().isEmpty() ? QLatin1Char('.') : locale().decimalPoint().at(0);
    for (const QChar c : input) {
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('+') && c != QLatin1Char('-') && c != decimal)
            return QValidator::Invalid;
    }
    return QValidator::Acceptable;
}

void SpinEdit::fixup(QString&) const
{
}

void SpinEdit::stepBy(int steps)
{
    // In the range 0 to 99, text 150 stepped by -1 is first taken as 99 and becomes 98; text that
    // is no number counts as 0.
    setValue(clamp(value()) + steps);
    selectAll();
}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const
{
    return StepUpEnabled | StepDownEnabled;
}

void SpinEdit::focusOutEvent(QFocusEvent* event)
{
    QAbstractSpinBox::focusOutEvent(event);
    bool ok = false;
    const int number = text().toInt(&ok);
    if (ok && clamp(number) != number)
        setValue(number);
}

} // namespace quillet
