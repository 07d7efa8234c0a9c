// Keywords that pick the engine of one search, and what Enter does with "keyword query".
#include <gtest/gtest.h>

#include "Fakes.h"
#include "core/History.h"
#include "core/KeywordEngines.h"
#include "core/QueryDispatch.h"
#include "core/Settings.h"
#include "tests/support/TempFolder.h"

namespace quillet {
namespace {

using test::FakeFileProbe;
using test::FakeRegistry;
using test::RecordingLauncher;

// The "*" marks where the encoded query goes. Keyword lines refer to these engines by name, in any
// letter case.
const std::vector<CustomEngineLine> Customs{
    {"DuckDuckGo", "https://duckduckgo.com/?q=*"},
    {"Man_Pages", "https://manpages.debian.org/jump?q=*"},
};

// Builds a table over the custom engines above. Desktop search is off unless asked for, and
// keywords for it are then left out.
KeywordTable Table(const std::vector<KeywordLine>& lines, bool desktopSearch = false) {
    return KeywordTable(lines, Customs, desktopSearch);
}

// Both halves of a line ignore case: "Mp" is found as "mP", and its engine "man_pages" finds
// Man_Pages. The hint shows the engine's name as the engine list spells it, not as the keyword
// line does.
TEST(KeywordTable, FindsKeywordsWhateverTheirCaseAndShape) {
    const KeywordTable table = Table({{"dd", "DuckDuckGo"}, {"!w", "WikiPedia"}, {"Mp", "man_pages"}, {"ü", "google"},
                                      {"gd", "Google Desktop"}});
    // Find returns null for an unknown keyword, so each first lookup is an ASSERT that guards the
    // dereferences after it.
    ASSERT_NE(table.Find("DD"), nullptr);
    EXPECT_EQ(table.Find("DD")->engine, engine::Custom);
    EXPECT_EQ(table.Find("dd")->customTemplate, "https://duckduckgo.com/?q=*");
    EXPECT_EQ(table.Find("dd")->hint, "DuckDuckGo Search (Click or press F1 to change)");
    ASSERT_NE(table.Find("!W"), nullptr);
    EXPECT_EQ(table.Find("!w")->engine, engine::WikiPedia);
    ASSERT_NE(table.Find("mP"), nullptr);
    EXPECT_EQ(table.Find("mp")->customTemplate, "https://manpages.debian.org/jump?q=*");
    ASSERT_NE(table.Find("ü"), nullptr);
    EXPECT_EQ(table.Find("ü")->engine, engine::Google);
    EXPECT_EQ(table.Find("ü")->hint, "Google Search (Click or press F1 to change)");
    // Not set up here: as absent from the menu.
    EXPECT_EQ(table.Find("gd"), nullptr);
    // The whole keyword must match: "w" does not find "!w", and "d" does not find "dd".
    EXPECT_EQ(table.Find("w"), nullptr);
    EXPECT_EQ(table.Find("d"), nullptr);
}

// The same kind of line gives null in the test above, where the flag is off.
TEST(KeywordTable, DesktopSearchIsAnEngineOnceSetUp) {
    const KeywordTable table = Table({{"gd", "google desktop"}}, true);
    ASSERT_NE(table.Find("gd"), nullptr);
    EXPECT_EQ(table.Find("gd")->engine, engine::DesktopSearch);
}

TEST(KeywordTable, LeavesOutUnknownEnginesAndBadKeywordsAndKeepsTheFirstOfTwins) {
    // "W" and "w" are twins, so the later Google line is ignored and WikiPedia stays.
    const KeywordTable table = Table({{"x", "Bing"},
                                      {"two words", "Google"},
                                      {"", "Google"},
                                      {"a=b", "Google"},
                                      {"W", "WikiPedia"},
                                      {"w", "Google"},
                                      {"x", "Yahoo"}});
    ASSERT_NE(table.Find("w"), nullptr);
    EXPECT_EQ(table.Find("w")->engine, engine::WikiPedia);
    // The first line of "x" names no engine: the keyword is not defined, whatever follows.
    EXPECT_EQ(table.Find("x"), nullptr);
    // A bad keyword is dropped whole, not cut down to its valid start: neither "two" nor "a" is
    // defined.
    EXPECT_EQ(table.Find("two"), nullptr);
    EXPECT_EQ(table.Find(""), nullptr);
    EXPECT_EQ(table.Find("a"), nullptr);
}

TEST(KeywordTable, MatchesOnlyAKeywordASpaceAndAQuery) {
    // One space ends the keyword and the rest is the query, unless it is blank. So "w  tokyo"
    // gives " tokyo" with its space, while "w   " gives no match. A space before the keyword also
    // prevents a match.
    const KeywordTable table = Table({{"w", "WikiPedia"}, {"!dd", "DuckDuckGo"}});
    struct Row {
        const char* text;
        const char* query; // null: no match
    } rows[] = {
        {"w tokyo", "tokyo"},
        {"W Tokyo tower", "Tokyo tower"},
        {"!dd rust traits", "rust traits"},
        {"w  tokyo", " tokyo"}, // the rest after the one space, as typed
        {"w", nullptr},
        {"w ", nullptr},
        {"w   ", nullptr},
        {"wtokyo", nullptr},
        {" w tokyo", nullptr},
        {"ww tokyo", nullptr},
        {"tokyo w", nullptr},
        {"", nullptr},
    };
    for (const Row& row : rows) {
        const auto match = table.MatchText(row.text);
        if (row.query == nullptr) {
            EXPECT_FALSE(match) << row.text;
        } else {
            ASSERT_TRUE(match) << row.text;
            EXPECT_EQ(match->query, row.query) << row.text;
        }
    }
}

// GoogleTest builds a new fixture for each test, so counts, history and launcher lists start
// afresh, but they add up over several Enter calls within one test.
class KeywordDispatch : public ::testing::Test {
protected:
    DispatchResult Enter(std::string text, bool shift = false, bool ctrl = false) {
        // Google is the engine chosen in the bar, so a target at another engine shows that the
        // keyword took over.
        QueryInput input{std::move(text), engine::Google, shift, {}};
        // Passed by pointer; the table is a fixture member and outlives the call.
        input.keywords = &table;
        input.privateWindow = ctrl;
        return DispatchQuery(input, settings, history, DispatchServices{files, registry, launcher});
    }

