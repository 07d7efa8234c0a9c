/*
 * Keeps the search counters in the settings and words them for display. CountSearch changes the
 * totals, while the text functions only read them, with FormatDuration splitting the saved seconds
 * into days, hours, minutes and seconds.
 */
#include "core/UsageStats.h"

#include <cstdio>

#include "core/Settings.h"

namespace quillet {

namespace {

// 32-bit two's-complement addition that wraps instead of overflowing.
std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) {
    // Added as unsigned because signed overflow is undefined behaviour; 2147483647 + 1 comes out
    // as -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

} // namespace

void CountSearch(Settings& settings) {
    settings.numSearches = WrappingAdd(settings.numSearches, 1);
    // Adds the current seconds per search, so changing that setting affects later searches and not
    // the total already saved.
    settings.totalSecsSaved = WrappingAdd(settings.totalSecsSaved, settings.secsSavedPerSearch);
}

std::string FormatDuration(std::int32_t s) {
    // C++ division truncates toward zero, so a negative total keeps the sign in every part.
    const std::int32_t days = s / 86400;
    // For 90061 seconds, 90061 / 3600 is 25 and 25 % 24 leaves 1 hour, the other 24 being the one
    // day above.
    const std::int32_t hrs = (s / 3600) % 24;
    const std::int32_t mins = (s % 3600) / 60;
    const std::int32_t secs = (s % 3600) % 60;

    char buf[96];
    // Leading zero units are dropped, but zeros after the first shown unit stay: 3600 reads "1 hrs
    // 0 min 0 sec".
    if (days == 0 && hrs == 0 && mins == 0) {
        std::snprintf(buf, sizeof buf, "%d sec", secs);
    } else if (days == 0 && hrs == 0) {
        std::snprintf(buf, sizeof buf, "%d min %d sec", mins, secs);
    } else if (days == 0) {
        std::snprintf(buf, sizeof buf, "%d hrs %d min %d sec", hrs, mins, secs);
    } else {
        std::snprintf(buf, sizeof buf, "%d days %d hrs %d min %d sec", days, hrs, mins, secs);
    }
    return buf;
}

std::string SearchesSinceText(const Settings& settings, const std::string& dateSeparator) {
    const std::chrono::year_month_day& d = settings.FirstRunDate;
    const int year = static_cast<int>(d.year());
    // The remainder of a negative year is negative, so 100 is added before the second modulo: 2026
    // gives 26, -1 gives 99.
    const int yy = ((year % 100) + 100) % 100;
    char month[8], day[8], yearDigits[8];
    std::snprintf(month, sizeof month, "%02u", static_cast<unsigned>(d.month()));
    std::snprintf(day, sizeof day, "%02u", static_cast<unsigned>(d.day()));
    std::snprintf(yearDigits, sizeof yearDigits, "%02d", yy);

    std::string text = settings.numSearches == 1 ? std::string("1 search since ")
                                                 : std::to_string(settings.numSearches) + " searches since ";
    return text + month + dateSeparator + day + dateSeparator + yearDigits;
}

std::string TimeSavedText(const Settings& settings) {
    return "Time Saved: " + FormatDuration(settings.totalSecsSaved);
}

} // namespace quillet
