/*
 * Checks the search counter, the total of seconds saved and the texts made from them. CountSearch
 * changes both numbers in Settings, and the text functions read them back as a duration, a count
 * since the first run and a time-saved line. The numbers are 32 bits wide and may wrap or go
 * negative, so the tables include both ends of the range.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <climits>

#include "core/Settings.h"
#include "core/UsageStats.h"

namespace quillet {
namespace {

using namespace std::chrono;

struct DurationRow {
    std::int32_t seconds;
    const char* text;
};

// Short, stable names in test listings.
void PrintTo(const DurationRow& r, std::ostream* os) { *os << r.seconds; }

// Leading units that are zero are left out, but every unit below the first one shown is written,
// so 86400 keeps its three zeros. INT32_MAX is 24855 days, or 2147472000 seconds, and the
// remaining 11647 seconds are 3 hrs 14 min 7 sec.
const DurationRow Durations[] = {
    {0, "0 sec"},
    {1, "1 sec"},
    {59, "59 sec"},
    {60, "1 min 0 sec"},
    {125, "2 min 5 sec"},
    {3599, "59 min 59 sec"},
    {3600, "1 hrs 0 min 0 sec"},
    {3661, "1 hrs 1 min 1 sec"},
    {86399, "23 hrs 59 min 59 sec"},
    {86400, "1 days 0 hrs 0 min 0 sec"},
    {86400 + 3600 + 60 + 1, "1 days 1 hrs 1 min 1 sec"},
    {86400 + 59, "1 days 0 hrs 0 min 59 sec"},
    {10 * 86400 + 7200, "10 days 2 hrs 0 min 0 sec"},
    {INT32_MAX, "24855 days 3 hrs 14 min 7 sec"},
    // Negative totals (a wrapped counter or a negative estimate): every part truncates toward zero.
    {-1, "-1 sec"},
    {-60, "-1 min 0 sec"},
    {-61, "-1 min -1 sec"},
    {-3600, "-1 hrs 0 min 0 sec"},
    {-86401, "-1 days 0 hrs 0 min -1 sec"},
    {INT32_MIN, "-24855 days -3 hrs -14 min -8 sec"},
};

class FormatDurationTable : public ::testing::TestWithParam<DurationRow> {};

TEST_P(FormatDurationTable, Formats) {
    EXPECT_EQ(FormatDuration(GetParam().seconds), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatDurationTable, ::testing::ValuesIn(Durations), [](const auto& info) {
    const std::int32_t s = info.param.seconds;
    // Test names cannot hold a minus sign, so the word stands in for it. The value is widened
    // first because negating INT32_MIN does not fit in 32 bits.
    return s < 0 ? "minus" + std::to_string(-static_cast<std::int64_t>(s)) : std::to_string(s);
});

// Each search adds the estimate set at that moment, 6 + 10 = 16, and a later change does not
// recompute earlier searches. A negative estimate lowers the total, 16 - 5 = 11.
TEST(CountSearch, AddsOneAndTheEstimateInForce) {
    Settings s;
    s.secsSavedPerSearch = 6;
    CountSearch(s);
    s.secsSavedPerSearch = 10;
    CountSearch(s);
    EXPECT_EQ(s.numSearches, 2);
    EXPECT_EQ(s.totalSecsSaved, 16);

    s.secsSavedPerSearch = -5; // typed into the dialog and confirmed with Enter
    CountSearch(s);
    EXPECT_EQ(s.totalSecsSaved, 11);
}

// From INT32_MAX - 3, three steps reach the maximum and the fourth lands on INT32_MIN, which
// leaves 95 of the 99. Signed overflow is undefined in C++, so plain int addition cannot be relied
// on for this.
TEST(CountSearch, CountersWrapAtThirtyTwoBits) {
    Settings s;
    s.numSearches = INT32_MAX;
    s.totalSecsSaved = INT32_MAX - 3;
    s.secsSavedPerSearch = 99;
    CountSearch(s);
    EXPECT_EQ(s.numSearches, INT32_MIN);
    EXPECT_EQ(s.totalSecsSaved, INT32_MIN + 95);

    // The wrap also runs downwards: one below the minimum is the maximum.
    s.totalSecsSaved = INT32_MIN;
    s.secsSavedPerSearch = -1;
    CountSearch(s);
    EXPECT_EQ(s.numSearches, INT32_MIN + 1);
    EXPECT_EQ(s.totalSecsSaved, INT32_MAX);
}

struct SinceRow {
    std::int32_t searches;
    year_month_day date;
    const char* separator;
    const char* text;
};

// Short, stable names in test listings.
void PrintTo(const SinceRow& r, std::ostream* os) { *os << r.text; }

// The singular is used for exactly 1, so 0 and -1 take the plural. Month and day are padded to two
// digits and the year keeps its last two, so 2000 shows as 00. The split literals stop a hex
// escape from swallowing the digits that follow it.
const SinceRow Since[] = {
    {0, 2026y / 12 / 15, "/", "0 searches since 12/15/26"},
    {1, 2026y / 12 / 15, "/", "1 search since 12/15/26"},
    {2, 2026y / 12 / 15, "/", "2 searches since 12/15/26"},
    {-1, 2026y / 12 / 15, "/", "-1 searches since 12/15/26"},
    {1234, 2005y / 3 / 7, ".", "1234 searches since 03.07.05"},
    {5, 2000y / 1 / 1, "-", "5 searches since 01-01-00"},
    {5, 1999y / 10 / 31, "/", "5 searches since 10/31/99"},
    // Separators of more than one byte are kept whole, a missing one leaves the digits together.
    {3, 2026y / 12 / 15, ". ", "3 searches since 12. 15. 26"},
    {3, 2026y / 12 / 15, "\xEB\x85\x84 ", "3 searches since 12\xEB\x85\x84 15\xEB\x85\x84 26"},
    {3, 2026y / 2 / 5, "\xE5\xB9\xB4", "3 searches since 02\xE5\xB9\xB4" "05\xE5\xB9\xB4" "26"},
    {3, 2026y / 12 / 15, "", "3 searches since 121526"},
};

class SearchesSinceTable : public ::testing::TestWithParam<SinceRow> {};

TEST_P(SearchesSinceTable, Formats) {
    Settings s;
    s.numSearches = GetParam().searches;
    s.FirstRunDate = GetParam().date;
    const std::string text = SearchesSinceText(s, GetParam().separator);
    EXPECT_EQ(text, GetParam().text);
    EXPECT_EQ(text.find('\0'), std::string::npos);
}

// Rows are named by index because their texts contain spaces and slashes, which test names do not
// allow.
INSTANTIATE_TEST_SUITE_P(Cases, SearchesSinceTable, ::testing::ValuesIn(Since),
                         [](const auto& info) { return "row" + std::to_string(info.index); });

// A total of zero still gives a full text, "0 sec", not an empty duration.
TEST(TimeSavedText, PrefixesTheDuration) {
    Settings s;
    s.totalSecsSaved = 125;
    EXPECT_EQ(TimeSavedText(s), "Time Saved: 2 min 5 sec");
    s.totalSecsSaved = 0;
    EXPECT_EQ(TimeSavedText(s), "Time Saved: 0 sec");
}

} // namespace
} // namespace quillet
