/*
 * Chooses a monitor by overlap area and computes window corners from it. A summon first finds the
 * monitor being worked on, then either leaves the bar where it is or centres it there. Both
 * centring and dialog placement end in the same clamp to the work area.
 */
#include "core/ScreenPlacement.h"

#include <algorithm>

namespace quillet {
namespace {

long long OverlapArea(const ScreenRect& a, const ScreenRect& b)
{
    // Clamped at 0 because rectangles apart on both axes would otherwise give two negative sides
    // and a positive area.
    const long long w = std::max(0, std::min(a.right(), b.right()) - std::max(a.left, b.left));
    const long long h = std::max(0, std::min(a.bottom(), b.bottom()) - std::max(a.top, b.top));
    return w * h;
}

int KeptInside(int start, int length, int areaStart, int areaLength)
{
    // The start wins over the end: the title bar and the top-left controls stay reachable.
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

} // namespace

std::optional<std::size_t> MonitorShowingMost(const std::vector<Monitor>& monitors, const ScreenRect& window)
{
    std::optional<std::size_t> best;
    long long bestArea = 0;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const long long area = OverlapArea(monitors[i].bounds, window);
        // Strictly greater, so a tie keeps the earlier monitor and zero overlap selects none.
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    return best;
}

std::optional<std::size_t> MonitorBeingWorkedOn(const std::vector<Monitor>& monitors, const WorkingPlace& place)
{
    if (monitors.empty())
        return std::nullopt;
    if (place.activeWindow)
        if (const auto index = MonitorShowingMost(monitors, *place.activeWindow))
            return index;
    if (place.activeOutput)
        if (const auto index = MonitorShowingMost(monitors, *place.activeOutput))
            return index;
    if (place.pointer)
        for (std::size_t i = 0; i < monitors.size(); ++i)
            if (monitors[i].bounds.Contains(*place.pointer))
                return i;
    // Index 0 is valid here because an empty list returned at the top.
    return 0;
}

ScreenPoint CentredOn(const Monitor& monitor, int width, int height)
{
    const ScreenRect& area = monitor.workArea;
    // Centred on the full bounds, then clamped to the work area: width 400 on a monitor 1920 wide
    // at left 0 gives 760.
    return {KeptInside(monitor.bounds.left + (monitor.bounds.width - width) / 2, width, area.left, area.width),
            KeptInside(monitor.bounds.top + (monitor.bounds.height - height) / 2, height, area.top, area.height)};
}

ScreenPoint BarPlaceForSummon(const std::vector<Monitor>& monitors, const WorkingPlace& place, const ScreenRect& bar)
{
    const std::optional<std::size_t> target = MonitorBeingWorkedOn(monitors, place);
    if (!target)
        return {bar.left, bar.top};
    // A bar on no monitor yields nullopt, which never equals the set target, so it gets centred.
    if (MonitorShowingMost(monitors, bar) == target)
        return {bar.left, bar.top};
    return CentredOn(monitors[*target], bar.width, bar.height);
}

ScreenPoint DialogPlace(const ScreenRect& workArea, ScreenPoint designOffset, int width, int height)
{
    // With a work area from 0 to 1000, offset 900 and width 300, the left edge becomes 700.
    return {KeptInside(workArea.left + designOffset.x, width, workArea.left, workArea.width),
            KeptInside(workArea.top + designOffset.y, height, workArea.top, workArea.height)};
}

} // namespace quillet
