// The Windows floor for the bar: a tool window of the bar's size and kind holding one edit control
// with a line of text in the bar's face, nothing else. Shown at once, centred, active.
#include <windows.h>

namespace {

// The bar's client area and its box, at 96 DPI.
constexpr int ClientWidth = 322;
constexpr int ClientHeight = 28;
// A RECT holds edges, not sizes, hence the sums: right is 319 and bottom 24, which leaves 3 pixels
// of the client area free at the right and 4 below.
constexpr RECT Box{42, 3, 42 + 277, 3 + 21};

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Posts WM_QUIT, without which the message loop in WinMain would go on waiting after the
    // window is gone.
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    // A class takes a system colour in place of a brush as its index plus one, so that index 0
    // differs from no brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"QuilletBenchBareWindow";
    if (!RegisterClassW(&windowClass)) return 1;

    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    const DWORD exStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    // Grows from the client size to the outer one; left and top go negative, so the size is taken
    // as differences. The styles must match those given to CreateWindowExW, or the client area
    // comes out another size.
    RECT outer{0, 0, ClientWidth, ClientHeight};
    AdjustWindowRectEx(&outer, style, FALSE, exStyle);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    HWND window = CreateWindowExW(exStyle, windowClass.lpszClassName, L"Bare Win32 window", style,
                                  (GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2,
                                  width, height, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    HWND box = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"a line of text", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL,
                               Box.left, Box.top, Box.right - Box.left, Box.bottom - Box.top, window, nullptr,
                               instance, nullptr);
    // The negative height asks for characters 11 pixels high, not a cell of 11.
    HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Microsoft Sans Serif");
    SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetFocus(box);

    MSG message;
    // Stops at 0 for WM_QUIT and also at -1 for an error, which a plain truth test would take for
    // a message.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // The edit control does not own the font set on it, so it is deleted here, after the loop.
    DeleteObject(font);
    return 0;
}
