#pragma once
// The engine button: a flat toolbar button showing one engine picture and a drop-down arrow,
// with the engine hint as its tooltip. It never takes the keyboard focus (the box keeps it).
#include <windows.h>

#include <functional>
#include <string>

#include "forms/Controls.h"

namespace quillet {

class WinPopupMenu;

class WinEngineButton final : public EngineButton {
public:
    WinEngineButton(HWND parent, RECT bounds, UINT dpi);
    ~WinEngineButton() override;
    WinEngineButton(const WinEngineButton&) = delete;
    WinEngineButton& operator=(const WinEngineButton&) = delete;

    void SetImageIndex(int index) override;
    int ImageIndex() const override { return imageIndex_; }
    void SetHint(const std::string& hint) override;
    std::string Hint() const override { return hint_; }
    void DropDownMenu() override;

    // The menu dropped below the button.
    void SetMenu(WinPopupMenu* menu) { menu_ = menu; }
    // A press with the mouse, before the menu drops down.
    std::function<void()> onClick;

    void SetBounds(RECT bounds, UINT dpi);
    HWND window() const { return window_; }
    HWND tooltip() const { return tooltip_; }
    // The picture shown now (null when the index has none).
    HBITMAP picture() const { return picture_; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HDC dc) const;
    void UpdatePicture();

    HWND window_ = nullptr;
    HWND tooltip_ = nullptr;
    WinPopupMenu* menu_ = nullptr;
    UINT dpi_;
    int imageIndex_ = -1;
    std::string hint_;
    HBITMAP picture_ = nullptr;
    bool hot_ = false;
    bool dropped_ = false;
};

} // namespace quillet
