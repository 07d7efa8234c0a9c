#pragma once
// Taking the keyboard when summoned. Windows may refuse the foreground (a menu open in another
// program, LockSetForegroundWindow, a start that had no right to hand it on): the bar then shows
// on top while the keys still go elsewhere, so it asks for a click instead.
#include <windows.h>

namespace quillet {

// Whose window has the foreground once the bar asked for it.
enum class ForegroundHolder { Bar, AnotherOfOurs, AnotherProgram, Nobody };

enum class AfterSummon {
    KeyboardInTheBar, // the bar has the foreground: its box takes the keys
    LeftToOurWindow,  // one of our own boxes or dialogs is in front: it keeps the keys
    FlashForAClick,   // Windows kept the foreground elsewhere: flash until clicked
};

// Decided by who holds the foreground after the request, never by what SetForegroundWindow
// answered: it says yes when Windows only flashed the window, and no when the bar already was
// in front.
AfterSummon DecideAfterSummon(ForegroundHolder holder);

// Asks for the foreground for `window` and acts on the decision. Flashing stops by itself once
// the window is brought to the front.
AfterSummon TakeForeground(HWND window);

} // namespace quillet