    KeywordTable table = Table({{"w", "WikiPedia"}, {"dd", "DuckDuckGo"}, {"notes", "Google"}});
    // Must stay above history, which is initialized from its path; members are built in order of
    // declaration.
    test::TempFolder dir;
    Settings settings;
    History history{dir.path() / "history.dat"};
    // A file named like a keyword search: the whole text is a path.
    FakeFileProbe files{{"notes draft"}};
    FakeRegistry registry;
    RecordingLauncher launcher;
};

TEST_F(KeywordDispatch, SearchesTheRestWithTheKeywordsEngineAndKeepsTheWholeText) {
    // The engine gets "tokyo tower" without the keyword, but history keeps "w tokyo tower", so
    // recalling the entry repeats the same search.
    const DispatchResult result = Enter("w tokyo tower");
    EXPECT_EQ(result.target, "https://en.wikipedia.org/wiki/Special:Search?search=tokyo%20tower");
    EXPECT_TRUE(result.hideBar);
    EXPECT_EQ(launcher.opened, (std::vector<std::string>{result.target}));
    EXPECT_EQ(settings.numSearches, 1);
    EXPECT_EQ(history.entries(), (HistoryList{"w tokyo tower"}));

    // The query is percent-encoded before it replaces the "*": "#" becomes %23, "&" becomes %26
    // and a space %20. Left bare, "#" would start a fragment and "&" a new parameter.
    EXPECT_EQ(Enter("DD C# & co").target, "https://duckduckgo.com/?q=C%23%20%26%20co");
}

TEST_F(KeywordDispatch, AKeywordWithoutAQueryIsSearchedAsTypedWithTheChosenEngine) {
    // The trailing space is not trimmed; it reaches Google as %20.
    EXPECT_EQ(Enter("w ").target,
              "https://www.google.com/search?hl=en&lr=&ie=UTF-8&oe=UTF-8&q=w%20&btnG=Google+Search");
    EXPECT_EQ(Enter("w").target, "https://www.google.com/search?hl=en&lr=&ie=UTF-8&oe=UTF-8&q=w&btnG=Google+Search");
}

TEST_F(KeywordDispatch, ShiftOpensTheWholeTextAndAnExistingFileIsRevealedFirst) {
    EXPECT_EQ(Enter("w tokyo", true).target, "http://w tokyo");

    // "notes" is also a keyword, but the probe knows the whole text as a file, and that wins over
    // a search for "draft".
    const DispatchResult result = Enter("notes draft");
    EXPECT_EQ(result.outcome, DispatchOutcome::Revealed);
    EXPECT_EQ(launcher.revealed, (std::vector<std::string>{"/found/notes draft"}));
    EXPECT_EQ(settings.numSearches, 1); // the Shift+Enter above only
}

// Ctrl changes the launcher call and nothing else checked here: the keyword still picks the
// engine, and the search is counted and recorded in history.
TEST_F(KeywordDispatch, CtrlSearchesInAPrivateWindowAndCountsAsASearch) {
    const DispatchResult result = Enter("w tokyo", false, true);
    EXPECT_EQ(launcher.openedPrivately,
              (std::vector<std::string>{"https://en.wikipedia.org/wiki/Special:Search?search=tokyo"}));
    EXPECT_TRUE(launcher.opened.empty());
    EXPECT_TRUE(result.hideBar);
    EXPECT_EQ(settings.numSearches, 1);
    EXPECT_EQ(history.entries(), (HistoryList{"w tokyo"}));
}

} // namespace
} // namespace quillet
