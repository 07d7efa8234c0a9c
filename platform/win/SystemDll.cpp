#include "platform/win/SystemDll.h"

namespace quillet {

FARPROC SystemDllFunction(const wchar_t* dll, const char* name) {
    HMODULE module = GetModuleHandleW(dll);
    // Never from beside the program: whatever a download left there would run inside the bar.
    if (!module) module = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return module ? GetProcAddress(module, name) : nullptr;
}

} // namespace quillet
