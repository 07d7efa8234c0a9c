#pragma once

namespace quillet {

// Whether Shift is down, as the calling thread's input has seen it so far (GetKeyState).
bool ShiftKeyDown();

} // namespace quillet
