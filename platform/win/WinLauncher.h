#pragma once
// Hands targets, files and documents to the Windows shell.
#include <string>

#include "core/Launcher.h"

namespace quillet {

// GetWindowsDirectory, without a trailing separator.
std::string WindowsDir();

// `"<windowsDir>\explorer.exe" /select,"<path>"`: the quotes keep a path with spaces or commas
// one argument. Empty for a path holding a double quote: no file on Windows has one, and it
// would end the quoted argument early.
std::string RevealCommandLine(const std::string& windowsDir, const std::string& path);

class WinLauncher final : public Launcher {
public:
    // `windowsDir`: where explorer.exe is looked for.
    explicit WinLauncher(std::string windowsDir = WindowsDir());

    // ShellExecute "open", maximised, owned by the desktop window.
    void OpenTarget(const std::string& target) override;
    // Explorer with the file selected, started directly (no shell, no search path).
    void RevealFile(const std::string& path) override;
    // ShellExecute "open", shown normally.
    void OpenDocument(const std::string& path, ShowMode mode) override;
    // ShellExecute "open", as OpenTarget.
    void OpenPage(const std::string& address) override;

private:
    std::string windowsDir_;
};

} // namespace quillet
