#pragma once
// Hands targets, files and documents to the Windows shell.
#include <functional>
#include <string>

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

class WinLauncher final : public Launcher {
public:
    using ShellOpen = std::function<void(const std::string& file, int showCommand)>;

    // `windowsDir`: where explorer.exe is looked for; `shellOpen`: how files and addresses reach
    // the shell.
    explicit WinLauncher(std::string windowsDir = WindowsDir(), ShellOpen shellOpen = ShellExecuteOpen);

    // A web address (AddressToOpen decides; anything else never reaches the shell), maximised.
    void OpenTarget(const std::string& target) override;
    // Explorer with the file selected, started directly (no shell, no search path).
    void RevealFile(const std::string& path) override;
    // A local document with its default application, in the asked-for window state.
    void OpenDocument(const std::string& path, ShowMode mode) override;
    // A web address by the same rule as OpenTarget, shown normally.
    void OpenPage(const std::string& address) override;

private:
    std::string windowsDir_;
    ShellOpen shellOpen_;
};

} // namespace quillet
