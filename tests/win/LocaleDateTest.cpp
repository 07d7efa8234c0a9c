// The locale's short date picture as the bar's date pattern, and real locales round-tripping.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/Desktop.h"
#include "platform/win/LocaleDate.h"

namespace quillet {
namespace {

using namespace std::chrono;

// Checks how Windows date pictures such as dd.MM.yyyy turn into the bar's percent patterns, and
// that dates formatted with a pattern parse back to the same date. The first table feeds fixed
// pictures to the converter, independent of system settings. The second asks the system for the
// pictures of named locales, and the last test takes whatever the current user has set.
struct PictureRow {
    const char* name;
    const wchar_t* picture;
    const char* pattern;
};

class WinDatePicture : public ::testing::TestWithParam<PictureRow> {};

TEST_P(WinDatePicture, BecomesThePattern) {
    EXPECT_EQ(ShortDateFormatFromPicture(GetParam().picture).pattern, GetParam().pattern);
}

// One-letter and two-letter fields give the same pattern, and MMM becomes the month number. A
// dropped day name or era takes one neighbouring separator with it: d.M. gg yyyy keeps the dot and
// space before gg and loses the space after it. A literal percent is doubled, since a single one
// starts a field. A missing or repeated field discards the whole picture for %m/%d/%y.
INSTANTIATE_TEST_SUITE_P(
    Win, WinDatePicture,
    ::testing::Values(
        PictureRow{"UnitedStates", L"M/d/yyyy", "%m/%d/%Y"},
        PictureRow{"German", L"dd.MM.yyyy", "%d.%m.%Y"},
        PictureRow{"Iso", L"yyyy-MM-dd", "%Y-%m-%d"},
        PictureRow{"TwoDigitYear", L"dd/MM/yy", "%d/%m/%y"},
        PictureRow{"OneLetterYear", L"d/M/y", "%d/%m/%y"},
        PictureRow{"MonthNameWrittenAsNumber", L"dd-MMM-yy", "%d-%m-%y"},
        PictureRow{"LeadingDayNameDropped", L"dddd, d.M.yyyy", "%d.%m.%Y"},
        PictureRow{"TrailingEraDropped", L"d/M/yyyy gg", "%d/%m/%Y"},
        PictureRow{"EraInsideKeepsTheSeparatorBefore", L"d.M. gg yyyy", "%d.%m. %Y"},
        PictureRow{"QuotedLiteral", L"dd 'de' MM 'de' yyyy", "%d de %m de %Y"},
        PictureRow{"QuotedQuote", L"dd''MM''yy", "%d'%m'%y"},
        PictureRow{"PercentIsLiteral", L"dd%MM%yy", "%d%%%m%%%y"},
        PictureRow{"FieldsTouching", L"yyyyMMdd", "%Y%m%d"},
        PictureRow{"NoYearFallsBack", L"MM/dd", "%m/%d/%y"},
        PictureRow{"EmptyFallsBack", L"", "%m/%d/%y"},
        PictureRow{"DayTwiceFallsBack", L"dd/MM/dd", "%m/%d/%y"},
        PictureRow{"LiteralInAnyScript", L"yyyy'\u5E74'MM'\u6708'dd'\u65E5'", "%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5"}),
    [](const auto& info) { return std::string(info.param.name); });

struct LocaleRow {
    const wchar_t* locale;
    const char* pattern;
};

class WinLocaleDate : public ::testing::TestWithParam<LocaleRow> {};

TEST_P(WinLocaleDate, SystemPictureGivesThePatternAndDatesReadBack) {
    const ShortDateFormat format = ShortDateFormatForLocale(GetParam().locale);
    EXPECT_EQ(format.pattern, GetParam().pattern);
    // Day 7 and month 12 could each be the other, so swapped fields would still parse but give 12
    // July and fail the comparison. The one-digit day also exercises padding.
    const year_month_day date{year{2031}, December, day{7}};
    EXPECT_EQ(ParseShortDate(FormatShortDate(date, format), format), date);
}

INSTANTIATE_TEST_SUITE_P(Win, WinLocaleDate,
                         ::testing::Values(LocaleRow{L"en-US", "%m/%d/%Y"}, LocaleRow{L"de-DE", "%d.%m.%Y"},
                                           LocaleRow{L"en-GB", "%d/%m/%Y"}, LocaleRow{L"sv-SE", "%Y-%m-%d"},
                                           LocaleRow{L"ja-JP", "%Y/%m/%d"}),
                         [](const auto& info) {
                             // Test names may not contain a hyphen, so en-US becomes enUS. The
                             // narrowing cast is lossless because these locale names are plain
                             // ASCII.
                             std::string name;
                             for (const wchar_t* c = info.param.locale; *c; ++c)
                                 if (*c != L'-') name += static_cast<char>(*c);
                             return name;
                         });

TEST(WinLocaleDateUser, UsersFormatIsUsableAndReadsBack) {
    // The user's picture can be anything, so no particular pattern is expected; it is printed on
    // failure instead.
    const ShortDateFormat format = LocaleShortDateFormat();
    EXPECT_TRUE(format.usable()) << format.pattern;
    // If the user's format has a two-digit year, 09 has to be read back as 2009.
    const year_month_day date{year{2009}, February, day{28}};
    EXPECT_EQ(ParseShortDate(FormatShortDate(date, format), format), date) << format.pattern;
}

} // namespace
} // namespace quillet
