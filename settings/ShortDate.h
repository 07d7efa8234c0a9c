#pragma once
// The user's short date format, as the locale gives it (strftime-style: %d %m %y %Y, plus
// literal separators). Dates are written with it and must read back what was written.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quillet {

inline constexpr const char* DefaultShortDatePattern = "%m/%d/%y";

struct ShortDateFormat {
    // Understood: %d, %m, %y, %Y and %%, each of day, month and year exactly once; every other
    // character is a literal. A pattern outside that (say "%b" month names) is not used: dates
    // are then written and read with DefaultShortDatePattern, so the file still reads back.
    std::string pattern = DefaultShortDatePattern;

    // The whole literal text between the pattern's first two fields, every byte of it: "/" for
    // "%m/%d/%y", ". " for "%Y. %m. %d.", a multibyte character as it stands; empty when the fields
    // touch ("%Y%m%d"). An unusable pattern gives the default's "/": dates are written with that one.
    std::string separator() const;

    // Whether `pattern` is one the rules above accept.
    bool usable() const;
};

// Day and month two digits, "%y" the last two digits of the year, "%Y" four digits. An invalid
// date, or a year outside 1..9999, is written as the empty text (it reads back as the default).
std::string FormatShortDate(std::chrono::year_month_day date, const ShortDateFormat& format);

// nullopt when the text is not a valid date in that format. Day and month take one or two
// digits, a year one to four; a year of one or two digits is 2000-2049 for 00-49, 1950-1999 for
// 50-99. Two fields with no literal between them take exactly 2 digits (4 for "%Y").
std::optional<std::chrono::year_month_day> ParseShortDate(std::string_view text, const ShortDateFormat& format);

} // namespace quillet
