/*
 * Gives window tests a host window that forwards chosen messages to a callback, a hook that logs
 * where a window is placed, readers for window facts, and a message loop with a time limit. The
 * host's window finds its C++ object through its user data, set during creation and cleared before
 * destruction. The hook procedure gets no object argument, so it goes through one static pointer,
 * which allows one live recorder at a time.
 */
#include "FaceTestSupport.h"

namespace quillet::test {

HostWindow::HostWindow() {
    static const char* className = "QuilletFaceTestHost";
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &HostWindow::WindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = className;
    // From the second host on this fails because the class exists already; the result is ignored
    // and the first registration serves.
    RegisterClassExA(&wc);
    window_ = CreateWindowExA(0, className, "host", WS_OVERLAPPEDWINDOW, 100, 100, 400, 300, nullptr, nullptr,
                              GetModuleHandleA(nullptr), this);
}

PlacementRecorder* PlacementRecorder::current_ = nullptr;

PlacementRecorder::PlacementRecorder(HWND window) : window_(window) {
    current_ = this;
    hook_ = SetWindowsHookExW(WH_CALLWNDPROC, &PlacementRecorder::Hook, nullptr, GetCurrentThreadId());
}

PlacementRecorder::~PlacementRecorder() {
    if (hook_) UnhookWindowsHookEx(hook_);
    current_ = nullptr;
}

LRESULT CALLBACK PlacementRecorder::Hook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && current_ && sent && sent->hwnd == current_->window_ && sent->message == WM_WINDOWPOSCHANGED) {
        // The window has its new rectangle by the time it is told.
        RECT now{};
        GetWindowRect(current_->window_, &now);
        current_->placements_.push_back(now);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

HostWindow::~HostWindow() {
    if (window_) {
        // Cleared first, so messages sent during DestroyWindow no longer reach onMessage.
        SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

LRESULT CALLBACK HostWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Stores the object, then falls through to DefWindowProcA, whose nonzero answer lets the
    // creation go on.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    } else if (message == WM_COMMAND || message == WM_INITMENUPOPUP || message == WM_ENTERIDLE) {
        auto* self = reinterpret_cast<HostWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (self && self->onMessage) self->onMessage(message, wParam, lParam);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LOGFONTA FontOf(HWND window) {
    LOGFONTA font{};
    const auto handle = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
    // A null handle means the window uses the system font; the result then stays all zero.
    if (handle) GetObjectA(handle, sizeof font, &font);
    return font;
}

RECT BoundsInParent(HWND window) {
    RECT bounds{};
    GetWindowRect(window, &bounds);
    // GetParent returns the owner for a top-level popup, hence the WS_CHILD check. The RECT is
    // mapped as its two corner points.
    if (HWND parent = GetParent(window); parent && (GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD))
        MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&bounds), 2);
    return bounds;
}

std::string ClassOf(HWND window) {
    char name[128] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// The loop itself neither translates nor dispatches a message; process has to.
bool PumpWith(const std::function<void(MSG&)>& process, const std::function<bool()>& done, DWORD limitMs) {
    const ULONGLONG end = GetTickCount64() + limitMs;
    while (!done()) {
        if (GetTickCount64() >= end) return done();
        // Wakes at least every 20 ms, so a condition that changes without a message is still
        // noticed.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG msg;
        while (!done() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) process(msg);
    }
    return true;
}

} // namespace quillet::test
