#pragma once
// The user's short date format, as the locale gives it (strftime-style: %d %m %y %Y, plus
// literal separators). Dates are written with it and must read back what was written.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quillet {

struct ShortDateFormat {
    std::string pattern = "%m/%d/%y";

    // The first literal character of the pattern ("/" for "%m/%d/%y").
    char separator() const;
};

std::string FormatShortDate(std::chrono::year_month_day date, const ShortDateFormat& format);

// nullopt when the text is not a valid date in that format. Two-digit years: 00-49 are 20xx.
std::optional<std::chrono::year_month_day> ParseShortDate(std::string_view text, const ShortDateFormat& format);

} // namespace quillet
