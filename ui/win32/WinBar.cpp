/*
 * Creates the bar's window hidden, with its controls, and turns window messages and control
 * callbacks into calls on the attached event sink. Keys are routed in ProcessMessage before they
 * are dispatched; commands, session end and DPI changes come through WindowProc and Handle.
 * Without a sink those events go nowhere and Close does nothing. A close by key, by WM_CLOSE or by
 * a direct call goes through Close, which ends the message loop only when the form agrees.
 */
#include "ui/win32/WinBar.h"

#include "forms/Layout.h"
#include "platform/win/Utf16.h"
#include "platform/win/WindowClass.h"
#include "ui/win32/Dpi.h"
#include "ui/win32/Foreground.h"
#include "ui/win32/MonitorPlacement.h"

namespace quillet {
namespace {

constexpr const wchar_t* BarClass = L"QuilletBar";
// Menu commands are told from the box's by their zero lParam and the box by its window handle, so
// this id is not what separates them.
constexpr int SearchBoxId = 1;
constexpr int PictureSize = 16;

} // namespace

WinBar::WinBar()
    : style_(WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN), exStyle_(WS_EX_TOOLWINDOW | WS_EX_TOPMOST) {
    // When the class or the window cannot be made, the constructor returns with window_ null and
    // no controls, so window() has to be checked before the control accessors, which dereference
    // their pointers.
    if (!EnsureWindowClass(BarClass, &WinBar::WindowProc)) return;
    const std::wstring caption = Utf16FromUtf8(layout::Bar.caption);
    // Made on the monitor it will be shown on, so that the window's first DPI is that monitor's.
    const std::vector<Monitor> monitors = DesktopMonitors();
    POINT corner{CW_USEDEFAULT, CW_USEDEFAULT};
    if (const auto index = MonitorBeingWorkedOn(monitors, CurrentWorkingPlace(nullptr)))
        corner = POINT{monitors[*index].workArea.left, monitors[*index].workArea.top};
    // `this` reaches WindowProc through WM_NCCREATE. The size of 100 by 100 is provisional: the
    // real one depends on the DPI, which is read from the finished window, and is set at the end
    // of the constructor.
    window_ = CreateWindowExW(exStyle_, BarClass, caption.c_str(), style_, corner.x, corner.y, 100, 100, nullptr,
                              nullptr, ModuleInstance(), this);
    if (!window_) return;
    dpi_ = WindowDpi(window_);
    edtSearch_ = std::make_unique<WinSearchBox>(window_, ControlBounds("edtSearch"), SearchBoxId);
    btnEngine_ = std::make_unique<WinEngineButton>(window_, ControlBounds("btnEngine"), dpi_);
    popMenu_ = std::make_unique<WinPopupMenu>(Scale(PictureSize, dpi_));
    btnEngine_->SetMenu(popMenu_.get());
    btnEngine_->onClick = [this] {
        if (events_) events_->btnEngineClick();
    };
    timer_.onTick = [this] {
        if (events_) events_->Timer1Timer();
    };
    Layout(dpi_);
    const SIZE outer = OuterSize(dpi_);
    SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

WinBar::~WinBar() {
    // The events stop first, so that nothing sent during the teardown reaches the form. The button
    // goes before the menu it was given a plain pointer to, and the user data is cleared before
    // DestroyWindow so that its messages find no object. The font is deleted last, when no control
    // can draw with it.
    events_ = nullptr;
    btnEngine_.reset();
    edtSearch_.reset();
    if (window_ && IsWindow(window_)) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    popMenu_.reset();
    if (font_) DeleteObject(font_);
}

// Gives client coordinates at the current dpi_. A name that is not in the design table gives an
// empty rectangle, not an error.
RECT WinBar::ControlBounds(std::string_view name) const {
    for (const layout::Control& design : layout::BarControls) {
        if (design.name != name) continue;
        const int left = Scale(design.x, dpi_);
        const int top = Scale(design.y, dpi_);
        return RECT{left, top, left + Scale(design.width, dpi_), top + Scale(design.height, dpi_)};
    }
    return RECT{};
}

// Adds the frame and caption to the design's client area; the styles must be those the window was
// created with, or the client area comes out the wrong size.
SIZE WinBar::OuterSize(UINT dpi) const {
    return WindowSizeForClient(layout::Bar.clientWidth, layout::Bar.clientHeight, style_, exStyle_, dpi);
}

// dpi_ is stored first because ControlBounds scales with it. The old font is deleted only after
// the box has been given the new one, as a control goes on drawing with the handle it got.
void WinBar::Layout(UINT dpi) {
    dpi_ = dpi;
    HFONT old = font_;
    font_ = CreateUiFont(layout::Bar.fontFace, layout::Bar.fontPoints, dpi_);
    if (edtSearch_ && edtSearch_->window()) {
        const RECT box = ControlBounds("edtSearch");
        MoveWindow(edtSearch_->window(), box.left, box.top, box.right - box.left, box.bottom - box.top, TRUE);
        SendMessageW(edtSearch_->window(), WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    }
    if (btnEngine_) btnEngine_->SetBounds(ControlBounds("btnEngine"), dpi_);
    if (popMenu_) popMenu_->SetPictureSize(Scale(PictureSize, dpi_));
    if (old) DeleteObject(old);
}

void WinBar::MoveToWorkingMonitor() {
    RECT bounds{};
    GetWindowRect(window_, &bounds);
    // Passing window_ keeps the bar itself, when it is in the foreground, from counting as the
    // window the user works in.
    const ScreenPoint place = BarPlaceForSummon(DesktopMonitors(), CurrentWorkingPlace(window_), ToScreenRect(bounds));
    if (place.x != bounds.left || place.y != bounds.top)
        SetWindowPos(window_, nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WinBar::ShowCentred() {
    RECT bounds{};
    GetWindowRect(window_, &bounds);
    const std::vector<Monitor> monitors = DesktopMonitors();
    // The present corner stands when no monitor is found.
    ScreenPoint place{bounds.left, bounds.top};
    if (const auto index = MonitorBeingWorkedOn(monitors, CurrentWorkingPlace(window_)))
        place = CentredOn(monitors[*index], bounds.right - bounds.left, bounds.bottom - bounds.top);
    // Placed before it is shown, so that a hidden bar does not appear at its old corner first.
    // Crossing to a monitor with another DPI can bring WM_DPICHANGED, where Handle resizes and
    // centres it again.
    SetWindowPos(window_, HWND_TOPMOST, place.x, place.y, 0, 0, SWP_NOSIZE);
    ShowWindow(window_, SW_SHOW);
    TakeForeground(window_);
    if (edtSearch_) edtSearch_->SetFocus();
}

void WinBar::Show() {
    ShowWindow(window_, SW_SHOW);
}

void WinBar::Hide() {
    // A tool window has no taskbar button to minimise: hiding it is all there is.
    ShowWindow(window_, SW_HIDE);
}

void WinBar::SetCaption(const std::string& caption) {
    SetWindowTextUtf8(window_, caption);
}

std::string WinBar::Caption() const {
    return WindowText(window_);
}

void WinBar::Restore() {
    if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
}

void WinBar::BringToFront() {
    SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    TakeForeground(window_);
}

void WinBar::Close() {
    // A refused close changes nothing, and the next one asks again. closed_ is set before
    // OnBarClosed, so a Close called from inside that handler returns here and the closing steps
    // run once.
    if (closed_ || !events_) return;
    if (!events_->FormCloseQuery()) return;
    closed_ = true;
    events_->OnBarClosed();
    PostQuitMessage(0);
}

void WinBar::ProcessMessage(MSG& message) {
    if (events_ && window_ && (message.hwnd == window_ || IsChild(window_, message.hwnd))) {
        // Routing works on a copy of the key, which goes back into the message only for PassOn.
        WPARAM wParam = message.wParam;
        const bool inBox = edtSearch_ && message.hwnd == edtSearch_->window();
        ShiftState shift = CurrentShiftState();
        // A system key message says itself whether Alt was held (its context bit).
        const bool systemKey = message.message == WM_SYSKEYDOWN || message.message == WM_SYSKEYUP;
        if (systemKey && (message.lParam & (1 << 29))) shift.alt = true;
        switch (RouteBarKey(*events_, message.message, wParam, shift, inBox)) {
        // Returning before TranslateMessage also means that a consumed key-down produces no
        // WM_CHAR.
        case KeyOutcome::Consumed: return;
        case KeyOutcome::Close: Close(); return;
        case KeyOutcome::PassOn:
            message.wParam = wParam;
            // The box takes a committed character as a typed one; not every edit control
            // inserts WM_IME_CHAR itself.
            if (message.message == WM_IME_CHAR) message.message = WM_CHAR;
            break;
        case KeyOutcome::NotAKey: break;
        }
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
    // The box's click: the button released over it, after the box has placed its caret.
    if (message.message == WM_LBUTTONUP && events_ && edtSearch_ && message.hwnd == edtSearch_->window()) {
        // The coordinates are signed: a button released left of the box while the mouse is
        // captured may give 0xFFFB, which must read as -5 and not 65531 for the test below.
        const POINT point{static_cast<short>(LOWORD(message.lParam)), static_cast<short>(HIWORD(message.lParam))};
        RECT client{};
        GetClientRect(message.hwnd, &client);
        if (PtInRect(&client, point)) events_->edtSearchClick();
    }
}

int WinBar::RunMessageLoop() {
    MSG message{};
    for (;;) {
        // The result is 0 for WM_QUIT, whose wParam is the exit code (0 after Close), and -1 on an
        // error, which ends the loop with exit code 1.
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) return static_cast<int>(message.wParam);
        if (got < 0) return 1;
        ProcessMessage(message);
    }
}

LRESULT CALLBACK WinBar::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return DefWindowProcW(window, message, wParam, lParam);
    }
    auto* self = reinterpret_cast<WinBar*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages sent while CreateWindowExW is still running arrive before window_ is assigned and
    // get the default treatment, since Handle relies on that member.
    if (!self || !self->window_) return DefWindowProcW(window, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
}

LRESULT WinBar::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        Close();
        return 0;
    case WM_QUERYENDSESSION:
        // Settings and history are saved now: the end of the session may not wait for more.
        return events_ ? (events_->QueryEndSession() ? TRUE : FALSE) : TRUE;
    case WM_ENDSESSION:
        if (events_) events_->EndSession(wParam != 0);
        if (wParam != 0 && onSessionEnd) {
            // The copy keeps the function alive while it runs, even if it replaces or clears
            // onSessionEnd.
            const auto finish = onSessionEnd;
            finish();
        }
        return 0;
    case WM_INITMENUPOPUP:
        if (events_ && popMenu_ && reinterpret_cast<HMENU>(wParam) == popMenu_->handle()) events_->popMenuPopup();
        return 0;
    case WM_COMMAND:
        // A menu item: no control and no notification code.
        if (lParam == 0 && HIWORD(wParam) == 0 && events_ && popMenu_) {
            const auto item = static_cast<PopupMenu::Item>(LOWORD(wParam));
            // The command carries a bare number, so only items the menu really has are passed on.
            if (popMenu_->Contains(item)) events_->MenuItemClick(item);
        }
        // The box's text changed, by typing or by SetText alike.
        if (HIWORD(wParam) == EN_CHANGE && events_ && edtSearch_ && reinterpret_cast<HWND>(lParam) == edtSearch_->window())
            events_->edtSearchChange();
        return 0;
    case WM_ACTIVATE:
        // The box has the focus whenever the bar is active.
        if (LOWORD(wParam) != WA_INACTIVE && edtSearch_) edtSearch_->SetFocus();
        return 0;
    case WM_SETFOCUS:
        if (edtSearch_) edtSearch_->SetFocus();
        return 0;
    case DpiScaledSizeMessage: {
        // The size the bar is laid out at for the new DPI, so that the rectangle the system then
        // suggests is the bar's own.
        auto* size = reinterpret_cast<SIZE*>(lParam);
        *size = OuterSize(static_cast<UINT>(wParam));
        return TRUE;
    }
    case WM_DPICHANGED: {
        // The contents are laid out for the new DPI before the window takes its new size below.
        Layout(LOWORD(wParam));
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        const ScreenRect rect = ToScreenRect(*suggested);
        // The suggested corner is off centre after the bar was moved to this monitor: it is centred
        // again there, in the same step. While the user drags it, it stays where they take it.
        ScreenPoint place{rect.left, rect.top};
        if (!userMoving_) {
            const std::vector<Monitor> monitors = DesktopMonitors();
            if (const auto index = MonitorShowingMost(monitors, rect))
                place = CentredOn(monitors[*index], rect.width, rect.height);
        }
        SetWindowPos(window_, nullptr, place.x, place.y, rect.width, rect.height, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_ENTERSIZEMOVE:
        userMoving_ = true;
        break;
    case WM_EXITSIZEMOVE:
        userMoving_ = false;
        break;
    default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

} // namespace quillet
