// A DLL planted beside quillet.exe under the name of a system DLL the bar uses, as a download left
// in the same folder would be: loading it leaves a mark beside it. It exports what the bar asks
// of the real one, so a program that imported it would start and run it.
#include <windows.h>

#include <string>

namespace {

void LeaveMark(HINSTANCE self) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
    if (length == 0 || length == MAX_PATH) return;
    std::wstring mark(path, length);
    mark.resize(mark.find_last_of(L'\\') + 1);
    mark += L"planted-dll-ran";
    const HANDLE file = CreateFileW(mark.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

} // namespace

extern "C" {

__declspec(dllexport) HRESULT WINAPI CreateStdAccessibleObject(HWND, LONG, REFIID, void** out) {
    if (out) *out = nullptr;
    return E_FAIL;
}

__declspec(dllexport) LRESULT WINAPI LresultFromObject(REFIID, WPARAM, LPUNKNOWN) {
    return 0;
}

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) LeaveMark(self);
    return TRUE;
}

} // extern "C"
