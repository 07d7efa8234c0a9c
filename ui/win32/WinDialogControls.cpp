/*
 * Wraps native check boxes, drop-down lists, labels and spin boxes so that callers work in UTF-8
 * text and plain values. The window holds the state: the getters ask it by message each time, and
 * no copy of its text or choice is kept here. A spin box is an edit with an up-down control beside
 * it. Its edit is subclassed to filter typing and to correct the number when focus leaves, and
 * both the arrows' steps and that correction write through one clamping setter.
 */
#include "ui/win32/WinDialogControls.h"

#include <commctrl.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <iterator>

#include "platform/win/Utf16.h"
#include "platform/win/WindowClass.h"
#include "ui/win32/WinSearchBox.h"

namespace quillet {
namespace {

constexpr UINT_PTR SpinSubclassId = 0x5350;

// Falls back to a point when the locale query fails or gives an empty text; a longer separator
// counts by its first character.
wchar_t LocaleDecimalSeparator() {
    wchar_t buffer[8] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, static_cast<int>(std::size(buffer))) > 0 &&
        buffer[0] != L'\0')
        return buffer[0];
    return L'.';
}

} // namespace

bool WinCheckBox::Checked() const {
    // A box in the indeterminate state reads as not checked.
    return SendMessageW(window_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void WinCheckBox::SetChecked(bool checked) {
    SendMessageW(window_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void WinComboBox::SetItems(const std::vector<std::string>& items) {
    // Clearing the list also drops the selection, so an index has to be set after the items.
    SendMessageW(window_, CB_RESETCONTENT, 0, 0);
    for (const std::string& item : items)
        SendMessageW(window_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf16FromUtf8(item).c_str()));
}

int WinComboBox::ItemIndex() const {
    const LRESULT index = SendMessageW(window_, CB_GETCURSEL, 0, 0);
    return index == CB_ERR ? -1 : static_cast<int>(index);
}

void WinComboBox::SetItemIndex(int index) {
    // An index of -1 clears the selection. The list sends no change notification for a choice made
    // by message.
    SendMessageW(window_, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

std::string WinComboBox::Text() const {
    const int index = ItemIndex();
    if (index < 0) return {};
    const LRESULT length = SendMessageW(window_, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR || length <= 0) return {};
    // The reported length leaves out the terminator that CB_GETLBTEXT writes, hence one more: a
    // text of 5 needs 6. The resize below cuts it off again.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied = SendMessageW(window_, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied == CB_ERR ? 0 : static_cast<std::size_t>(copied));
    return Utf8FromUtf16(text);
}

std::string WinLabel::Text() const {
    return WindowText(window_);
}

void WinLabel::SetText(const std::string& text) {
    SetWindowTextUtf8(window_, text);
    if (autoSize_) FitToText();
}

void WinLabel::FitToText() {
    if (!autoSize_) return;
    HDC dc = GetDC(window_);
    if (!dc) return;
    // A fresh DC carries the system font, so the label's own is selected or the measured size
    // would not match what is drawn. The old one goes back before the DC is released.
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(window_, WM_GETFONT, 0, 0)));
    const std::wstring text = Utf16FromUtf8(Text());
    const LONG_PTR style = GetWindowLongPtrW(window_, GWL_STYLE);
    RECT bounds{0, 0, 0, 0};
    UINT format = DT_CALCRECT | DT_SINGLELINE;
    // Measured the way the label draws: without this an ampersand would be taken as a mnemonic
    // prefix and add no width.
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    // An empty label keeps the height of a line.
    DrawTextW(dc, text.empty() ? L" " : text.c_str(), -1, &bounds, format);
    if (text.empty()) bounds.right = 0;
    SelectObject(dc, previous);
    ReleaseDC(window_, dc);
    SetWindowPos(window_, nullptr, 0, 0, bounds.right, bounds.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(window_, nullptr, TRUE);
}

// Reads a whole number with blanks around it and one optional sign; anything left over, such as
// the ",5" of "1,5", makes it no number.
std::optional<int> SpinNumber(std::string_view text) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    long long magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // from_chars takes a minus itself, so "+-5" gets here as -5 and is refused as a second sign.
    if (error != std::errc() || end != text.data() + text.size() || magnitude < 0) return std::nullopt;
    const long long value = negative ? -magnitude : magnitude;
    // The wider type lets "-2147483648" through, whose magnitude does not fit an int.
    if (value < INT_MIN || value > INT_MAX) return std::nullopt;
    return static_cast<int>(value);
}

// Judges single characters only, so "1-2" can still be typed; SpinNumber decides whether the text
// is a number.
bool SpinAcceptsCharacter(int character, wchar_t decimalSeparator) {
    if (character >= '0' && character <= '9') return true;
    if (character == '+' || character == '-') return true;
    if (character == static_cast<int>(decimalSeparator)) return true;
    // Backspace, Ctrl+C, Ctrl+V and the like; Enter belongs to the default button.
    return character > 0 && character < 32 && character != '\r';
}

// The maximum is raised to the minimum when below it, since std::clamp needs ordered bounds: 5 and
// 3 become 5 and 5.
WinSpinBox::WinSpinBox(HWND edit, int minimum, int maximum)
    : edit_(edit), minimum_(minimum), maximum_(std::max(minimum, maximum)), decimalSeparator_(LocaleDecimalSeparator()) {
    if (!edit_) return;
    // The subclass keeps a pointer to this object, which must therefore stay at its address while
    // the edit is hooked.
    SetWindowSubclass(edit_, &WinSpinBox::EditProc, SpinSubclassId, reinterpret_cast<DWORD_PTR>(this));
    upDown_ = CreateWindowExW(0, UPDOWN_CLASSW, nullptr,
                              WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0, 0, 0, 0,
                              GetParent(edit_), nullptr, ModuleInstance(), nullptr);
    if (upDown_) {
        // Right after the edit in the tab order, which it never takes itself.
        SetWindowPos(upDown_, edit_, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // UDM_SETRANGE32 takes the full int range, where UDM_SETRANGE is limited to 16 bits.
        SendMessageW(upDown_, UDM_SETRANGE32, static_cast<WPARAM>(minimum_), static_cast<LPARAM>(maximum_));
        AttachUpDown();
    }
}

WinSpinBox::~WinSpinBox() {
    // The edit may already be destroyed, in which case WM_NCDESTROY has removed the hook.
    if (edit_ && IsWindow(edit_)) RemoveWindowSubclass(edit_, &WinSpinBox::EditProc, SpinSubclassId);
}

void WinSpinBox::AttachUpDown() {
    // Setting the buddy aligns the arrows to the edit's right edge at its present size, so it has
    // to be repeated once the edit is moved or resized.
    if (upDown_) SendMessageW(upDown_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit_), 0);
}

std::string WinSpinBox::Text() const {
    return WindowText(edit_);
}

void WinSpinBox::SetValue(int value) {
    SetWindowTextUtf8(edit_, std::to_string(std::clamp(value, minimum_, maximum_)));
}

void WinSpinBox::Step(int delta) {
    // Text that is no number counts as 0, then is clamped: with a range of 5 to 10, "abc" stepped
    // by 1 gives 6.
    const int shown = std::clamp(SpinNumber(Text()).value_or(0), minimum_, maximum_);
    // Added in 64 bits, as a value near INT_MAX plus the step could overflow an int before the
    // clamp.
    const long long next = static_cast<long long>(shown) + delta;
    SetValue(static_cast<int>(std::clamp<long long>(next, minimum_, maximum_)));
    SendMessageW(edit_, EM_SETSEL, 0, -1);
}

void WinSpinBox::PullIntoRange() {
    const std::optional<int> number = SpinNumber(Text());
    // Only a number out of range changes: an empty or half-typed text stays as it is.
    if (number && std::clamp(*number, minimum_, maximum_) != *number) SetValue(*number);
}

LRESULT CALLBACK WinSpinBox::EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                      DWORD_PTR selfData) {
    auto* self = reinterpret_cast<WinSpinBox*>(selfData);
    switch (message) {
    case WM_CHAR:
        if (!SpinAcceptsCharacter(static_cast<int>(wParam), self->decimalSeparator_)) {
            MessageBeep(MB_OK);
            return 0;
        }
        break;
    case WM_KILLFOCUS: {
        // The edit finishes losing focus before its text may be rewritten.
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        self->PullIntoRange();
        return result;
    }
    case WM_NCDESTROY:
        // The last message the edit gets; the hook has to go before the window does.
        RemoveWindowSubclass(window, &WinSpinBox::EditProc, SpinSubclassId);
        break;
    default:
        break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

} // namespace quillet
