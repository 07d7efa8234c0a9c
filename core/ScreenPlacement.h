#pragma once
// Where the bar and its dialogs go on a desktop of several monitors. Plain rectangles in the
// desktop's coordinates; each face asks its system for the monitors, the window that had the
// keyboard and the pointer, and moves its windows to what these routines answer.
#include <cstddef>
#include <optional>
#include <vector>

namespace quillet {

struct ScreenPoint {
    int x = 0;
    int y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

struct ScreenRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int right() const { return left + width; }   // one past the last column
    int bottom() const { return top + height; }  // one past the last row
    bool Contains(ScreenPoint p) const { return p.x >= left && p.x < right() && p.y >= top && p.y < bottom(); }
    bool operator==(const ScreenRect&) const = default;
};

struct Monitor {
    ScreenRect bounds;
    ScreenRect workArea;  // without the panels and task bars
};

// What the face knows at a summon, before the bar takes the keyboard.
struct WorkingPlace {
    // The window that had the keyboard, when it is known and is not the bar.
    std::optional<ScreenRect> activeWindow;
    // The monitor the desktop itself reports as active (a Wayland compositor's active output).
    std::optional<ScreenRect> activeOutput;
    std::optional<ScreenPoint> pointer;
};

// The monitor the user works on: the one showing most of the window that had the keyboard, else
// the desktop's active output, else the one under the pointer, else the first (the primary, as the
// faces list them). Empty only when there are no monitors.
std::optional<std::size_t> MonitorBeingWorkedOn(const std::vector<Monitor>& monitors, const WorkingPlace& place);

// The monitor showing most of `window`; none when it is on no monitor (one unplugged meanwhile).
std::optional<std::size_t> MonitorShowingMost(const std::vector<Monitor>& monitors, const ScreenRect& window);

// The top-left corner of a window centred on the monitor, kept inside its work area (a window
// larger than the work area starts at its top-left).
ScreenPoint CentredOn(const Monitor& monitor, int width, int height);

// Where the bar comes up at a summon: where it is when that is on the monitor being worked on (the
// user may have moved it there), else centred on that monitor.
ScreenPoint BarPlaceForSummon(const std::vector<Monitor>& monitors, const WorkingPlace& place, const ScreenRect& bar);

// A dialog at its design offset from the work area's top-left, moved in as far as it takes to show
// it whole; one taller or wider than the work area starts at its top or left.
ScreenPoint DialogPlace(const ScreenRect& workArea, ScreenPoint designOffset, int width, int height);

} // namespace quillet
