/*
 * Translates a locale's date pattern in one pass, copying literal text and rewriting each
 * conversion while counting the day, month and year fields, so that an unusable pattern yields a
 * default-constructed format.
 */
#include "platform/linux/LocaleDateFormat.h"

#include <string>

namespace quillet {

ShortDateFormat ShortDateFormatFromLocale(std::string_view localePattern) {
    std::string pattern;
    int days = 0, months = 0, years = 0;
    for (std::size_t i = 0; i < localePattern.size(); ++i) {
        const char c = localePattern[i];
        if (c != '%') {
            pattern += c;
            continue;
        }
        ++i;
        // Padding flags only change how a number is padded; the field stays the same.
        while (i < localePattern.size() && (localePattern[i] == '-' || localePattern[i] == '_' || localePattern[i] == '0')) ++i;
        // A pattern that ends in a bare "%" or in flags, such as "%d/%-", has no conversion left
        // to read.
        if (i >= localePattern.size()) return {};
        switch (localePattern[i]) {
        case 'd':
        case 'e': pattern += "%d"; ++days; break;
        case 'm': pattern += "%m"; ++months; break;
        case 'y': pattern += "%y"; ++years; break;
        case 'Y': pattern += "%Y"; ++years; break;
        case 'D': pattern += "%m/%d/%y"; ++days; ++months; ++years; break;
        case 'F': pattern += "%Y-%m-%d"; ++days; ++months; ++years; break;
        case '%': pattern += "%%"; break;
        default: return {};
        }
    }
    // Each field must occur exactly once: "%d.%m." lacks a year, and "%D %Y" counts two.
    if (days != 1 || months != 1 || years != 1) return {};
    ShortDateFormat format;
    format.pattern = pattern;
    return format;
}

} // namespace quillet
