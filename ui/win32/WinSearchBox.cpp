#include "ui/win32/WinSearchBox.h"

#include "platform/win/WindowClass.h"

namespace quillet {

std::string WindowText(HWND window) {
    const int length = GetWindowTextLengthA(window);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const int copied = GetWindowTextA(window, text.data(), length + 1);
    text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    return text;
}

std::string CutToLength(const std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t end = 0;
    while (end < maxBytes) {
        const std::size_t step = IsDBCSLeadByte(static_cast<BYTE>(text[end])) ? 2 : 1;
        if (end + step > maxBytes) break;
        end += step;
    }
    return text.substr(0, end);
}

WinSearchBox::WinSearchBox(HWND parent, RECT bounds, int id) {
    window_ = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                              bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ModuleInstance(), nullptr);
    if (window_) SendMessageA(window_, EM_LIMITTEXT, SearchBoxMaxLength, 0);
}

WinSearchBox::~WinSearchBox() {
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
}

std::string WinSearchBox::Text() const {
    return WindowText(window_);
}

void WinSearchBox::SetText(const std::string& text) {
    // The limit holds for typing only; a text set from outside is cut here.
    SetWindowTextA(window_, CutToLength(text, SearchBoxMaxLength).c_str());
}

void WinSearchBox::SelectAll() {
    SendMessageA(window_, EM_SETSEL, 0, -1);
}

void WinSearchBox::SetFocus() {
    ::SetFocus(window_);
}

} // namespace quillet
