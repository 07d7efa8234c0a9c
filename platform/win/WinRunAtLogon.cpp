#include "platform/win/WinRunAtLogon.h"

#include "core/AppError.h"
#include "platform/win/RegistryKey.h"
#include "platform/win/Utf16.h"

namespace quillet {

std::string RunAtLogonCommand(const std::string& executablePath) {
    return '"' + executablePath + '"';
}

void SetRunAtLogonIn(HKEY root, const std::string& key, bool flag, const std::string& executablePath) {
    RegistryKey run;
    const std::wstring valueName = Utf16FromUtf8(RunAtLogonValueName);
    const LONG opened = RegCreateKeyExW(root, Utf16FromUtf8(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                        KEY_SET_VALUE, nullptr, run.receive(), nullptr);
    if (!flag) {
        if (opened == ERROR_SUCCESS) RegDeleteValueW(run.get(), valueName.c_str());
        return;
    }
    const std::wstring command = Utf16FromUtf8(RunAtLogonCommand(executablePath));
    const LONG written = opened != ERROR_SUCCESS
        ? opened
        : RegSetValueExW(run.get(), valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                         static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    if (written != ERROR_SUCCESS) throw AppError(std::string("Failed to set data for '") + RunAtLogonValueName + "'");
}

void SetRunAtLogon(bool flag, const std::string& executablePath) {
    SetRunAtLogonIn(HKEY_CURRENT_USER, RunAtLogonKey, flag, executablePath);
}

} // namespace quillet
