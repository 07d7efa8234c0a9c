/*
 * Draws and runs a flat drop-down button as a window class of its own, with a tooltip window
 * beside it. The object's pointer is stored in the window's user data, and WindowProc uses it to
 * pass messages on to the object. Mouse messages set hot_ and a running menu sets dropped_; both
 * are read by Paint, so a change to either is followed by an invalidation. The picture is a bitmap
 * owned here and rebuilt whenever the index or the DPI changes.
 */
#include "ui/win32/WinEngineButton.h"

#include <commctrl.h>

#include "platform/win/Utf16.h"
#include "platform/win/WindowClass.h"
#include "ui/win32/Dpi.h"
#include "ui/win32/Pictures.h"
#include "ui/win32/WinPopupMenu.h"

namespace quillet {
namespace {

constexpr const wchar_t* EngineButtonClass = L"QuilletEngineButton";
// These sizes are unscaled; each use passes them through Scale with the button's current DPI.
constexpr int PictureSize = 16;
constexpr int PictureLeft = 4;
constexpr int ArrowWidth = 7;

// The tooltip finds a tool by the pair of hwnd and uId. Adding the tool and changing its text must
// therefore use the same owner and button, or the update finds nothing.
TTTOOLINFOW ToolInfo(HWND owner, HWND button, const wchar_t* text) {
    TTTOOLINFOW info{};
    // The older size: accepted by every version of the common controls.
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = owner;
    info.uId = reinterpret_cast<UINT_PTR>(button);
    info.lpszText = const_cast<wchar_t*>(text);
    return info;
}

} // namespace

// A failure leaves window_ or tooltip_ null. The button can work without its tooltip, which is why
// later uses of tooltip_ test it first.
WinEngineButton::WinEngineButton(HWND parent, RECT bounds, UINT dpi) : dpi_(dpi) {
    if (!EnsureWindowClass(EngineButtonClass, &WinEngineButton::WindowProc)) return;
    window_ = CreateWindowExW(0, EngineButtonClass, L"", WS_CHILD | WS_VISIBLE, bounds.left, bounds.top,
                              bounds.right - bounds.left, bounds.bottom - bounds.top, parent, nullptr,
                              ModuleInstance(), this);
    if (!window_) return;

    // Texts are shown as they are: "&" is no accelerator mark in a hint.
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr,
                               ModuleInstance(), nullptr);
    if (tooltip_) {
        TTTOOLINFOW info = ToolInfo(parent, window_, L"");
        SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
        // Long custom-engine hints wrap instead of running off the screen.
        SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, Scale(400, dpi_));
    }
}

// Destroying the parent also destroys its child windows, hence the IsWindow tests. The user data
// is cleared first so that messages sent during DestroyWindow go to DefWindowProcW instead of an
// object being torn down.
WinEngineButton::~WinEngineButton() {
    if (tooltip_ && IsWindow(tooltip_)) DestroyWindow(tooltip_);
    if (window_ && IsWindow(window_)) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    if (picture_) DeleteObject(picture_);
}

void WinEngineButton::SetImageIndex(int index) {
    imageIndex_ = index;
    UpdatePicture();
}

void WinEngineButton::UpdatePicture() {
    if (picture_) DeleteObject(picture_);
    picture_ = CreatePictureBitmap(EnginePictureName(imageIndex_), Scale(PictureSize, dpi_));
    if (window_) InvalidateRect(window_, nullptr, TRUE);
}

// The hint is stored even when there is no tooltip, so Hint() still returns it.
void WinEngineButton::SetHint(const std::string& hint) {
    hint_ = hint;
    if (!tooltip_) return;
    const std::wstring text = Utf16FromUtf8(hint_);
    TTTOOLINFOW info = ToolInfo(GetParent(window_), window_, text.c_str());
    SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

// dpi_ is set before UpdatePicture, which scales the new bitmap by it.
void WinEngineButton::SetBounds(RECT bounds, UINT dpi) {
    dpi_ = dpi;
    MoveWindow(window_, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, TRUE);
    if (tooltip_) SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, Scale(400, dpi_));
    UpdatePicture();
}

