/*
 * Turns WM_HOTKEY messages into calls of `pressed`, holding back repeats of a key that is still
 * down. The constructor makes a message-only window that carries `this`, Register binds
 * combinations to it, and WindowProc gets the object back from the window. Each hotkey message
 * goes through NewPress, which remembers the key and starts a timer; WatchHeldKey then polls until
 * the key is up, forgets it and stops the timer.
 */
#include "platform/win/WinHotKeyBackend.h"

#include "platform/win/WindowClass.h"

namespace quillet {
namespace {

constexpr const wchar_t* HotKeyWindowClass = L"QuilletHotKeyWindow";
constexpr UINT_PTR HeldKeyTimer = 1;
// Only while a key of a hotkey is down: a hidden bar wakes for nothing.
constexpr UINT HeldKeyPollMs = 30;

} // namespace

UINT HotKeyModifierFlags(HotKeyModifiers modifiers) {
    UINT flags = 0;
    if (modifiers.ctrl) flags |= MOD_CONTROL;
    if (modifiers.alt) flags |= MOD_ALT;
    if (modifiers.shift) flags |= MOD_SHIFT;
    if (modifiers.win) flags |= MOD_WIN;
    return flags;
}

UINT HotKeyRegistrationFlags(HotKeyModifiers modifiers) {
    return HotKeyModifierFlags(modifiers) | MOD_NOREPEAT;
}

WinHotKeyBackend::WinHotKeyBackend() {
    if (!EnsureWindowClass(HotKeyWindowClass, &WinHotKeyBackend::WindowProc)) return;
    window_ = CreateWindowExW(0, HotKeyWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              ModuleInstance(), this);
}

WinHotKeyBackend::~WinHotKeyBackend() {
    // DestroyWindow works only on the thread that created the window, so the backend must be
    // destroyed where it was made.
    if (window_) DestroyWindow(window_);
}

bool WinHotKeyBackend::Register(int id, int virtualKey, HotKeyModifiers modifiers) {
    // Without the window the combination would be bound to the thread instead; refuse.
    if (!window_) return false;
    return RegisterHotKey(window_, id, HotKeyRegistrationFlags(modifiers), static_cast<UINT>(virtualKey)) != 0;
}

void WinHotKeyBackend::Unregister(int id) {
    if (window_) UnregisterHotKey(window_, id);
}

bool WinHotKeyBackend::NewPress(UINT virtualKey) {
    // Only the key is compared, not its modifiers. A different key replaces the remembered one,
    // and setting the timer again under the same id restarts it instead of adding a second.
    if (virtualKey != 0 && virtualKey == heldKey_) return false;
    heldKey_ = virtualKey;
    SetTimer(window_, HeldKeyTimer, HeldKeyPollMs, nullptr);
    return true;
}

void WinHotKeyBackend::WatchHeldKey() {
    // The high bit of GetAsyncKeyState means the key is down now; the low bits say nothing about
    // that.
    if (heldKey_ != 0 && (GetAsyncKeyState(static_cast<int>(heldKey_)) & 0x8000) != 0) return;
    heldKey_ = 0;
    KillTimer(window_, HeldKeyTimer);
}

LRESULT CALLBACK WinHotKeyBackend::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // Stored at WM_NCCREATE, before the window can get a hotkey or timer message. The message
        // still goes on to DefWindowProcW, whose result lets the creation continue.
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    } else if (message == WM_TIMER && wParam == HeldKeyTimer) {
        if (auto* self = reinterpret_cast<WinHotKeyBackend*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
            self->WatchHeldKey();
        return 0;
    } else if (message == WM_HOTKEY) {
        auto* self = reinterpret_cast<WinHotKeyBackend*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        // The high word of lParam is the virtual key and wParam the id given to Register.
        if (self && !self->NewPress(HIWORD(lParam))) return 0;
        if (self && self->pressed) {
            // A copy: the handler may replace `pressed` or clear the list it belongs to.
            const auto pressed = self->pressed;
            pressed(static_cast<int>(wParam));
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

std::unique_ptr<HotKeyBackend> CreateHotKeyBackend() {
    return std::make_unique<WinHotKeyBackend>();
}

} // namespace quillet
