/*
 * Opens addresses, files and folders through the shell or by starting a program directly. Web
 * targets pass AddressToOpen first and are dropped when it yields nothing. A private search looks
 * up the default browser in the registry, takes the executable out of its open command, and starts
 * it with the switch of its browser family; when a step of that fails, the address goes through
 * OpenTarget instead. RevealFile starts Explorer itself, while the other methods end in the
 * injected `shellOpen_`.
 */
#include "platform/win/WinLauncher.h"

#include <windows.h>
#include <shellapi.h>

#include <optional>
#include <vector>

#include "core/BrowserFamily.h"
#include "core/OpenRule.h"
#include "platform/Desktop.h"
#include "platform/win/ComOnDemand.h"
#include "platform/win/SystemDll.h"
#include "platform/win/Utf16.h"

namespace quillet {

std::string WindowsDir() {
    std::vector<wchar_t> buffer(MAX_PATH);
    UINT length = GetWindowsDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
    // When the buffer is too small the call returns the size it needs, otherwise the length
    // without the NUL, so a length below the buffer size means success. Failure returns 0 and ends
    // as an empty string.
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
    // The shell may hand the file to an extension made through COM.
    ComOnThisThread();
    const auto shellExecute = SystemFunction<decltype(&ShellExecuteW)>(L"shell32.dll", "ShellExecuteW");
    if (shellExecute) shellExecute(GetDesktopWindow(), L"open", Utf16FromUtf8(file).c_str(), nullptr, nullptr, showCommand);
}

// Normal leaves the switch for the last return, which also answers for a value outside the
// enumeration.
int ShowCommand(ShowMode mode) {
    switch (mode) {
    case ShowMode::Shown: return SW_SHOW;
    case ShowMode::Maximized: return SW_SHOWMAXIMIZED;
    case ShowMode::Normal: break;
    }
    return SW_SHOWNORMAL;
}

namespace {

constexpr wchar_t UserChoiceKey[] =
    L"Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\https\\UserChoice";

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// One argument as CommandLineToArgvW reads it back.
std::string QuotedArgument(std::string_view argument) {
    std::string out = "\"";
    // Backslashes are held back until the next character shows what they mean: before a quote they
    // must be doubled, elsewhere they stand as they are.
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // Doubles the run and adds one backslash for the quote itself: a\"b has a run of 1, so
            // 3 backslashes are written before the quote.
            out.append(backslashes * 2 + 1, '\\');
            out += '"';
        } else {
            out.append(backslashes, '\\');
            out += c;
        }
        backslashes = 0;
    }
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}