void WinEngineButton::DropDownMenu() {
    if (!menu_ || !window_) return;
    RECT bounds{};
    GetWindowRect(window_, &bounds);
    if (tooltip_) SendMessageW(tooltip_, TTM_POP, 0, 0);
    dropped_ = true;
    InvalidateRect(window_, nullptr, TRUE);
    // Paints the pressed look now; otherwise the paint would wait until the menu's own message
    // loop got to it.
    UpdateWindow(window_);
    menu_->TrackAt(POINT{bounds.left, bounds.bottom}, GetParent(window_));
    dropped_ = false;
    if (IsWindow(window_)) InvalidateRect(window_, nullptr, TRUE);
}

void WinEngineButton::Paint(HDC dc) const {
    RECT client{};
    GetClientRect(window_, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    // The pressed edge wins over the hover edge, as the mouse is often still over the button while
    // the menu is open.
    if (dropped_) DrawEdge(dc, &client, BDR_SUNKENOUTER, BF_RECT);
    else if (hot_) DrawEdge(dc, &client, BDR_RAISEDINNER, BF_RECT);

    // While pressed, picture and arrow move one pixel right and down. In a client area 22 high, a
    // 16-pixel picture has its top at 3, or at 4 when pressed.
    const int shift = dropped_ ? 1 : 0;
    const int size = Scale(PictureSize, dpi_);
    const int top = (client.bottom - size) / 2 + shift;
    DrawPictureBitmap(dc, picture_, Scale(PictureLeft, dpi_) + shift, top);

    // The drop-down arrow: a small triangle pointing down, right of the picture.
    const int arrow = Scale(ArrowWidth, dpi_) | 1;
    const int arrowLeft = client.right - Scale(4, dpi_) - arrow + shift;
    // The width was made odd so that the tip has a middle column. A width of 7 gives a tip 3 to
    // the right and 3 + 1 = 4 down, so the height used for centring is 4.
    const int arrowTop = (client.bottom - (arrow / 2 + 1)) / 2 + shift;
    HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(COLOR_BTNTEXT));
    // Without a pen the polygon is filled but not outlined, which would make the small arrow
    // larger.
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    const POINT points[3] = {{arrowLeft, arrowTop}, {arrowLeft + arrow, arrowTop}, {arrowLeft + arrow / 2, arrowTop + arrow / 2 + 1}};
    Polygon(dc, points, 3);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
}

LRESULT CALLBACK WinEngineButton::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        // The constructor passed `this` as the creation parameter. Storing it here lets the
        // messages that follow find the object.
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return DefWindowProcW(window, message, wParam, lParam);
    }
    auto* self = reinterpret_cast<WinEngineButton*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // The pointer is null before WM_NCCREATE has stored it and after the destructor has cleared
    // it.
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(window, &paint);
        self->Paint(dc);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        // Claims the background as erased, since Paint fills the whole client area itself. Erasing
        // it here too would cause flicker.
        return 1;
    case WM_MOUSEMOVE:
        // A TME_LEAVE request ends once WM_MOUSELEAVE has been sent, so each new entry of the
        // mouse asks again. The hot_ test keeps further moves from repeating the request and the
        // repaint.
        if (!self->hot_) {
            self->hot_ = true;
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
            TrackMouseEvent(&track);
            InvalidateRect(window, nullptr, TRUE);
        }
        return 0;
    case WM_MOUSELEAVE:
        self->hot_ = false;
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN:
    // A quick second press can arrive as a double click instead of a button-down, and counts as an
    // ordinary press.
    case WM_LBUTTONDBLCLK:
        // A drop-down button acts on the press: the click first, then the menu.
        if (self->onClick) self->onClick();
        if (IsWindow(window)) self->DropDownMenu();
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace quillet
