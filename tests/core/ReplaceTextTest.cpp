/*
 * Checks ReplaceText, which replaces each non-overlapping match of a pattern from left to right,
 * in three ways. A table fixes the edge cases by hand, a slow but simple reference walk is
 * compared with it on random texts, and two ten-megabyte sources try it at a size where the method
 * of searching matters. The reference needs a pattern of at least one character; the empty pattern
 * is covered by the table alone.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <random>
#include <string>

#include "core/ReplaceText.h"

namespace quillet {
namespace {

struct ReplaceRow {
    const char* label;
    std::string pattern;
    std::string replacement;
    std::string source;
    std::string expected;
};

// Short, stable names in test listings.
void PrintTo(const ReplaceRow& r, std::ostream* os) { *os << r.label; }

// Matches are taken from the left and their characters are not reused: "ababa" with "aba" gives
// "X" and then the leftover "ba". PrefixRestart needs a search that steps back after a partial
// match: in "aaab" the pattern "aab" fails at 0 and matches at 1, giving "aX". Inserted text is
// not searched again, so "a*b" keeps its star.
const ReplaceRow Rows[] = {
    {"SpaceKept", "*", "cats and dogs", "/search?q=*", "/search?q=cats and dogs"},
    {"TwoPlaceholders", "*", "x", "/a=*&b=*", "/a=x&b=x"},
    {"NoPlaceholder", "*", "x", "/search?q=", "/search?q="},
    {"ReplacementWithPattern", "*", "a*b", "q=*&r=*", "q=a*b&r=a*b"},
    {"EmptyReplacement", "*", "", "q=*", "q="},
    {"StripAccelerator", "&", "", "Yahoo &Search", "Yahoo Search"},
    {"TwoMarksInARow", "&", "", "A&&B", "AB"},
    {"CaseSensitive", "ab", "X", "AB ab Ab", "AB X Ab"},
    {"NonOverlapping", "aa", "b", "aaa", "ba"},
    {"NonOverlappingEven", "aa", "b", "aaaa", "bb"},
    {"PrefixRestart", "aab", "X", "aaab", "aX"},
    {"SelfOverlap", "aba", "X", "ababa", "Xba"},
    {"Repeated", "abab", "X", "abababab", "XX"},
    {"PatternLongerThanSource", "abc", "X", "ab", "ab"},
    {"WholeSource", "abc", "X", "abc", "X"},
    {"AtEnd", "c*", "!", "abc*", "ab!"},
    {"EmptySource", "*", "x", "", ""},
    {"EmptyPattern", "", "x", "abc", "abc"},
    {"EmbeddedNul", std::string("\0", 1), "0", std::string("a\0b", 3), "a0b"},
    {"HighBytes", "\xE9", "e", "caf\xE9 \xE9t\xE9", "cafe ete"},
};

class ReplaceTextTable : public ::testing::TestWithParam<ReplaceRow> {};

TEST_P(ReplaceTextTable, Replaces) {
    const ReplaceRow& r = GetParam();
    EXPECT_EQ(ReplaceText(r.pattern, r.replacement, r.source), r.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceTextTable, ::testing::ValuesIn(Rows),
                         [](const auto& info) { return std::string(info.param.label); });

// The algorithm as a position walk over a shrinking source, exactly as the rule reads.
std::string ReferenceReplace(const std::string& pattern, const std::string& replacement, std::string source) {
    const std::size_t p = pattern.size();
    // Taken before any erase, so the loop may count past the end of the shrunken source; the check
    // at the top of the loop skips those positions and keeps compare from throwing.
    const std::size_t n = source.size();
    std::string result;
    for (std::size_t i = 0; i < n; ++i) {
        if (i >= source.size()) continue;
        if (source.compare(i, p, pattern) == 0 && i + p <= source.size()) {
            result += replacement;
            // One character of the match stays at i for the loop's own step to pass over. With
            // "aa" in "aaa", erasing one leaves "aa", the walk goes on at 1, finds a lone "a" and
            // ends with "ba". An empty pattern would make p - 1 wrap around.
            source.erase(i, p - 1);
        } else {
            result += source[i];
        }
    }
    return result;
}

TEST(ReplaceText, MatchesTheWalkOnRandomTexts) {
    // The fixed seed repeats the same texts on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 rng(12345);
    // Three letters keep matches and near matches frequent; a full alphabet would seldom hit a
    // pattern.
    std::uniform_int_distribution<int> letter(0, 2);
    std::uniform_int_distribution<std::size_t> len(0, 30);
    auto randomText = [&](std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('a' + letter(rng));
        return s;
    };
    for (int round = 0; round < 20000; ++round) {
        // The length is 1 to 4, never 0, as the reference walk requires; the replacement below may
        // be empty.
        const std::string pattern = randomText(1 + len(rng) % 4);
        const std::string replacement = randomText(len(rng) % 4);
        const std::string source = randomText(len(rng));
        ASSERT_EQ(ReplaceText(pattern, replacement, source), ReferenceReplace(pattern, replacement, source))
            << "pattern '" << pattern << "' replacement '" << replacement << "' source '" << source << "'";
    }
}

TEST(ReplaceText, TenMegabyteSources) {
    const std::size_t n = 10u << 20;
    // Every character a match: the output doubles.
    const std::string stars(n, '*');
    const std::string doubled = ReplaceText("*", "ab", stars);
    ASSERT_EQ(doubled.size(), 2 * n);
    EXPECT_EQ(doubled.find_first_not_of("ab"), std::string::npos);

    // A long pattern that nearly matches everywhere.
    std::string source(n, 'a');
    // The only match is at the very end, yet nearly every position agrees for 1000 characters
    // first. Comparing afresh at each one would take about ten billion steps.
    source.back() = 'b';
    const std::string pattern = std::string(1000, 'a') + "b";
    const std::string once = ReplaceText(pattern, "X", source);
    // The pattern has 1001 characters, so n - 1001 letters stay in front of the single "X".
    EXPECT_EQ(once, std::string(n - pattern.size(), 'a') + "X");
}

} // namespace
} // namespace quillet
