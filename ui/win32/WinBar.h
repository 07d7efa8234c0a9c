#pragma once
// The bar's window: a small always-on-top tool window without a system menu, holding the engine
// button and the search box, laid out from the design table at the window's DPI. It owns the
// bar's other controls too (menu, timer, message boxes, clipboard) and reports every event to
// the form.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "forms/Controls.h"
#include "ui/win32/KeyRouting.h"
#include "ui/win32/WinClipboard.h"
#include "ui/win32/WinEngineButton.h"
#include "ui/win32/WinMessageBoxes.h"
#include "ui/win32/WinPopupMenu.h"
#include "ui/win32/WinSearchBox.h"
#include "ui/win32/WinTimer.h"

namespace quillet {

// What the bar reports (TfrmMain's handlers in the program).
class BarEvents : public BarKeyHandlers {
public:
    virtual void edtSearchClick() = 0;
    virtual void edtSearchChange() = 0;
    virtual void btnEngineClick() = 0;
    virtual void popMenuPopup() = 0;
    virtual void MenuItemClick(PopupMenu::Item item) = 0;
    virtual void Timer1Timer() = 0;
    virtual bool FormCloseQuery() = 0;
    virtual void OnBarClosed() = 0;
    virtual bool QueryEndSession() = 0;
    virtual void EndSession(bool ending) = 0;
};

class WinBar final : public BarWindow {
public:
    // Made hidden; ShowCentred shows it.
    WinBar();
    ~WinBar() override;
    WinBar(const WinBar&) = delete;
    WinBar& operator=(const WinBar&) = delete;

    void Show() override;
    void MoveToWorkingMonitor() override;
    void Hide() override;
    void SetCaption(const std::string& caption) override;
    void Restore() override;
    void BringToFront() override;
    // Asks the form; when it allows the close, the history goes through OnBarClosed and the
    // message loop ends.
    void Close() override;

    // Where the events go; null stops them.
    void Attach(BarEvents* events) { events_ = events; }
    // Shows the bar in the middle of the monitor being worked on, active, the box with the focus.
    void ShowCentred();
    // One message of this thread's queue: the bar's key preview and routing, the box's click,
    // the usual translation and dispatch.
    void ProcessMessage(MSG& message);
    // Runs the message loop until the bar has been closed (or WM_QUIT); the exit code.
    int RunMessageLoop();
    // Run inside WM_ENDSESSION once the form has closed the bar: the system may end the process
    // as soon as that message has been answered.
    std::function<void()> onSessionEnd;

    bool closed() const { return closed_; }
    HWND window() const { return window_; }
    std::string Caption() const;
    UINT dpi() const { return dpi_; }

    WinSearchBox& edtSearch() { return *edtSearch_; }
    WinEngineButton& btnEngine() { return *btnEngine_; }
    WinPopupMenu& popMenu() { return *popMenu_; }
    WinTimer& Timer1() { return timer_; }
    WinMessageBoxes& boxes() { return boxes_; }
    WinClipboard& clipboard() { return clipboard_; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    // The controls and the font at `dpi`; the window's own size is left to the caller.
    void Layout(UINT dpi);
    // The window's size at `dpi`.
    SIZE OuterSize(UINT dpi) const;
    RECT ControlBounds(std::string_view name) const;

    HWND window_ = nullptr;
    DWORD style_;
    DWORD exStyle_;
    UINT dpi_ = 96;
    HFONT font_ = nullptr;
    std::unique_ptr<WinSearchBox> edtSearch_;
    std::unique_ptr<WinEngineButton> btnEngine_;
    std::unique_ptr<WinPopupMenu> popMenu_;
    WinTimer timer_;
    WinMessageBoxes boxes_;
    WinClipboard clipboard_;
    BarEvents* events_ = nullptr;
    bool closed_ = false;
    bool userMoving_ = false; // between WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE
};

} // namespace quillet
