#pragma once
// The monitors, the foreground window and the pointer as Windows reports them, for the placement
// routines of core/ScreenPlacement.h.
#include <windows.h>

#include <vector>

#include "core/ScreenPlacement.h"

namespace quillet {

// Every monitor with its work area, the primary first.
std::vector<Monitor> DesktopMonitors();

// The foreground window (unless it is `self` or one of its own) and the pointer, asked before the
// bar takes the foreground.
WorkingPlace CurrentWorkingPlace(HWND self);

ScreenRect ToScreenRect(const RECT& rect);

} // namespace quillet
