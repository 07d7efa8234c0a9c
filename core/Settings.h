#pragma once
// The bar's preferences and counters, as held in memory for the whole run.
#include <chrono>
#include <cstdint>

namespace quillet {

struct Settings {
    // Hotkey (Win + S by default).
    bool Ctrl = false;
    bool Alt = false;
    bool Shift = false;
    bool Win = true;
    std::int32_t hotkeyIndex = 18; // letter number, 0 = A

    bool RunOnStartup = true;
    bool UseClipboard = true;
    bool KeepHistory = true;

    std::int32_t numSearches = 0;
    std::int32_t secsSavedPerSearch = 6;
    std::int32_t totalSecsSaved = 0;
    std::chrono::year_month_day FirstRunDate{};
};

} // namespace quillet
