#pragma once
// The one-line search box: a standard EDIT control.
#include <windows.h>

#include "forms/Controls.h"

namespace quillet {

// What the box holds at most.
inline constexpr int SearchBoxMaxLength = 32767;

class WinSearchBox final : public SearchBox {
public:
    // A child of `parent` at `bounds` (client pixels), with control id `id`.
    WinSearchBox(HWND parent, RECT bounds, int id);
    ~WinSearchBox() override;
    WinSearchBox(const WinSearchBox&) = delete;
    WinSearchBox& operator=(const WinSearchBox&) = delete;

    std::string Text() const override;
    // Longer texts are cut to what the box holds.
    void SetText(const std::string& text) override;
    void SelectAll() override;
    void SetFocus() override;

    HWND window() const { return window_; }

private:
    HWND window_ = nullptr;
};

// The text of any window (GetWindowTextA), whole.
std::string WindowText(HWND window);

// `text` cut to at most `maxBytes` bytes, never inside a double-byte character of the system
// code page.
std::string CutToLength(const std::string& text, std::size_t maxBytes);

} // namespace quillet
