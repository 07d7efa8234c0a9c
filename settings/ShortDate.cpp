/*
 * Breaks a date pattern into tokens and walks that list both to write a date and to read one back,
 * so the two directions share one understanding of the pattern. The list is built afresh on each
 * call, with the default pattern standing in for an unusable one; nothing is kept between calls.
 * Parsing looks at a token's neighbours to decide how many digits it may take, and std::chrono
 * judges whether the resulting date exists.
 */
#include "settings/ShortDate.h"

#include <vector>

namespace quillet {
namespace {

enum class Field { Literal, Day, Month, Year2, Year4 };

struct Token {
    Field field;
    char literal = '\0';
};

// nullopt when the pattern is outside what the header promises.
std::optional<std::vector<Token>> Tokenize(std::string_view pattern) {
    std::vector<Token> tokens;
    int days = 0, months = 0, years = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            tokens.push_back({Field::Literal, pattern[i]});
            continue;
        }
        // Steps onto the letter after "%", so the loop does not take it as a literal too; a lone
        // "%" at the end refuses the pattern.
        if (++i == pattern.size()) return std::nullopt;
        switch (pattern[i]) {
        case '%': tokens.push_back({Field::Literal, '%'}); break;
        case 'd': tokens.push_back({Field::Day}); ++days; break;
        case 'm': tokens.push_back({Field::Month}); ++months; break;
        case 'y': tokens.push_back({Field::Year2}); ++years; break;
        case 'Y': tokens.push_back({Field::Year4}); ++years; break;
        default: return std::nullopt;
        }
    }
    // "%d/%m" has no year and "%d/%m/%y %Y" has two: both are refused.
    if (days != 1 || months != 1 || years != 1) return std::nullopt;
    return tokens;
}

std::vector<Token> TokensOf(const ShortDateFormat& format) {
    if (auto tokens = Tokenize(format.pattern)) return *tokens;
    // Dereferenced unchecked, so the default pattern must itself pass Tokenize.
    return *Tokenize(DefaultShortDatePattern);
}

void AppendNumber(std::string& out, unsigned value, int width) {
    std::string digits = std::to_string(value);
    // Without the size test the unsigned subtraction would wrap for a number longer than width.
    if (digits.size() < static_cast<std::size_t>(width)) out.append(width - digits.size(), '0');
    out += digits;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

std::string ShortDateFormat::separator() const {
    std::string between;
    bool afterField = false;
    for (const Token& t : TokensOf(*this)) {
        if (t.field != Field::Literal) {
            // The second field ends the search, and literals ahead of the first are skipped:
            // "[%d-%m-%Y]" gives "-".
            if (afterField) break;
            afterField = true;
        } else if (afterField) {
            between += t.literal;
        }
    }
    return between;
}

bool ShortDateFormat::usable() const { return Tokenize(pattern).has_value(); }

std::string FormatShortDate(std::chrono::year_month_day date, const ShortDateFormat& format) {
    const int year = static_cast<int>(date.year());
    if (!date.ok() || year < 1 || year > 9999) return {};
    std::string out;
    for (const Token& t : TokensOf(format)) {
        switch (t.field) {
        case Field::Literal: out += t.literal; break;
        case Field::Day: AppendNumber(out, static_cast<unsigned>(date.day()), 2); break;
        case Field::Month: AppendNumber(out, static_cast<unsigned>(date.month()), 2); break;
        case Field::Year2: AppendNumber(out, static_cast<unsigned>(year % 100), 2); break;
        case Field::Year4: AppendNumber(out, static_cast<unsigned>(year), 4); break;
        }
    }
    return out;
}

std::optional<std::chrono::year_month_day> ParseShortDate(std::string_view text, const ShortDateFormat& format) {
    const std::vector<Token> tokens = TokensOf(format);
    unsigned day = 0, month = 0;
    int year = 0;
    std::size_t pos = 0;
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        const Field field = tokens[t].field;
        if (field == Field::Literal) {
            if (pos >= text.size() || text[pos] != tokens[t].literal) return std::nullopt;
            ++pos;
            continue;
        }
        const bool isYear = field == Field::Year2 || field == Field::Year4;
        // Fields that touch each other can only be told apart by a fixed width.
        const bool fixed = (t + 1 < tokens.size() && tokens[t + 1].field != Field::Literal) ||
                           (t > 0 && tokens[t - 1].field != Field::Literal);
        const std::size_t width = field == Field::Year4 ? 4 : 2;
        // "%Y%m%d" splits "20240305" into 4, 2 and 2 digits. With "%m/%d/%y" the year may still
        // take four, so "3/5/2024" is read as 2024.
        const std::size_t most = fixed ? width : (isYear ? 4 : 2);
        const std::size_t least = fixed ? width : 1;
        std::size_t count = 0;
        unsigned value = 0;
        while (count < most && pos < text.size() && IsDigit(text[pos])) {
            value = value * 10 + static_cast<unsigned>(text[pos] - '0');
            ++pos;
            ++count;
        }
        if (count < least) return std::nullopt;
        // The number of digits typed, not the value, decides whether a century is added: "50" is
        // 1950, but "0050" is the year 50.
        if (field == Field::Day) day = value;
        else if (field == Field::Month) month = value;
        else if (count <= 2) year = static_cast<int>(value) + (value < 50 ? 2000 : 1900);
        else year = static_cast<int>(value);
    }
    // Text left over after the last token is refused, as is a year typed "0000".
    if (pos != text.size() || year < 1) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{month},
                                           std::chrono::day{day}};
    // Digit counts alone let "2/30/24" or a month 0 through; they are refused here.
    if (!date.ok()) return std::nullopt;
    return date;
}

} // namespace quillet
