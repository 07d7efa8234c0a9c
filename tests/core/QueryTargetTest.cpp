/*
 * Checks how a query, an engine index and the Shift state become the text to open. A table runs
 * each case through BuildQueryTarget against a fake registry that already holds a desktop search
 * prefix. Separate tests then start from an empty registry to cover a missing prefix, one that
 * changes between searches and one of the wrong type. The registry matters for the desktop engine
 * without Shift; with Shift the typed text is used as an address instead.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "Fakes.h"
#include "core/AppError.h"
#include "core/DesktopSearch.h"
#include "core/QueryDispatch.h"

namespace quillet {
namespace {

using test::FakeRegistry;
using test::StringValue;

// Ends in "?q=" because the encoded query is appended directly, with no separator put between.
constexpr const char* DesktopPrefix = "http://127.0.0.1:4664/search&s=1234?q=";

// One call and its result. The rows use 0 to 5, 7 and 8 for engines with built-in templates, 6 for
// the custom one, 9 for desktop search and -1 for a direct address.
struct TargetRow {
    const char* label;
    EngineIndex engine;
    bool shift;
    std::string text;
    // Matters for engine 6 without Shift; the ShiftHttp row sets it together with Shift to show
    // that it is then ignored.
    std::string customTemplate;
    std::string expected;
};

// Short, stable names in test listings.
void PrintTo(const TargetRow& r, std::ostream* os) { *os << r.label; }

const TargetRow Rows[] = {
    // Built-in templates, query percent-encoded in place of "*".
    {"GoogleEmpty", 0, false, "", "",
     "https://www.google.com/search?hl=en&lr=&ie=UTF-8&oe=UTF-8&q=&btnG=Google+Search"},
    {"GoogleSpaces", 0, false, "cats and dogs", "",
     "https://www.google.com/search?hl=en&lr=&ie=UTF-8&oe=UTF-8&q=cats%20and%20dogs&btnG=Google+Search"},
    {"GoogleHash", 0, false, "C# tutorial", "",
     "https://www.google.com/search?hl=en&lr=&ie=UTF-8&oe=UTF-8&q=C%23%20tutorial&btnG=Google+Search"},
    {"YahooAmpersand", 1, false, "AT&T", "",
     "https://search.yahoo.com/search?p=AT%26T&sm=Yahoo%21+Search&fr=FP-tab-web-t&toggle=1"},
    {"MsnPlus", 2, false, "1+1", "", "https://search.msn.com/results.asp?RS=CHECKED&FORM=MSNH&v=1&q=1%2B1"},
    {"AltaVista", 3, false, "x", "", "https://www.altavista.com/web/results?q=x&kgs=0&kls=1&avkw=aapt"},
    {"Aol", 4, false, "x", "",
     "https://search.aol.com/aolcom/search?invocationType=topsearchbox.%2Faolcom%2Findex.jsp&query=x&x=0&y=0"},
    {"Mamma", 5, false, "x", "", "https://www.mamma.com/Mamma?qtype=0&query=x&Submit=%A0%A0Search%A0%A0"},
    {"WikiUtf8", 7, false, "Caf\xC3\xA9", "", "https://en.wikipedia.org/wiki/Special:Search?search=Caf%C3%A9"},
    {"DictionaryLatin1", 8, false, "na\xEFve", "", "https://www.dictionary.com/search?q=na%EFve"},
    // A "*" in the query goes in once; the scan walks the template, not the query.
    {"StarInQuery", 0, false, "a*b", "",
     "https://www.google.com/search?hl=en&lr=&ie=UTF-8&oe=UTF-8&q=a*b&btnG=Google+Search"},
    {"SpacesOnly", 7, false, "   ", "", "https://en.wikipedia.org/wiki/Special:Search?search=%20%20%20"},
    // Custom engine: its own template, every "*" replaced, none means unchanged.
    {"CustomOne", 6, false, "a b", "https://example.org/find?q=*", "https://example.org/find?q=a%20b"},
    {"CustomTwo", 6, false, "x&y", "https://example.org/*/?q=*", "https://example.org/x%26y/?q=x%26y"},
    {"CustomNoStar", 6, false, "x", "https://example.org/", "https://example.org/"},
    {"CustomEmpty", 6, false, "x", "", ""},
    // Desktop search: prefix from the registry, encoded query appended.
    {"DesktopSearch", 9, false, "my notes #2", "", std::string(DesktopPrefix) + "my%20notes%20%232"},
    // Direct address without Shift (engine -1 read from the settings file): empty.
    {"DirectNoShift", -1, false, "www.example.org", "", ""},
    // Unknown engines: empty.
    {"UnknownHigh", 10, false, "x", "", ""},
    {"UnknownLow", -7, false, "x", "", ""},
    // Shift: an address as typed, never encoded, whatever the engine.
    {"ShiftPlain", 0, true, "abc", "", "http://abc"},
    {"ShiftWww", 3, true, "www.example.org/a b", "", "www.example.org/a b"},
    {"ShiftWwwAnywhere", 0, true, "awwwb", "", "awwwb"},
    {"ShiftHttp", 6, true, "see http://x.org", "https://example.org/?q=*", "see http://x.org"},
    {"ShiftUpperCase", 0, true, "HTTP://ABC", "", "http://HTTP://ABC"},
    {"ShiftHttps", 0, true, "https://example.org", "", "http://https://example.org"},
    {"ShiftEmpty", 9, true, "", "", "http://"},
    {"ShiftNoEncoding", -1, true, "C# & 1+1", "", "http://C# & 1+1"},
    {"ShiftUnknownEngine", 42, true, "abc", "", "http://abc"},
};