// A string value (expandable ones expanded); nothing when absent or of another type.
std::optional<std::wstring> StringValue(HKEY root, const std::wstring& key, const wchar_t* name) {
    // RegGetValue refuses to expand by itself when both string types are asked for.
    const DWORD flags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
    DWORD type = 0;
    DWORD size = 0;
    if (RegGetValueW(root, key.c_str(), name, flags, &type, nullptr, &size) != ERROR_SUCCESS || size == 0)
        return std::nullopt;
    // One zeroed character more than the data needs, so the text read from the buffer below ends
    // inside it. `size` is then set to the whole buffer in bytes, since the first call left the
    // data's size there. A value that outgrows the buffer between the calls counts as absent.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1);
    size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    if (RegGetValueW(root, key.c_str(), name, flags, &type, buffer.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    std::wstring value(buffer.data());
    if (type != REG_EXPAND_SZ) return value;
    // The count includes the terminating NUL, so a buffer of exactly this length holds the
    // expanded text.
    const DWORD needed = ExpandEnvironmentStringsW(value.c_str(), nullptr, 0);
    if (needed == 0) return std::nullopt;
    std::vector<wchar_t> expanded(needed);
    if (ExpandEnvironmentStringsW(value.c_str(), expanded.data(), needed) == 0) return std::nullopt;
    return std::wstring(expanded.data());
}

} // namespace

std::string CommandExecutable(const std::string& command) {
    std::size_t start = command.find_first_not_of(" \t");
    if (start == std::string::npos) return {};
    if (command[start] == '"') {
        const std::size_t end = command.find('"', start + 1);
        // An opening quote without its partner gives no executable, rather than a guess at where
        // the path ends.
        if (end == std::string::npos) return {};
        return command.substr(start + 1, end - start - 1);
    }
    std::string lower;
    // Only ASCII letters change, so every position in `lower` is the same position in `command`,
    // even with UTF-8 in the path.
    for (const char c : command) lower += LowerAscii(c);
    // An ".exe" counts only at the end or before a blank. In C:\a.exefiles\b.exe -x the first is
    // followed by "f" and passed over, and the second ends the result: C:\a.exefiles\b.exe.
    for (std::size_t at = lower.find(".exe", start); at != std::string::npos; at = lower.find(".exe", at + 1)) {
        const std::size_t end = at + 4;
        if (end == command.size() || command[end] == ' ' || command[end] == '\t') return command.substr(start, end - start);
    }
    const std::size_t blank = command.find_first_of(" \t", start);
    return command.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
}

std::string PrivateWindowCommandLine(const std::string& executable, std::string_view privateSwitch,
                                     const std::string& address) {
    return QuotedArgument(executable) + " " + std::string(privateSwitch) + " " + QuotedArgument(address);
}

std::optional<DefaultBrowser> DefaultHttpsBrowser() {
    const std::optional<std::wstring> progId = StringValue(HKEY_CURRENT_USER, UserChoiceKey, L"ProgId");
    // The program id becomes part of a key path below; a backslash in it would lead to some other
    // key, so such an id is refused.
    if (!progId || progId->empty() || progId->find(L'\\') != std::wstring::npos) return std::nullopt;
    const std::wstring command = *progId + L"\\shell\\open\\command";
    // The null name reads the key's default value, where the open command is kept. The user's own
    // class comes first, and HKEY_CLASSES_ROOT is asked only when that gives nothing.
    std::optional<std::wstring> open = StringValue(HKEY_CURRENT_USER, L"Software\\Classes\\" + command, nullptr);
    if (!open) open = StringValue(HKEY_CLASSES_ROOT, command, nullptr);
    if (!open) return std::nullopt;
    std::string executable = CommandExecutable(Utf8FromUtf16(*open));
    if (executable.empty()) return std::nullopt;
    return DefaultBrowser{Utf8FromUtf16(*progId), std::move(executable)};
}

WinLauncher::WinLauncher(std::string windowsDir, ShellOpen shellOpen, BrowserLookup browser)
    : windowsDir_(std::move(windowsDir)), shellOpen_(std::move(shellOpen)), browser_(std::move(browser)) {}

void WinLauncher::OpenPrivateTarget(const std::string& target) {
    const std::optional<std::string> address = AddressToOpen(target);
    if (!address) return;
    // An empty `browser_` function is allowed and counts as no known browser.
    if (const std::optional<DefaultBrowser> browser = browser_ ? browser_() : std::nullopt) {
        const std::string_view privateSwitch = PrivateWindowSwitch(BrowserFamilyOf(browser->executable, browser->progId));
        // An empty switch means there is no private window to ask for, so control falls through to
        // OpenTarget at the end.
        if (!privateSwitch.empty()) {
            // CreateProcessW may write into the command line.
            std::wstring commandLine = Utf16FromUtf8(PrivateWindowCommandLine(browser->executable, privateSwitch, *address));
            const std::wstring program = Utf16FromUtf8(browser->executable);
            STARTUPINFOW startup{};
            startup.cb = sizeof startup;
            // Without this flag Windows ignores wShowWindow.
            startup.dwFlags = STARTF_USESHOWWINDOW;
            startup.wShowWindow = SW_SHOWMAXIMIZED;
            PROCESS_INFORMATION process{};
            if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process)) {
                // The handles are ours to close even though nobody waits for the browser; closing
                // them does not end it.
                CloseHandle(process.hThread);
                CloseHandle(process.hProcess);
                return;
            }
        }
    }
    OpenTarget(*address);
}

void WinLauncher::OpenTarget(const std::string& target) {
    // The shell opens far more than web pages: a program, a share, any registered protocol.
    if (const std::optional<std::string> address = AddressToOpen(target)) shellOpen_(*address, SW_SHOWMAXIMIZED);
}

void WinLauncher::RevealFile(const std::string& path) {
    const std::string command = RevealCommandLine(windowsDir_, path);
    // A path that RevealCommandLine refuses opens nothing.
    if (command.empty()) return;
    // CreateProcessW may write into the command line.
    std::wstring commandLine = Utf16FromUtf8(command);
    // Given as the application name, so the program started does not depend on how the command
    // line is split.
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
    // The path does not pass AddressToOpen as web addresses do: the caller answers for what is
    // opened here.
    shellOpen_(path, ShowCommand(mode));
}

void WinLauncher::OpenPage(const std::string& address) {
    if (const std::optional<std::string> page = AddressToOpen(address)) shellOpen_(*page, SW_SHOWNORMAL);
}

std::unique_ptr<Launcher> CreateLauncher() {
    return std::make_unique<WinLauncher>();
}

} // namespace quillet
