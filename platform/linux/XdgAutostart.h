#pragma once
// Run at logon on Linux: an XDG autostart entry in the user's autostart folder.
#include <filesystem>
#include <string>

namespace quillet {

// $XDG_CONFIG_HOME/autostart, or ~/.config/autostart.
std::filesystem::path AutostartFolder();

// The entry's file: <autostart folder>/QuilletBar.desktop.
std::filesystem::path AutostartFile();

// `program` as the one word of an Exec line: quoted, with the quoting and the string escapes of
// the Desktop Entry format, so that a launcher runs exactly this path.
std::string DesktopExecValue(const std::string& program);

// The whole entry for `program`.
std::string AutostartEntry(const std::string& program);

} // namespace quillet
