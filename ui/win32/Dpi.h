#pragma once
// Every size of the design is given at 96 DPI; the face scales it to the window's DPI.
#include <windows.h>

#include <string_view>

namespace quillet {

inline constexpr UINT DesignDpi = 96;

// WM_GETDPISCALEDSIZE (Windows 10 1703 and later), which the headers keep from a build for
// Windows 7: asks a window its size at a new DPI before the rectangle of WM_DPICHANGED is made.
inline constexpr UINT DpiScaledSizeMessage = 0x02E4;

// The window's DPI (GetDpiForWindow where the system has it), else the screen's.
UINT WindowDpi(HWND window);

// `value` pixels at 96 DPI, at `dpi`.
int Scale(int value, UINT dpi);

// The outer size of a window whose client area is `clientWidth` x `clientHeight` at `dpi`.
SIZE WindowSizeForClient(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, UINT dpi);
// The same for a client area already in pixels at `dpi`.
SIZE WindowSizeForClientPixels(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, UINT dpi);

// The face a design's font is drawn with: the design's, unless that face cannot draw every script.
std::string_view DrawingFace(std::string_view designFace);

// A font of `points` at `dpi` in the DrawingFace of `designFace`; the caller deletes it.
HFONT CreateUiFont(std::string_view designFace, int points, UINT dpi, bool bold = false, bool underline = false);

} // namespace quillet
