/*
 * Drives one entered text through the dispatcher and checks what it did to the launcher, the
 * counters and the history. The file probe comes first: a hit is revealed and ends the matter,
 * while a miss becomes an address that is opened, counted and recorded. Fakes stand in for files,
 * registry and launcher, while settings and history are the real types and carry the state from
 * one Enter to the next.
 */
#include <gtest/gtest.h>

#include "Fakes.h"
#include "core/AppError.h"
#include "core/DesktopSearch.h"
#include "core/History.h"
#include "core/QueryDispatch.h"
#include "core/Settings.h"
#include "tests/support/TempFolder.h"

namespace quillet {
namespace {

using test::FakeFileProbe;
using test::FakeRegistry;
using test::RecordingLauncher;

// The Google template with its placeholder replaced by nothing, hence "q=" directly followed by
// "&".
const std::string GoogleEmpty = "https://www.google.com/search?hl=en&lr=&ie=UTF-8&oe=UTF-8&q=&btnG=Google+Search";

class Dispatch : public ::testing::Test {
protected:
    // Packs the arguments as the bar would and passes the fixture's own settings and history, so
    // their changes remain visible to the test afterwards.
    DispatchResult Enter(std::string text, EngineIndex engine = engine::Google, bool shift = false,
                         std::string customTemplate = {}) {
        const QueryInput input{std::move(text), engine, shift, std::move(customTemplate)};
        return DispatchQuery(input, settings, history, DispatchServices{files, registry, launcher});
    }

    // Compares with the values from SetUp. The cursor matters too: recording would move it from 0
    // to -1 even where the list looked right.
    void ExpectNothingCounted() const {
        EXPECT_EQ(settings.numSearches, 40);
        EXPECT_EQ(settings.totalSecsSaved, 400);
        EXPECT_EQ(history.entries(), (HistoryList{"older"}));
        EXPECT_EQ(history.historyCursor(), 0);
    }

    void SetUp() override {
        settings.numSearches = 40;
        settings.totalSecsSaved = 400;
        // Neither 0 nor 1, so that a total grown by the wrong amount is noticed.
        settings.secsSavedPerSearch = 7;
        history.RecordSearch("older");
        // A cursor left where the arrows put it, so that recording is visible.
        history.RecallHistory(KeyUp, true);
    }

