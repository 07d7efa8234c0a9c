/*
 * Requests the foreground for a window, looks at who holds it afterwards, and starts or stops the
 * flashing to match. The decision is kept apart from the Windows calls, so it depends on the
 * holder alone.
 */
#include "ui/win32/Foreground.h"

namespace quillet {
namespace {

// The window itself is compared before the process ids, since it would otherwise count as another
// of ours.
ForegroundHolder HolderOf(HWND foreground, HWND window) {
    if (!foreground) return ForegroundHolder::Nobody;
    if (foreground == window) return ForegroundHolder::Bar;
    DWORD process = 0;
    GetWindowThreadProcessId(foreground, &process);
    return process == GetCurrentProcessId() ? ForegroundHolder::AnotherOfOurs : ForegroundHolder::AnotherProgram;
}

void Flash(HWND window, DWORD flags) {
    FLASHWINFO flash{sizeof flash, window, flags, 0, 0};
    FlashWindowEx(&flash);
}

} // namespace

AfterSummon DecideAfterSummon(ForegroundHolder holder) {
    switch (holder) {
    case ForegroundHolder::Bar:
        return AfterSummon::KeyboardInTheBar;
    case ForegroundHolder::AnotherOfOurs:
        return AfterSummon::LeftToOurWindow;
    // No holder at all is treated like another program: the keys are not ours either way.
    case ForegroundHolder::AnotherProgram:
    case ForegroundHolder::Nobody:
        break;
    }
    return AfterSummon::FlashForAClick;
}

AfterSummon TakeForeground(HWND window) {
    SetForegroundWindow(window);
    const AfterSummon next = DecideAfterSummon(HolderOf(GetForegroundWindow(), window));
    if (next == AfterSummon::FlashForAClick) {
        // The caption flashes until the user brings the bar to the front (it has no taskbar button).
        Flash(window, FLASHW_CAPTION | FLASHW_TIMERNOFG);
    } else {
        // Ends any flashing left from an earlier refused request.
        Flash(window, FLASHW_STOP);
    }
    return next;
}

} // namespace quillet
