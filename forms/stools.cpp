/*
 * Helpers without state of their own: the error boxes all go through AppMessageBox, the caption's
 * combination is built by HotkeyText, and the rest trims text and tells the date.
 */
#include "forms/stools.h"

#include <ctime>

#include "core/Settings.h"
#include "forms/Layout.h"

namespace quillet {

BoxResult AppMessageBox(MessageBoxes& boxes, const std::string& text, const std::string& caption, BoxIcon icon,
                        BoxButtons buttons)
{
    return boxes.Show(text, caption, icon, buttons);
}

void ShowErrorBox(MessageBoxes& boxes, const std::string& text)
{
    // "Disk full" becomes "Disk full.", a text that ends in a full stop stays as it is, and an
    // empty one shows just ".".
    std::string shown = text;
    if (shown.empty() || shown.back() != '.')
        shown += '.';
    AppMessageBox(boxes, shown, layout::AppTitle, BoxIcon::Error, BoxButtons::Ok);
}

void ShowErrorBox(MessageBoxes& boxes, const std::exception& error)
{
    ShowErrorBox(boxes, std::string(error.what()));
}

std::string HotkeyText(bool ctrl, bool alt, bool shift, bool win, int hotkeyIndex)
{
    std::string text;
    if (ctrl)
        text += "Ctrl + ";
    if (alt)
        text += "Alt + ";
    if (shift)
        text += "Shift + ";
    if (win)
        text += "Win + ";
    // Index 18 gives 83, the letter S. The index is not checked: only 0 to 25 give letters.
    text += static_cast<char>(65 + hotkeyIndex);
    return text;
}

std::string HotkeyCaption(const Settings& settings, const std::string& granted)
{
    if (!granted.empty())
        return '(' + granted + ')';
    return '(' + HotkeyText(settings.Ctrl, settings.Alt, settings.Shift, settings.Win, settings.hotkeyIndex) + ')';
}

int HotkeyVirtualKey(int hotkeyIndex)
{
    return 0x41 + hotkeyIndex;
}

std::string TrimControl(const std::string& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    // Compared as unsigned: where char is signed, the bytes of non-ASCII UTF-8 letters would be
    // negative and get trimmed as blanks.
    while (first < last && static_cast<unsigned char>(text[first]) <= 32)
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32)
        --last;
    return text.substr(first, last - first);
}

std::chrono::year_month_day Today()
{
    const std::time_t now = std::time(nullptr);
    // One UI thread: the shared result of localtime is safe here.
    const std::tm* local = std::localtime(&now);
    // Without a local time the date is taken in UTC, which can differ by a day.
    if (local == nullptr)
        return std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
    // tm counts years from 1900 and months from 0: 124 and 0 mean January 2024.
    return std::chrono::year_month_day{std::chrono::year{local->tm_year + 1900},
                                       std::chrono::month{static_cast<unsigned>(local->tm_mon + 1)},
                                       std::chrono::day{static_cast<unsigned>(local->tm_mday)}};
}

} // namespace quillet
