/*
 * Manages two registry values of the same name: the command that starts the program at logon, and
 * a separate binary one that can switch that entry off. The functions ending in `In` do the work
 * under a given root and key; the others call them for HKEY_CURRENT_USER and the fixed keys.
 * Setting the command does not touch the switch, so an entry that was switched off stays off until
 * SwitchRunAtLogonOn is called as well.
 */
#include "platform/win/WinRunAtLogon.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/AppError.h"
#include "platform/win/RegistryKey.h"
#include "platform/win/Utf16.h"

namespace quillet {
namespace {

// What Task Manager writes when it enables an entry: "on", and no time.
constexpr std::array<BYTE, 12> SwitchedOn{0x02};

AppError SetDataFailed() {
    return AppError(std::string("Failed to set data for '") + RunAtLogonValueName + "'");
}

} // namespace

// The quotes keep a path with blanks one argument when Windows runs the command.
std::string RunAtLogonCommand(const std::string& executablePath) {
    return '"' + executablePath + '"';
}

void SetRunAtLogonIn(HKEY root, const std::string& key, bool flag, const std::string& executablePath) {
    RegistryKey run;
    const std::wstring valueName = Utf16FromUtf8(RunAtLogonValueName);
    const LONG opened = RegCreateKeyExW(root, Utf16FromUtf8(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                        KEY_SET_VALUE, nullptr, run.receive(), nullptr);
    // Removal is best effort: a key that cannot be opened or a value that is already gone is no
    // error. Only writing throws.
    if (!flag) {
        if (opened == ERROR_SUCCESS) RegDeleteValueW(run.get(), valueName.c_str());
        return;
    }
    const std::wstring command = Utf16FromUtf8(RunAtLogonCommand(executablePath));
    // A failed open is carried on as the result, so both failures end in the same exception. The
    // size is in bytes and includes the NUL: 10 characters make 22 bytes.
    const LONG written = opened != ERROR_SUCCESS
        ? opened
        : RegSetValueExW(run.get(), valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                         static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    if (written != ERROR_SUCCESS) throw SetDataFailed();
}

bool StartupApprovedSaysOff(std::span<const BYTE> data) {
    // An odd first byte means off: 0x03 is off, while the 0x02 of `SwitchedOn` is on. Empty data
    // counts as not switched off.
    return !data.empty() && (data.front() & 1) != 0;
}

bool RunAtLogonSwitchedOffIn(HKEY root, const std::string& key) {
    RegistryKey approved;
    // No key, no value or a value of another type all mean that nothing has switched the entry
    // off, so the answer is false.
    if (RegOpenKeyExW(root, Utf16FromUtf8(key).c_str(), 0, KEY_QUERY_VALUE, approved.receive()) != ERROR_SUCCESS)
        return false;
    const std::wstring name = Utf16FromUtf8(RunAtLogonValueName);
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(approved.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_BINARY)
        return false;
    std::vector<BYTE> data(size);
    if (RegQueryValueExW(approved.get(), name.c_str(), nullptr, &type, data.data(), &size) != ERROR_SUCCESS ||
        type != REG_BINARY)
        return false;
    // The value can change between the two calls; the smaller size keeps just the bytes read and
    // never lengthens the buffer with zeros.
    data.resize(std::min<std::size_t>(size, data.size()));
    return StartupApprovedSaysOff(data);
}

bool RunAtLogonSwitchedOff() {
    return RunAtLogonSwitchedOffIn(HKEY_CURRENT_USER, StartupApprovedKey);
}

void SwitchRunAtLogonOnIn(HKEY root, const std::string& key) {
    RegistryKey approved;
    // Creates the key when it does not exist yet, and overwrites whatever the value held before. A
    // failure of either step throws.
    LONG written = RegCreateKeyExW(root, Utf16FromUtf8(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                   KEY_SET_VALUE, nullptr, approved.receive(), nullptr);
    if (written == ERROR_SUCCESS) {
        written = RegSetValueExW(approved.get(), Utf16FromUtf8(RunAtLogonValueName).c_str(), 0, REG_BINARY,
                                 SwitchedOn.data(), static_cast<DWORD>(SwitchedOn.size()));
    }
    if (written != ERROR_SUCCESS) throw SetDataFailed();
}

void SwitchRunAtLogonOn() {
    SwitchRunAtLogonOnIn(HKEY_CURRENT_USER, StartupApprovedKey);
}

void SetRunAtLogon(bool flag, const std::string& executablePath) {
    SetRunAtLogonIn(HKEY_CURRENT_USER, RunAtLogonKey, flag, executablePath);
}

} // namespace quillet
