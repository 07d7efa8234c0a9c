#pragma once
#include <chrono>
#include <cstdint>
#include <string>

namespace quillet {

struct Settings;

// numSearches += 1, totalSecsSaved += secsSavedPerSearch, both wrapping at 32 bits.
void CountSearch(Settings& settings);

// '0 sec', '1 min 0 sec', '1 hrs 0 min 0 sec', '1 days 1 hrs 1 min 1 sec' ...
std::string FormatDuration(std::int32_t seconds);

// '2 searches since 12/15/26' with the locale's date separator, whole (any number of bytes, or
// none), in place of each "/".
std::string SearchesSinceText(const Settings& settings, const std::string& dateSeparator);

// 'Time Saved: ' + FormatDuration(totalSecsSaved).
std::string TimeSavedText(const Settings& settings);

} // namespace quillet
