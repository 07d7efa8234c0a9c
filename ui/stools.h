#pragma once
// Small routines shared by the bar and its dialogs: the application's message boxes, text
// conversion at the edge to core/, fonts, and the hotkey's text.
#include <QDialog>
#include <QFont>
#include <QMessageBox>
#include <QString>

#include <chrono>
#include <functional>
#include <string>

namespace quillet {

struct Settings;

// The application title: caption of the standard error box and of the bar's own boxes.
inline constexpr const char* AppTitle = "Quillet";

// One message box request, as the application would show it.
struct MessageBoxCall {
    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
};

// Replaces the real (modal) boxes, so that tests can record them and answer at once.
// An empty hook restores the real boxes.
using MessageBoxHook = std::function<QMessageBox::StandardButton(const MessageBoxCall&)>;
void SetMessageBoxHook(MessageBoxHook hook);

// A modal box owned by the application (no parent window), kept above the always-on-top bar.
// Returns the button pressed.
QMessageBox::StandardButton AppMessageBox(const QString& text, const QString& caption, QMessageBox::Icon icon,
                                          QMessageBox::StandardButtons buttons);

// Runs a dialog modally, asking for the keyboard focus once it is up (needed where no window
// manager hands it over).
int ExecActivated(QDialog& dialog);

// The standard error box: the text with "." added, the application title, an error icon and OK.
void ShowErrorBox(const QString& text);
void ShowErrorBox(const std::exception& error);

// core/ and settings/ keep texts as bytes in the locale's code page.
QString FromLocal(const std::string& bytes);
std::string ToLocal(const QString& text);

// The named face at `pointSize`, or the platform's default sans-serif at the same size when
// the face is not installed.
QFont UiFont(const QString& family, int pointSize);

// "Ctrl + Alt + Shift + Win + " (each when set, always in this order) and the letter 65 + index.
QString HotkeyText(bool ctrl, bool alt, bool shift, bool win, int hotkeyIndex);
// The same in parentheses, from the settings: '(Win + S)'.
QString HotkeyCaption(const Settings& settings);
// The virtual-key code registered for letter `hotkeyIndex` (0x41 = A).
int HotkeyVirtualKey(int hotkeyIndex);

// Drops leading and trailing characters with codes up to 32 (blanks and control characters).
QString TrimControl(const QString& text);

// Today's date in the local time zone.
std::chrono::year_month_day Today();

} // namespace quillet
