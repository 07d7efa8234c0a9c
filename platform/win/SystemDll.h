#pragma once
// Functions of Windows' own DLLs that only some uses of the bar need (the shell, COM, a screen
// reader's questions): loaded from the system folder on first use instead of imported, so a
// start loads no more than showing the bar takes.
#include <windows.h>

namespace quillet {

// The function `name` of the system DLL `dll`, which stays loaded once it is; null when either
// cannot be had.
FARPROC SystemDllFunction(const wchar_t* dll, const char* name);

template <typename Function>
Function SystemFunction(const wchar_t* dll, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(SystemDllFunction(dll, name)));
}

} // namespace quillet
