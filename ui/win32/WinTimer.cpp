/*
 * Ties a hidden window to each timer object, so that WM_TIMER messages reach the right onTick. The
 * constructor passes its own pointer to the window, and WindowProc reads it back on each tick. If
 * window creation fails, the setters still record their values but no tick comes.
 */
#include "ui/win32/WinTimer.h"

#include "platform/win/WindowClass.h"

namespace quillet {
namespace {

constexpr const wchar_t* TimerWindowClass = L"QuilletTimerWindow";
constexpr UINT_PTR TimerId = 1;

} // namespace

WinTimer::WinTimer() {
    if (EnsureWindowClass(TimerWindowClass, &WinTimer::WindowProc))
        window_ = CreateWindowExW(0, TimerWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ModuleInstance(), this);
}

WinTimer::~WinTimer() {
    if (window_) {
        KillTimer(window_, TimerId);
        // Messages sent during DestroyWindow then find null instead of a dying object.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

void WinTimer::Start() {
    if (!window_) return;
    // A zero interval would fire at once and keep firing; the system's minimum is used instead.
    SetTimer(window_, TimerId, static_cast<UINT>(interval_ > 0 ? interval_ : USER_TIMER_MINIMUM), nullptr);
}

void WinTimer::SetInterval(int milliseconds) {
    interval_ = milliseconds;
    // SetTimer with the same window and id replaces the running timer.
    if (enabled_) Start();
}

void WinTimer::SetEnabled(bool enabled) {
    // Enabling twice must not restart the current wait.
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (enabled_) Start();
    else if (window_) KillTimer(window_, TimerId);
}

LRESULT CALLBACK WinTimer::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    } else if (message == WM_TIMER && wParam == TimerId) {
        auto* self = reinterpret_cast<WinTimer*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        // A tick already queued when the timer was stopped is not delivered.
        if (self && self->enabled_ && self->onTick) {
            // The copy keeps the callable alive if the handler reassigns onTick or deletes this
            // timer; self is not touched afterwards.
            const auto tick = self->onTick;
            tick();
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace quillet
