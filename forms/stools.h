#pragma once
// Small routines shared by the bar and its dialogs: the application's message boxes and the
// hotkey's text.
#include <chrono>
#include <exception>
#include <string>

#include "forms/Controls.h"

namespace quillet {

struct Settings;

// A modal box owned by the application, kept above the always-on-top bar.
BoxResult AppMessageBox(MessageBoxes& boxes, const std::string& text, const std::string& caption, BoxIcon icon,
                        BoxButtons buttons);

// The standard error box: the text with "." added, the application title, an error icon and OK.
void ShowErrorBox(MessageBoxes& boxes, const std::string& text);
void ShowErrorBox(MessageBoxes& boxes, const std::exception& error);

// "Ctrl + Alt + Shift + Win + " (each when set, always in this order) and the letter 65 + index.
std::string HotkeyText(bool ctrl, bool alt, bool shift, bool win, int hotkeyIndex);
// The same in parentheses, from the settings: '(Win + S)'.
// `granted`: the trigger the desktop says it gave the bar, shown instead of the chosen combination
// where it names one.
std::string HotkeyCaption(const Settings& settings, const std::string& granted = {});
// The virtual-key code registered for letter `hotkeyIndex` (0x41 = A).
int HotkeyVirtualKey(int hotkeyIndex);

// Drops leading and trailing characters with codes up to 32 (blanks and control characters).
std::string TrimControl(const std::string& text);

// Today's date in the local time zone.
std::chrono::year_month_day Today();

} // namespace quillet
