#pragma once
#include <string>

namespace quillet {

inline constexpr const char* RunAtLogonValueName = "QuilletBar";

// Writes (flag set) or removes the per-user run-at-logon entry for `executablePath`.
// A failed write throws AppError "Failed to set data for 'QuilletBar'"; a failed removal is ignored.
void SetRunAtLogon(bool flag, const std::string& executablePath);

} // namespace quillet
