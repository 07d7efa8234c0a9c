/*
 * Turns what Windows reports about the monitors, the foreground window and the pointer into the
 * rectangles and points of the placement routines. A query that fails leaves its own part out
 * instead of failing the whole call.
 */
#include "ui/win32/MonitorPlacement.h"

namespace quillet {
namespace {

BOOL CALLBACK AddMonitor(HMONITOR handle, HDC, LPRECT, LPARAM context) {
    auto& monitors = *reinterpret_cast<std::vector<Monitor>*>(context);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(handle, &info)) return TRUE;
    const Monitor monitor{ToScreenRect(info.rcMonitor), ToScreenRect(info.rcWork)};
    // Putting the primary at the front makes it first in the list whatever order the system
    // enumerates in.
    if (info.dwFlags & MONITORINFOF_PRIMARY)
        monitors.insert(monitors.begin(), monitor);
    else
        monitors.push_back(monitor);
    return TRUE;
}

} // namespace

ScreenRect ToScreenRect(const RECT& rect) {
    // A RECT's right and bottom are exclusive, so 100 to 300 gives a width of 200.
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

std::vector<Monitor> DesktopMonitors() {
    std::vector<Monitor> monitors;
    EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

WorkingPlace CurrentWorkingPlace(HWND self) {
    WorkingPlace place;
    const HWND foreground = GetForegroundWindow();
    // The bar's own windows (its menu, a dialog) say nothing of where the user works; a minimised
    // window sits off every monitor.
    if (foreground && GetAncestor(foreground, GA_ROOTOWNER) != self && IsWindowVisible(foreground) &&
        !IsIconic(foreground)) {
        RECT bounds{};
        if (GetWindowRect(foreground, &bounds)) place.activeWindow = ToScreenRect(bounds);
    }
    POINT pointer{};
    if (GetCursorPos(&pointer)) place.pointer = ScreenPoint{pointer.x, pointer.y};
    return place;
}

} // namespace quillet