    test::TempFolder folder;
    Settings settings;
    // Built from folder, which therefore has to be declared before it.
    History history{folder / "history.dat"};
    // The two texts that count as existing files; anything else is a miss.
    FakeFileProbe files{{"/home/u/report.txt", "a*b"}};
    FakeRegistry registry;
    RecordingLauncher launcher;
};

TEST_F(Dispatch, SearchOpensCountsRecordsAndHides) {
    const DispatchResult r = Enter("cats and dogs");
    const std::string target =
        "https://www.google.com/search?hl=en&lr=&ie=UTF-8&oe=UTF-8&q=cats%20and%20dogs&btnG=Google+Search";
    EXPECT_EQ(r.outcome, DispatchOutcome::Searched);
    EXPECT_EQ(r.target, target);
    EXPECT_TRUE(r.hideBar);
    EXPECT_EQ(launcher.opened, std::vector<std::string>{target});
    EXPECT_TRUE(launcher.revealed.empty());
    EXPECT_EQ(settings.numSearches, 41);
    // 400 + 7 for one search.
    EXPECT_EQ(settings.totalSecsSaved, 407);
    // The typed text, not the target, goes to the front of the history.
    EXPECT_EQ(history.entries(), (HistoryList{"cats and dogs", "older"}));
    EXPECT_EQ(history.historyCursor(), -1);
}

// An empty box is no special case: it opens the engine with an empty query, and the empty text
// takes its place in the history.
TEST_F(Dispatch, EmptyBoxSearchesAndRecordsAnEmptyEntry) {
    const DispatchResult r = Enter("");
    EXPECT_EQ(launcher.opened, std::vector<std::string>{GoogleEmpty});
    EXPECT_EQ(r.target, GoogleEmpty);
    EXPECT_EQ(settings.numSearches, 41);
    EXPECT_EQ(history.entries(), (HistoryList{"", "older"}));
}

TEST_F(Dispatch, DuplicatesAreRecordedAgain) {
    Enter("older");
    Enter("older");
    EXPECT_EQ(history.entries(), (HistoryList{"older", "older", "older"}));
}

TEST_F(Dispatch, HistoryOffStillCounts) {
    // Switches off recording only; the counters still move, and the cursor stays at 0 because the
    // history is not touched.
    settings.KeepHistory = false;
    Enter("x");
    EXPECT_EQ(launcher.opened.size(), 1u);
    EXPECT_EQ(settings.numSearches, 41);
    EXPECT_EQ(settings.totalSecsSaved, 407);
    EXPECT_EQ(history.entries(), (HistoryList{"older"}));
    EXPECT_EQ(history.historyCursor(), 0);
}

TEST_F(Dispatch, ExistingFileIsRevealedAndNothingElseHappens) {
    // Shift makes no difference here, since the file test comes before the choice between address
    // and search.
    for (const bool shift : {false, true}) {
        launcher.opened.clear();
        launcher.revealed.clear();
        const DispatchResult r = Enter("/home/u/report.txt", engine::Google, shift);
        EXPECT_EQ(r.outcome, DispatchOutcome::Revealed);
        // The fake puts "/found/" before the text, which explains the double slash and proves that
        // the probe's answer is used, not the typed text.
        EXPECT_EQ(r.target, "/found//home/u/report.txt");
        EXPECT_FALSE(r.hideBar);
        EXPECT_EQ(launcher.revealed, std::vector<std::string>{"/found//home/u/report.txt"});
        EXPECT_TRUE(launcher.opened.empty());
        ExpectNothingCounted();
    }
}

TEST_F(Dispatch, WildcardTextIsProbedRaw) {
    // A matching file is revealed; otherwise the same text is searched for.
    Enter("a*b");
    EXPECT_EQ(launcher.revealed, std::vector<std::string>{"/found/a*b"});
    Enter("a*c");
    // Both texts reach the probe with their star intact, and the star also stays unescaped in the
    // search address.
    EXPECT_EQ(files.asked, (std::vector<std::string>{"a*b", "a*c"}));
    ASSERT_EQ(launcher.opened.size(), 1u);
    EXPECT_NE(launcher.opened[0].find("q=a*c&"), std::string::npos) << launcher.opened[0];
}

TEST_F(Dispatch, ShiftOpensTheAddressAndCountsIt) {
    // With Shift the text itself becomes the address, so the Dictionary engine plays no part.
    const DispatchResult r = Enter("abc", engine::Dictionary, true);
    EXPECT_EQ(launcher.opened, std::vector<std::string>{"http://abc"});
    EXPECT_EQ(r.target, "http://abc");
    EXPECT_TRUE(r.hideBar);
    EXPECT_EQ(settings.numSearches, 41);
    EXPECT_EQ(history.entries(), (HistoryList{"abc", "older"}));
}

TEST_F(Dispatch, EmptyTargetsAreStillOpenedCountedAndRecorded) {
    // Indexes without a template give an empty target, which is still handled like a search: three
    // of them make 40 + 3 = 43 searches and 400 + 3 * 7 = 421 seconds.
    for (const EngineIndex e : {-1, 11, -5}) {
        Enter("q", e);
    }
    EXPECT_EQ(launcher.opened, (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(settings.numSearches, 43);
    EXPECT_EQ(settings.totalSecsSaved, 421);
    EXPECT_EQ(history.entries(), (HistoryList{"q", "q", "q", "older"}));
}

TEST_F(Dispatch, CustomEngineUsesTheTemplateOfTheBar) {
    Enter("a&b", engine::Custom, false, "https://example.org/?s=*");
    // The typed "&" becomes %26, otherwise it would end the s parameter early.
    EXPECT_EQ(launcher.opened, std::vector<std::string>{"https://example.org/?s=a%26b"});
}

// The address is built before anything is opened or counted, so an error there leaves launcher,
// counters and history as they were.
TEST_F(Dispatch, DesktopSearchUrlOfWrongTypeAbandonsTheSearch) {
    RegValue v;
    v.type = RegValueType::Binary;
    v.bytes = {1, 2, 3};
    registry.SetValue(DesktopSearchApiKey, DesktopSearchUrlValue, v);
    try {
        Enter("notes", engine::DesktopSearch);
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        EXPECT_STREQ(e.what(), "Invalid data type for 'search_url'");
    }
    EXPECT_TRUE(launcher.opened.empty());
    ExpectNothingCounted();
}

TEST_F(Dispatch, EstimateOfZeroCountsWithoutGrowingTheTotal) {
    settings.secsSavedPerSearch = 0;
    Enter("x");
    Enter("y");
    EXPECT_EQ(settings.numSearches, 42);
    EXPECT_EQ(settings.totalSecsSaved, 400);
}

} // namespace
} // namespace quillet
