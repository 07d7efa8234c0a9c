/*
 * Checks that PercentEncodeQuery turns a query into URL text byte by byte, with no regard to the
 * character set. A table gives readable examples, and a loop over all 256 byte values then settles
 * which are kept and how the others are written.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "core/UrlEncoding.h"

namespace quillet {
namespace {

struct EncodeRow {
    const char* label;
    std::string text;
    std::string expected;
};

// Short, stable names in test listings.
void PrintTo(const EncodeRow& r, std::ostream* os) { *os << r.label; }

// "caf\xE9" gives one escape and its UTF-8 form two, as bytes are not converted first. The
// Controls row states its length of 5 because it begins with a zero byte.
const EncodeRow Rows[] = {
    {"Empty", "", ""},
    {"Plain", "cats", "cats"},
    {"Space", "cats and dogs", "cats%20and%20dogs"},
    {"Hash", "C# tutorial", "C%23%20tutorial"},
    {"Ampersand", "AT&T", "AT%26T"},
    {"Plus", "1+1", "1%2B1"},
    {"Equals", "a=b", "a%3Db"},
    {"Percent", "100%", "100%25"},
    {"Question", "why?", "why%3F"},
    {"Quote", "\"x\"", "%22x%22"},
    {"KeptMarks", "-._~/:@!$'()*,;", "-._~/:@!$'()*,;"},
    {"Alnum", "AZaz09", "AZaz09"},
    {"Utf8", "caf\xC3\xA9", "caf%C3%A9"},
    {"Latin1", "caf\xE9", "caf%E9"},
    {"Controls", std::string("\0\t\r\n\x7F", 5), "%00%09%0D%0A%7F"},
    {"HighestByte", "\xFF", "%FF"},
};

class PercentEncodeTable : public ::testing::TestWithParam<EncodeRow> {};

TEST_P(PercentEncodeTable, Encodes) {
    EXPECT_EQ(PercentEncodeQuery(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PercentEncodeTable, ::testing::ValuesIn(Rows),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(PercentEncode, EveryByteEitherKeptOrThreeCharacters) {
    // These 77 characters pass unchanged. A change to the kept set must be made here too, or the
    // loop fails for that byte.
    const std::string kept = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~/:@!$'()*,;";
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        const std::string out = PercentEncodeQuery(one);
        // Searching for a char does not match the string's terminator, so byte 0 counts as one to
        // encode.
        if (kept.find(static_cast<char>(b)) != std::string::npos) {
            EXPECT_EQ(out, one) << b;
        } else {
            // Room for the percent sign, two hex digits and the terminating zero; b stays below
            // 256, so two digits are enough.
            char expected[4];
            std::snprintf(expected, sizeof expected, "%%%02X", b);
            EXPECT_EQ(out, expected) << b;
        }
    }
}

} // namespace
} // namespace quillet
