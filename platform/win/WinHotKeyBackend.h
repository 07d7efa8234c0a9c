#pragma once
// System-wide hotkeys through RegisterHotKey on a message-only window of the backend's own.
#include <windows.h>

#include "platform/SysHotKey.h"

namespace quillet {

// MOD_CONTROL, MOD_ALT, MOD_SHIFT and MOD_WIN for the set modifiers.
UINT HotKeyModifierFlags(HotKeyModifiers modifiers);
// What RegisterHotKey is given: the modifiers and MOD_NOREPEAT, so a held combination is reported
// once, not at every auto-repeat (every one would summon and read the clipboard again).
UINT HotKeyRegistrationFlags(HotKeyModifiers modifiers);

// Lives on the thread that creates it: WM_HOTKEY arrives through that thread's message loop
// (Qt's event loop in the bar) and calls `pressed` with the combination's id.
class WinHotKeyBackend final : public HotKeyBackend {
public:
    WinHotKeyBackend();
    ~WinHotKeyBackend() override;
    WinHotKeyBackend(const WinHotKeyBackend&) = delete;
    WinHotKeyBackend& operator=(const WinHotKeyBackend&) = delete;

    bool Register(int id, int virtualKey, HotKeyModifiers modifiers) override;
    void Unregister(int id) override;

    // The window the combinations are registered on (null if it could not be made).
    HWND window() const { return window_; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // A WM_HOTKEY: true when it is a new press, not the key still held since the last one.
    bool NewPress(UINT virtualKey);
    void WatchHeldKey();

    HWND window_ = nullptr;
    // The key of the last press, until it is seen up; 0 for none. Windows reports a held
    // combination once (MOD_NOREPEAT), Wine at every auto-repeat: each would summon again.
    UINT heldKey_ = 0;
};

} // namespace quillet
