#pragma once
// Window classes of the face: the dialog face colour behind, the arrow cursor.
#include <windows.h>

namespace quillet {

// Registers `className` with `procedure` unless this process already has it. False on failure.
bool EnsureFaceWindowClass(const char* className, WNDPROC procedure);

} // namespace quillet
