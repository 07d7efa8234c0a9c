// Short dates: written with the locale's pattern and read back with it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>

#include "settings/ShortDate.h"

namespace quillet {
namespace {

using namespace std::chrono;

// Checks that writing and reading a date agree on one pattern, then pins each side alone. The
// parameterised suites run one body over many rows: the first formats a date and parses the text
// back, the second parses good and bad texts. The plain tests cover exact output, dates that
// cannot be written, the fallback pattern and the separator taken from a pattern.
class DateRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(DateRoundTrip, ReadsBackWhatItWrites) {
    const ShortDateFormat format{GetParam()};
    // An unusable pattern is replaced by the default, which round-trips as well, so without this
    // stop a rejected row would pass untested.
    ASSERT_TRUE(format.usable());
    // The years stay within 1950 to 2049 because %y keeps two digits: 1950 is written as 50 and
    // read as 1950, but 2050 would also be written as 50 and come back as 1950.
    for (const year_month_day date : {2024y / 2 / 29, 2000y / 1 / 1, 1999y / 12 / 31, 2049y / 7 / 4,
                                      1950y / 1 / 31, 2007y / 10 / 9}) {
        const std::string text = FormatShortDate(date, format);
        const auto back = ParseShortDate(text, format);
        ASSERT_TRUE(back.has_value()) << text;
        EXPECT_EQ(*back, date) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Patterns, DateRoundTrip,
                         ::testing::Values("%m/%d/%y", "%d.%m.%Y", "%Y-%m-%d", "%d/%m/%y", "%Y%m%d", "%y%m%d",
                                           "%d %m %Y", "%Y. %m. %d."));

TEST(ShortDate, WrittenWithThePattern) {
    EXPECT_EQ(FormatShortDate(2024y / 3 / 5, ShortDateFormat{"%m/%d/%y"}), "03/05/24");
    EXPECT_EQ(FormatShortDate(2024y / 3 / 5, ShortDateFormat{"%d.%m.%Y"}), "05.03.2024");
    EXPECT_EQ(FormatShortDate(2024y / 3 / 5, ShortDateFormat{"%Y-%m-%d"}), "2024-03-05");
    // Each %% is one literal percent sign, so this splits into %d, %%, %m, %%, %Y.
    EXPECT_EQ(FormatShortDate(2024y / 3 / 5, ShortDateFormat{"%d%%%m%%%Y"}), "05%03%2024");
    EXPECT_EQ(FormatShortDate(812y / 3 / 5, ShortDateFormat{"%Y-%m-%d"}), "0812-03-05");
    EXPECT_EQ(FormatShortDate(2024y / 3 / 5, ShortDateFormat{}), "03/05/24") << "default pattern";
}

TEST(ShortDate, UnusableDatesAreWrittenEmpty) {
    const ShortDateFormat format;
    // Month 0 and day 0, then 29 February in a common year, then a year that chrono accepts but
    // that needs five digits: each gives empty text.
    EXPECT_EQ(FormatShortDate(year_month_day{}, format), "");
    EXPECT_EQ(FormatShortDate(2023y / 2 / 29, format), "");
    EXPECT_EQ(FormatShortDate(year{10000} / 1 / 1, format), "");
}

struct ParseCase {
    const char* pattern;
    const char* text;
    year_month_day expected; // year_month_day{} for "not a date"
};

std::ostream& operator<<(std::ostream& os, const ParseCase& c) { return os << c.pattern << " '" << c.text << "'"; }

class DateParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DateParse, Reads) {
    const ParseCase& c = GetParam();
    const auto got = ParseShortDate(c.text, ShortDateFormat{c.pattern});
    if (c.expected == year_month_day{}) {
        // The streamed part is evaluated only when the check fails, so *got is read only if it
        // holds a value.
        EXPECT_FALSE(got.has_value()) << FormatShortDate(*got, ShortDateFormat{"%Y-%m-%d"});
    } else {
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, c.expected);
    }
}

// Fields may drop a leading zero when separators divide them, but 003 is too long. Without
// separators the width is fixed: 2024035 leaves one digit for the day and fails. Two-digit years
// turn at 50, so 49 is 2049 and 50 is 1950. Either year form is read under %y and %Y.
INSTANTIATE_TEST_SUITE_P(
    Texts, DateParse,
    ::testing::Values(ParseCase{"%m/%d/%y", "03/05/24", 2024y / 3 / 5},
                      ParseCase{"%m/%d/%y", "3/5/24", 2024y / 3 / 5},
                      ParseCase{"%m/%d/%y", "12/31/49", 2049y / 12 / 31},
                      ParseCase{"%m/%d/%y", "01/01/50", 1950y / 1 / 1},
                      ParseCase{"%m/%d/%y", "01/01/00", 2000y / 1 / 1},
                      ParseCase{"%m/%d/%y", "3/5/2024", 2024y / 3 / 5},
                      ParseCase{"%d.%m.%Y", "5.3.24", 2024y / 3 / 5},
                      ParseCase{"%Y%m%d", "20240305", 2024y / 3 / 5},
                      ParseCase{"%y%m%d", "240305", 2024y / 3 / 5},
                      ParseCase{"%m/%d/%y", "", year_month_day{}},
                      ParseCase{"%m/%d/%y", "02/30/24", year_month_day{}},
                      ParseCase{"%m/%d/%y", "13/01/24", year_month_day{}},
                      ParseCase{"%m/%d/%y", "00/01/24", year_month_day{}},
                      ParseCase{"%m/%d/%y", "03-05-24", year_month_day{}},
                      ParseCase{"%m/%d/%y", "03/05/24 10:00", year_month_day{}},
                      ParseCase{"%m/%d/%y", "03/05", year_month_day{}},
                      ParseCase{"%m/%d/%y", "03/05/", year_month_day{}},
                      ParseCase{"%m/%d/%y", "003/05/24", year_month_day{}},
                      ParseCase{"%m/%d/%y", "03/05/12345", year_month_day{}},
                      ParseCase{"%m/%d/%y", "a3/05/24", year_month_day{}},
                      ParseCase{"%Y-%m-%d", "0000-01-01", year_month_day{}},
                      ParseCase{"%Y-%m-%d", "03/05/24", year_month_day{}},
                      ParseCase{"%Y%m%d", "2024035", year_month_day{}},
                      ParseCase{"%d.%m.%Y", "29.02.2023", year_month_day{}}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

// A pattern the rules cannot read back is replaced by the default one, for writing and reading.
TEST(ShortDate, UnusablePatternFallsBackToTheDefault) {
    // In turn: no fields, no year, the day twice, a month name, a lone percent sign at the end,
    // and a weekday name.
    for (const char* pattern : {"", "%d/%m", "%d/%m/%y/%d", "%d %b %Y", "%m/%d/%y%", "%A"}) {
        const ShortDateFormat format{pattern};
        EXPECT_FALSE(format.usable()) << pattern;
        EXPECT_EQ(FormatShortDate(2024y / 3 / 5, format), "03/05/24") << pattern;
        EXPECT_EQ(ParseShortDate("03/05/24", format), 2024y / 3 / 5) << pattern;
    }
}

TEST(ShortDate, SeparatorIsTheWholeTextBetweenTheFirstTwoFields) {
    // A \x escape takes in every hex digit that follows, so in these literals a space, a percent
    // sign or the closing quote must come after the last byte.
    const std::pair<const char*, const char*> rows[] = {
        {"%m/%d/%y", "/"},
        {"%d.%m.%Y", "."},
        {"%Y. %m. %d.", ". "},                                    // Korean, as the C library has it
        {"%Y\xEB\x85\x84 %m\xEC\x9B\x94 %d\xEC\x9D\xBC", "\xEB\x85\x84 "}, // a multibyte separator
        {"%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5", "\xE5\xB9\xB4"},
        {"%Y%m%d", ""},
        {"%d%%%m%%%Y", "%"},
        {"(%d-%m-%Y)", "-"},                                      // text before the first field is no separator
        {"%b %d %Y", "/"},                                         // unusable: the default's
    };
    for (const auto& [pattern, separator] : rows) EXPECT_EQ(ShortDateFormat{pattern}.separator(), separator) << pattern;
}

} // namespace
} // namespace quillet
