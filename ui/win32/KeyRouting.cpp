#include "ui/win32/KeyRouting.h"

namespace quillet {
namespace {

constexpr int CharDelete = 127;

bool Down(int virtualKey) {
    return (GetKeyState(virtualKey) & 0x8000) != 0;
}

} // namespace

KeyOutcome RouteBarKey(BarKeyHandlers& handlers, UINT message, WPARAM& wParam, ShiftState shift, bool inBox) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        int key = static_cast<int>(wParam);
        handlers.FormKeyDown(key, shift);
        if (key == 0) return KeyOutcome::Consumed;
        // Select-all is the window's, for Ctrl alone; the edit control would select all on
        // Ctrl+Shift+A as well.
        if (key == 'A' && shift.ctrl) return KeyOutcome::Consumed;
        if (message == WM_SYSKEYDOWN) {
            if (wParam == VK_F4 && shift.alt) return KeyOutcome::Close;
            // Alt and F10 would start the system menu's keyboard loop, and the bar has none.
            return KeyOutcome::Consumed;
        }
        return KeyOutcome::PassOn;
    }
    case WM_CHAR: {
        int key = static_cast<int>(wParam);
        handlers.FormKeyPress(key);
        if (key == 0) return KeyOutcome::Consumed;
        if (inBox) {
            handlers.edtSearchKeyPress(key, shift);
            if (key == 0) return KeyOutcome::Consumed;
        }
        // Ctrl+Backspace: the edit control would put a box character into the text.
        if (key == CharDelete) return KeyOutcome::Consumed;
        wParam = static_cast<WPARAM>(key);
        return KeyOutcome::PassOn;
    }
    case WM_IME_CHAR: {
        // A character an input method composed is typed as much as a key's.
        int key = static_cast<int>(wParam);
        if (inBox) handlers.edtSearchKeyPress(key, shift);
        if (key == 0) return KeyOutcome::Consumed;
        wParam = static_cast<WPARAM>(key);
        return KeyOutcome::PassOn;
    }
    case WM_SYSCHAR:
        // Alt+letter types nothing (and the missing system menu would only beep).
        return KeyOutcome::Consumed;
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        int key = static_cast<int>(wParam);
        handlers.FormKeyUp(key, shift);
        if (inBox && key != 0) handlers.edtSearchKeyUp(key, shift);
        return message == WM_SYSKEYUP ? KeyOutcome::Consumed : KeyOutcome::PassOn;
    }
    default:
        return KeyOutcome::NotAKey;
    }
}

ShiftState CurrentShiftState() {
    ShiftState state;
    state.shift = Down(VK_SHIFT);
    state.ctrl = Down(VK_CONTROL);
    state.alt = Down(VK_MENU);
    state.mouseButton = Down(VK_LBUTTON) || Down(VK_RBUTTON) || Down(VK_MBUTTON);
    return state;
}

} // namespace quillet
