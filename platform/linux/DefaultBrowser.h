#pragma once
// The desktop's default web browser (its desktop entry, as xdg-settings names it) and how to start
// it with a private window: the entry's command, started directly, never through a shell.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// A desktop entry's Exec value split into arguments by the desktop-entry rules (quotes, escapes),
// with the field codes (%u, %U, %f, ...) and the Flatpak file-forwarding marks dropped. Nothing
// when the value is malformed (an unclosed quote) or empty.
std::optional<std::vector<std::string>> SplitExec(std::string_view exec);

// The Exec value of a desktop entry file's [Desktop Entry] group, its string escapes undone.
std::optional<std::string> DesktopEntryExec(const std::filesystem::path& file);

// The applications folders, most important first: $XDG_DATA_HOME (else ~/.local/share), then
// each of $XDG_DATA_DIRS (else /usr/local/share and /usr/share), each with "applications".
std::vector<std::filesystem::path> ApplicationFolders();

// The file of a desktop file id ("firefox.desktop"; "vendor-app.desktop" may also lie in
// "vendor/app.desktop"), the first found. Nothing for an id with a "/" or one that is not found.
std::optional<std::filesystem::path> FindDesktopEntry(std::string_view id,
                                                      const std::vector<std::filesystem::path>& folders);

// The program and the arguments before the address that open a private window of the browser of
// desktop entry `id`: its command, then its family's switch. Nothing when the entry is not found,
// has no command, or its family is not known.
struct PrivateWindowCommand {
    std::string program;
    std::vector<std::string> arguments;
};
std::optional<PrivateWindowCommand> PrivateWindowCommandFor(std::string_view id,
                                                            const std::vector<std::filesystem::path>& folders);

// `xdg-settings get default-web-browser`, waited for a few seconds; empty when it fails.
std::string DefaultBrowserEntry();

// The above for the desktop's default browser.
std::optional<PrivateWindowCommand> DefaultPrivateWindowCommand();

} // namespace quillet
