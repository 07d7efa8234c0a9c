/*
 * Wraps a standard EDIT control, taking and giving its text as UTF-8 while Windows works in
 * UTF-16. Text typed by the user is limited by the control, text set by the program by
 * CutToLength. The text helpers serve other windows as well.
 */
#include "ui/win32/WinSearchBox.h"

#include "platform/win/Utf16.h"
#include "platform/win/WindowClass.h"

namespace quillet {

std::string WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) return {};
    // One unit more for the terminating null. The reported length can exceed the real one, so the
    // string is then cut to what was copied.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    return Utf8FromUtf16(text);
}

void SetWindowTextUtf8(HWND window, std::string_view text) {
    SetWindowTextW(window, Utf16FromUtf8(text).c_str());
}

// With a limit of 3, "ab" followed by a surrogate pair (4 units) would end on the pair's first
// half, so the result is "ab".
std::wstring CutToLength(std::wstring text, std::size_t maxUnits) {
    if (text.size() <= maxUnits) return text;
    std::size_t end = maxUnits;
    // Never half of a surrogate pair.
    if (end > 0 && text[end - 1] >= 0xD800 && text[end - 1] < 0xDC00) --end;
    text.resize(end);
    return text;
}

WinSearchBox::WinSearchBox(HWND parent, RECT bounds, int id) {
    window_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                              bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ModuleInstance(), nullptr);
    if (window_) SendMessageW(window_, EM_LIMITTEXT, SearchBoxMaxLength, 0);
}

WinSearchBox::~WinSearchBox() {
    // The parent may already have destroyed the control along with itself.
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
}

std::string WinSearchBox::Text() const {
    return WindowText(window_);
}

void WinSearchBox::SetText(const std::string& text) {
    // The limit holds for typing only; a text set from outside is cut here.
    SetWindowTextW(window_, CutToLength(Utf16FromUtf8(text), SearchBoxMaxLength).c_str());
}

void WinSearchBox::SelectAll() {
    // From 0 to -1 selects the whole text.
    SendMessageW(window_, EM_SETSEL, 0, -1);
}

void WinSearchBox::SetFocus() {
    ::SetFocus(window_);
}

} // namespace quillet
