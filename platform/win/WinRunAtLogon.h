#pragma once
// The per-user run-at-logon entry on Windows.
#include <windows.h>

#include <span>
#include <string>

#include "platform/RunAtLogon.h"

namespace quillet {

inline constexpr const char* RunAtLogonKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// Task Manager's Startup tab (and Settings, Startup apps) keeps its switch for each Run entry
// here, in a binary value of the same name.
inline constexpr const char* StartupApprovedKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

// What the entry holds: the executable's full path in double quotes, so a path with spaces
// ("C:\Program Files\...") can never start a "C:\Program.exe" instead.
std::string RunAtLogonCommand(const std::string& executablePath);

// SetRunAtLogon against any key: `root`\`key` is created when missing. A failed write throws
// AppError "Failed to set data for 'QuilletBar'"; a failed removal is ignored.
void SetRunAtLogonIn(HKEY root, const std::string& key, bool flag, const std::string& executablePath);

// Whether the switch's data says off: its first byte is even while the entry runs (02) and odd
// once the user switched it off (03, then the time of the switch). No data is no switch: on.
bool StartupApprovedSaysOff(std::span<const BYTE> data);

// Whether the user switched the "QuilletBar" entry off under `root`\`key` (a missing value, or a
// value of another type than Task Manager writes, is no switch).
bool RunAtLogonSwitchedOffIn(HKEY root, const std::string& key);
bool RunAtLogonSwitchedOff();

// Writes the switch's "on" form under `root`\`key` (created when missing), as Task Manager does
// when the entry is enabled again. Throws AppError "Failed to set data for 'QuilletBar'".
void SwitchRunAtLogonOnIn(HKEY root, const std::string& key);
void SwitchRunAtLogonOn();

} // namespace quillet
