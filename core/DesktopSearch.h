#pragma once
#include <string>

namespace quillet {

class RegistryReader;

inline constexpr const char* DesktopSearchKey = "Software\\Google\\Google Desktop";
inline constexpr const char* DesktopSearchApiKey = "Software\\Google\\Google Desktop\\API";
inline constexpr const char* DesktopSearchUrlValue = "search_url";

// True when the desktop search product's key exists.
bool DesktopSearchInstalled(const RegistryReader& registry);

// The search_url string of the API key, unexpanded; empty when the key or value is missing.
// A value of a non-string type throws AppError "Invalid data type for 'search_url'".
std::string DesktopSearchUrl(const RegistryReader& registry);

} // namespace quillet
