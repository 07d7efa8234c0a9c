#pragma once
// Hands targets, files and documents to the Windows shell.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/Launcher.h"

namespace quillet {

// GetWindowsDirectory, without a trailing separator.
std::string WindowsDir();

// `"<windowsDir>\explorer.exe" /select,"<path>"`: the quotes keep a path with spaces or commas
// one argument. Empty for a path holding a double quote: no file on Windows has one, and it
// would end the quoted argument early.
std::string RevealCommandLine(const std::string& windowsDir, const std::string& path);

// ShellExecute "open" of `file` with the show command, owned by the desktop window; the result
// is not examined.
void ShellExecuteOpen(const std::string& file, int showCommand);

// The ShowWindow command for a mode: SW_SHOWNORMAL, SW_SHOW, SW_SHOWMAXIMIZED.
int ShowCommand(ShowMode mode);

// The executable an open command starts: its quoted first part, else the text up to ".exe" (a
// path with blanks left unquoted) or up to the first blank.
std::string CommandExecutable(const std::string& command);

// `"<executable>" <switch> "<address>"`, each argument quoted by the rules programs read their
// command line with (a quote inside written \", backslashes before a quote doubled).
std::string PrivateWindowCommandLine(const std::string& executable, std::string_view privateSwitch,
                                     const std::string& address);

// The user's default https browser: the program id its UserChoice names, and the executable of
// that id's open command (the user's classes first, environment variables expanded).
struct DefaultBrowser {
    std::string progId;
    std::string executable;
};
std::optional<DefaultBrowser> DefaultHttpsBrowser();

class WinLauncher final : public Launcher {
public:
    using ShellOpen = std::function<void(const std::string& file, int showCommand)>;
    using BrowserLookup = std::function<std::optional<DefaultBrowser>()>;

    // `windowsDir`: where explorer.exe is looked for; `shellOpen`: how files and addresses reach
    // the shell; `browser`: the default browser, asked at each private search.
    explicit WinLauncher(std::string windowsDir = WindowsDir(), ShellOpen shellOpen = ShellExecuteOpen,
                         BrowserLookup browser = DefaultHttpsBrowser);

    // A web address (AddressToOpen decides; anything else never reaches the shell), maximised.
    void OpenTarget(const std::string& target) override;
    // The default browser's executable started directly (CreateProcessW) with its family's
    // private switch and the address, maximised; as OpenTarget when its family is not known or
    // it cannot be started.
    void OpenPrivateTarget(const std::string& target) override;
    // Explorer with the file selected, started directly (no shell, no search path).
    void RevealFile(const std::string& path) override;
    // A local document with its default application, in the asked-for window state.
    void OpenDocument(const std::string& path, ShowMode mode) override;
    // A web address by the same rule as OpenTarget, shown normally.
    void OpenPage(const std::string& address) override;

private:
    std::string windowsDir_;
    ShellOpen shellOpen_;
    BrowserLookup browser_;
};

} // namespace quillet
