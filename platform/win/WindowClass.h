#pragma once
// The program's window classes, registered once per process.
#include <windows.h>

namespace quillet {

// Registers `className` with `procedure` unless this process already has it. False on failure.
bool EnsureWindowClass(const wchar_t* className, WNDPROC procedure);

// The module our windows belong to (the executable the library is linked into).
HINSTANCE ModuleInstance();

} // namespace quillet
