#pragma once
// What the Qt face does at its edge: texts between Qt and the forms (UTF-8 whatever the locale),
// fonts, and running a dialog modally with the focus.
#include <QDialog>
#include <QFont>
#include <QString>

#include <string>

namespace quillet {

QString FromUtf8Text(const std::string& bytes);
std::string ToUtf8Text(const QString& text);

// The named face at `pointSize`, or the platform's default sans-serif at the same size when
// the face is not installed.
QFont UiFont(const QString& family, int pointSize);

// Runs a dialog modally, asking for the keyboard focus once it is up (needed where no window
// manager hands it over).
int ExecActivated(QDialog& dialog);

} // namespace quillet
