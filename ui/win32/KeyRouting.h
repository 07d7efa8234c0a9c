#pragma once
// Key messages of the bar to its handlers, in the order the handlers expect: the window's own
// handlers first (key preview), then the search box's. A consumed key-down types nothing, a
// consumed character never reaches the box.
#include <windows.h>

#include "forms/Keys.h"

namespace quillet {

// The bar's key handlers (TfrmMain's, in the program).
class BarKeyHandlers {
public:
    virtual ~BarKeyHandlers() = default;
    virtual void FormKeyDown(int& key, ShiftState shift) = 0;
    virtual void FormKeyPress(int& key) = 0;
    virtual void FormKeyUp(int& key, ShiftState shift) = 0;
    virtual void edtSearchKeyPress(int& key, ShiftState shift) = 0;
    virtual void edtSearchKeyUp(int& key, ShiftState shift) = 0;
};

enum class KeyOutcome {
    NotAKey,  // not a key message: dispatch it as usual
    PassOn,   // translate and dispatch it (with the character as the handlers left it)
    Consumed, // drop it
    Close,    // drop it and close the bar (Alt+F4: the bar has no system menu to do it)
};

// `inBox`: the message is for the search box. For WM_CHAR, `wParam` is updated to the character
// the handlers leave.
KeyOutcome RouteBarKey(BarKeyHandlers& handlers, UINT message, WPARAM& wParam, ShiftState shift, bool inBox);

// Shift, Ctrl, Alt and the mouse buttons as the message being handled saw them (GetKeyState).
ShiftState CurrentShiftState();

} // namespace quillet