// gtest builds a new fixture for each row, so no row sees registry changes made by another.
class QueryTargetTable : public ::testing::TestWithParam<TargetRow> {
protected:
    // The member registry is constructed before this body runs, although it is declared below. The
    // prefix is set for every row, so a row for another engine would fail if the prefix leaked
    // into its result.
    QueryTargetTable() { registry.SetValue(DesktopSearchApiKey, DesktopSearchUrlValue, StringValue(DesktopPrefix)); }
    FakeRegistry registry;
};

TEST_P(QueryTargetTable, Builds) {
    const TargetRow& r = GetParam();
    // Filled by position, with the text before the engine; TargetRow has them the other way round.
    const QueryInput input{r.text, r.engine, r.shift, r.customTemplate};
    EXPECT_EQ(BuildQueryTarget(input, registry), r.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, QueryTargetTable, ::testing::ValuesIn(Rows),
                         [](const auto& info) { return std::string(info.param.label); });

// The prefix counts as empty in both states, first with no key at all and then with a key that
// lacks the value, so "a b" gives just "a%20b".
TEST(QueryTarget, DesktopSearchWithoutUrlIsTheEncodedQuery) {
    FakeRegistry registry;
    const QueryInput input{"a b", engine::DesktopSearch, false, ""};
    EXPECT_EQ(BuildQueryTarget(input, registry), "a%20b");
    registry.AddKey(DesktopSearchApiKey);
    EXPECT_EQ(BuildQueryTarget(input, registry), "a%20b");
}

TEST(QueryTarget, DesktopSearchUrlIsReadAtEverySearch) {
    FakeRegistry registry;
    registry.SetValue(DesktopSearchApiKey, DesktopSearchUrlValue, StringValue("http://one/?q="));
    const QueryInput input{"x", engine::DesktopSearch, false, ""};
    EXPECT_EQ(BuildQueryTarget(input, registry), "http://one/?q=x");
    registry.SetValue(DesktopSearchApiKey, DesktopSearchUrlValue, StringValue("http://two/?q="));
    EXPECT_EQ(BuildQueryTarget(input, registry), "http://two/?q=x");
}

// A missing value is tolerated, but one that is present as an integer is an error the caller must
// be ready to catch.
TEST(QueryTarget, DesktopSearchUrlOfWrongTypeThrows) {
    FakeRegistry registry;
    RegValue number;
    number.type = RegValueType::Integer;
    number.number = 4664;
    registry.SetValue(DesktopSearchApiKey, DesktopSearchUrlValue, number);
    const QueryInput input{"x", engine::DesktopSearch, false, ""};
    EXPECT_THROW(BuildQueryTarget(input, registry), AppError);
    // Shift turns the same text into an address; the registry is not consulted.
    const QueryInput shifted{"x", engine::DesktopSearch, true, ""};
    // The wrong-typed value is still in place, so a read of it on the Shift path would throw and
    // fail the test.
    EXPECT_EQ(BuildQueryTarget(shifted, registry), "http://x");
}

} // namespace
} // namespace quillet
