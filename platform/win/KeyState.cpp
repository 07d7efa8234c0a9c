/*
 * Reads Shift from the thread's key state, ignoring the toggle bit.
 */
#include "platform/win/KeyState.h"

#include <windows.h>

namespace quillet {

bool ShiftKeyDown() {
    return (GetKeyState(VK_SHIFT) & 0x80) != 0;
}

} // namespace quillet
