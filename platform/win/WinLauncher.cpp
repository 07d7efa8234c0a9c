#include "platform/win/WinLauncher.h"

#include <windows.h>
#include <shellapi.h>

#include <optional>
#include <vector>

#include "core/OpenRule.h"
#include "platform/Desktop.h"
#include "platform/win/Utf16.h"

namespace quillet {

std::string WindowsDir() {
    std::vector<wchar_t> buffer(MAX_PATH);
    UINT length = GetWindowsDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
    if (length >= buffer.size()) {
        buffer.resize(length + 1);
        length = GetWindowsDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
    }
    std::string dir = Utf8FromUtf16(std::wstring_view(buffer.data(), length < buffer.size() ? length : 0));
    if (!dir.empty() && dir.back() == '\\') dir.pop_back(); // "C:\" when Windows lives in a root
    return dir;
}

std::string RevealCommandLine(const std::string& windowsDir, const std::string& path) {
    if (path.find('"') != std::string::npos) return {};
    return '"' + windowsDir + "\\explorer.exe\" /select,\"" + path + '"';
}

void ShellExecuteOpen(const std::string& file, int showCommand) {
    ShellExecuteW(GetDesktopWindow(), L"open", Utf16FromUtf8(file).c_str(), nullptr, nullptr, showCommand);
}

int ShowCommand(ShowMode mode) {
    switch (mode) {
    case ShowMode::Shown: return SW_SHOW;
    case ShowMode::Maximized: return SW_SHOWMAXIMIZED;
    case ShowMode::Normal: break;
    }
    return SW_SHOWNORMAL;
}

WinLauncher::WinLauncher(std::string windowsDir, ShellOpen shellOpen)
    : windowsDir_(std::move(windowsDir)), shellOpen_(std::move(shellOpen)) {}

void WinLauncher::OpenTarget(const std::string& target) {
    // The shell opens far more than web pages: a program, a share, any registered protocol.
    if (const std::optional<std::string> address = AddressToOpen(target)) shellOpen_(*address, SW_SHOWMAXIMIZED);
}

void WinLauncher::RevealFile(const std::string& path) {
    const std::string command = RevealCommandLine(windowsDir_, path);
    if (command.empty()) return;
    // CreateProcessW may write into the command line.
    std::wstring commandLine = Utf16FromUtf8(command);
    const std::wstring explorer = Utf16FromUtf8(windowsDir_ + "\\explorer.exe");

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(explorer.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

void WinLauncher::OpenDocument(const std::string& path, ShowMode mode) {
    shellOpen_(path, ShowCommand(mode));
}

void WinLauncher::OpenPage(const std::string& address) {
    if (const std::optional<std::string> page = AddressToOpen(address)) shellOpen_(*page, SW_SHOWNORMAL);
}

std::unique_ptr<Launcher> CreateLauncher() {
    return std::make_unique<WinLauncher>();
}

} // namespace quillet
