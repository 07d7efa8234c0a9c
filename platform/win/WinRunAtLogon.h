#pragma once
// The per-user run-at-logon entry on Windows.
#include <windows.h>

#include <string>

#include "platform/RunAtLogon.h"

namespace quillet {

inline constexpr const char* RunAtLogonKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// What the entry holds: the executable's full path in double quotes, so a path with spaces
// ("C:\Program Files\...") can never start a "C:\Program.exe" instead.
std::string RunAtLogonCommand(const std::string& executablePath);

// SetRunAtLogon against any key: `root`\`key` is created when missing. A failed write throws
// AppError "Failed to set data for 'QuilletBar'"; a failed removal is ignored.
void SetRunAtLogonIn(HKEY root, const std::string& key, bool flag, const std::string& executablePath);

} // namespace quillet
