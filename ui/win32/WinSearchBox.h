#pragma once
// The one-line search box: a standard EDIT control.
#include <windows.h>

#include <string>
#include <string_view>

#include "forms/Controls.h"

namespace quillet {

// What the box holds at most, in UTF-16 units.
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

// The text of any window, whole, as UTF-8.
std::string WindowText(HWND window);

// Sets a window's text from UTF-8.
void SetWindowTextUtf8(HWND window, std::string_view text);

// `text` cut to at most `maxUnits` UTF-16 units, never inside a surrogate pair.
std::wstring CutToLength(std::wstring text, std::size_t maxUnits);

} // namespace quillet
