// settings.ini: which key each field lives under, defaults, and the save order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/AppError.h"
#include "settings/SettingsStore.h"
#include "tests/support/TempFolder.h"

namespace quillet {
namespace {

using namespace std::chrono;
using test::TempFolder;

const ShortDateFormat Us{"%m/%d/%y"};
// Passed in as the current date wherever settings are loaded, so the default FirstRunDate does not
// depend on the day the tests run.
constexpr year_month_day Today = 2024y / 3 / 15;

// Compares field by field with EXPECT, so one failure does not hide the next. A field added to
// Settings has to be added here too, or its differences pass unnoticed in the tests that use this.
void ExpectSame(const Settings& a, const Settings& b) {
    EXPECT_EQ(a.Ctrl, b.Ctrl);
    EXPECT_EQ(a.Alt, b.Alt);
    EXPECT_EQ(a.Shift, b.Shift);
    EXPECT_EQ(a.Win, b.Win);
    EXPECT_EQ(a.hotkeyIndex, b.hotkeyIndex);
    EXPECT_EQ(a.RunOnStartup, b.RunOnStartup);
    EXPECT_EQ(a.UseClipboard, b.UseClipboard);
    EXPECT_EQ(a.KeepHistory, b.KeepHistory);
    EXPECT_EQ(a.numSearches, b.numSearches);
    EXPECT_EQ(a.secsSavedPerSearch, b.secsSavedPerSearch);
    EXPECT_EQ(a.totalSecsSaved, b.totalSecsSaved);
    EXPECT_TRUE(a.FirstRunDate == b.FirstRunDate);
}

// Lines of the file that hold "key=" for the key, whatever its case.
int CountKey(const std::string& text, const std::string& key) {
    // tolower is defined only for unsigned char values and EOF, so the inner lambda takes unsigned
    // char and a byte above 0x7F does not arrive as a negative number.
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    // The newline put in front lets a key on the first line match like the others, and the
    // needle's own newline ties a match to the start of a line: a key named PerSearch would not be
    // found inside secsSavedPerSearch=.
    const std::string body = "\n" + lower(text);
    const std::string needle = "\n" + lower(key) + "=";
    int n = 0;
    for (std::size_t pos = body.find(needle); pos != std::string::npos; pos = body.find(needle, pos + 1)) ++n;
    return n;
}

// The other default values come from Settings itself; the date is the one field that has to be
// filled in from outside.
Settings Defaults() {
    Settings s;
    s.FirstRunDate = Today;
    return s;
}

// The keys stand in the order SaveSettings writes them, because in a file without them each new
// key goes after the last one of its section. customURL and btnHint are absent, as they belong to
// the custom engine. hotkeyIndex counts letters from A as 0, so 18 is S.
const std::string FreshDefaults = "[QuilletBar]\n"
                                  "SearchEngine=0\n"
                                  "RunOnStartup=1\n"
                                  "UseClipboard=1\n"
                                  "KeepHistory=1\n"
                                  "numSearches=0\n"
                                  "secsSavedPerSearch=6\n"
                                  "totalSecsSaved=0\n"
                                  "FirstRunDate=03/15/24\n"
                                  "[Hotkey]\n"
                                  "Ctrl=0\n"
                                  "Alt=0\n"
                                  "Shift=0\n"
                                  "Win=1\n"
                                  "hotkeyIndex=18\n";

TEST(SettingsStore, OpensSettingsIniInTheAppFolder) {
    TempFolder dir;
    // The folder comes with a trailing slash here and without one in the other tests; both forms
    // have to lead to the same path.
    const std::string appDir = dir.path().string() + "/";
    EXPECT_EQ(OpenSettings(appDir).path(), dir / "settings.ini");
}

TEST(SettingsStore, EmptyFileLoadsDefaultsAndSavesEveryKeyButTheCustomOnes) {
    TempFolder dir;
    TempFolder::Write(dir / "settings.ini", "");
    ProfileFile file = OpenSettings(dir.path());
    const Settings loaded = LoadSettings(file, Us, Today);
    ExpectSame(loaded, Defaults());
    const SavedEngine engine = LoadSavedEngine(file);
    EXPECT_EQ(engine.engine, engine::Google);
    EXPECT_EQ(engine.btnHint, "");
    EXPECT_EQ(engine.customURL, "");

    SaveSettings(file, loaded, engine::Google, "Google Search (Click or press F1 to change)", "", Us);
    EXPECT_EQ(TempFolder::Read(dir / "settings.ini"), FreshDefaults);
}

TEST(SettingsStore, MissingFileIsCreatedInTheSaveOrder) {
    TempFolder dir;
    ProfileFile file = OpenSettings(dir.path());
    const Settings loaded = LoadSettings(file, Us, Today);
    ExpectSame(loaded, Defaults());
    // Loading must leave the disk alone; the file appears with the first save.
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.ini"));
    SaveSettings(file, loaded, engine::Google, "ignored", "ignored", Us);
    EXPECT_EQ(TempFolder::Read(dir / "settings.ini"), FreshDefaults);
}

TEST(SettingsStore, CustomEngineKeysFollowTheEngine) {
    TempFolder dir;
    ProfileFile file = OpenSettings(dir.path());
    SaveSettings(file, Defaults(), engine::Custom, "MyEngine Search (Click or press F1 to change)",
                 "http://my.example/?q=*", Us);
    const std::string text = TempFolder::Read(dir / "settings.ini");
    // Cut off before RunOnStartup to check just the lines that depend on the engine: SearchEngine
    // first, then customURL, then btnHint.
    EXPECT_EQ(text.substr(0, text.find("RunOnStartup")),
              "[QuilletBar]\nSearchEngine=6\ncustomURL=http://my.example/?q=*\n"
              "btnHint=MyEngine Search (Click or press F1 to change)\n");

    const SavedEngine saved = LoadSavedEngine(OpenSettings(dir.path()));
    EXPECT_EQ(saved.engine, engine::Custom);
    EXPECT_EQ(saved.btnHint, "MyEngine Search (Click or press F1 to change)");
    EXPECT_EQ(saved.customURL, "http://my.example/?q=*");
}

// Leaving the custom engine keeps its old keys as they were, and they are not read.
TEST(SettingsStore, OtherEnginesLeaveTheCustomKeysAlone) {
    TempFolder dir;
    TempFolder::Write(dir / "settings.ini", "[QuilletBar]\nSearchEngine=6\nbtnHint=Old hint\ncustomURL=http://old/*\n");
    ProfileFile file = OpenSettings(dir.path());
    SaveSettings(file, Defaults(), engine::WikiPedia, "hint", "http://new/*", Us);
    const std::string text = TempFolder::Read(dir / "settings.ini");
    // SearchEngine is rewritten in place from 6 to 7 and the two lines under it keep their old
    // text, although the save was given a new hint and address.
    EXPECT_NE(text.find("SearchEngine=7\nbtnHint=Old hint\ncustomURL=http://old/*\n"), std::string::npos) << text;

    const SavedEngine saved = LoadSavedEngine(OpenSettings(dir.path()));
    EXPECT_EQ(saved.engine, engine::WikiPedia);
    // The old hint is still in the file, but LoadSavedEngine hands it out only when the engine is
    // the custom one.
    EXPECT_EQ(saved.btnHint, "");
    EXPECT_EQ(saved.customURL, "");
}

TEST(SettingsStore, EveryFieldReadFromItsKey) {
    TempFolder dir;
    // Mixed case on purpose: names match without regard to case.
    TempFolder::Write(dir / "settings.ini",
                      "[hotkey]\nCTRL=1\nalt=1\nShift=1\nWin=0\nHOTKEYINDEX=25\n"
                      "[quilletbar]\nrunonstartup=0\nUseClipboard=0\nKeepHistory=0\nnumSearches=1234\n"
                      "secsSavedPerSearch=9\ntotalSecsSaved=11106\nFirstRunDate=07/04/07\nSearchEngine=8\n");
    const ProfileFile file = OpenSettings(dir.path());
    // The values in the file all differ from their defaults, so a field that was not read shows up
    // as a mismatch. The engine is checked apart, since LoadSavedEngine returns it and ExpectSame
    // does not cover it.
    Settings expected;
    expected.Ctrl = expected.Alt = expected.Shift = true;
    expected.Win = false;
    expected.hotkeyIndex = 25;
    expected.RunOnStartup = expected.UseClipboard = expected.KeepHistory = false;
    expected.numSearches = 1234;
    expected.secsSavedPerSearch = 9;
    expected.totalSecsSaved = 11106;
    expected.FirstRunDate = 2007y / 7 / 4;
    ExpectSame(LoadSettings(file, Us, Today), expected);
    EXPECT_EQ(LoadSavedEngine(file).engine, engine::Dictionary);
}

// Keys in the wrong section are not found there.
TEST(SettingsStore, SectionsAreNotMixedUp) {
    TempFolder dir;
    // Each key stands under the other section's header with a value unlike its default, such as
    // hotkeyIndex=3 against 18, so a lookup that ignored sections would change the result.
    TempFolder::Write(dir / "settings.ini", "[QuilletBar]\nWin=0\nhotkeyIndex=3\n[Hotkey]\nKeepHistory=0\nSearchEngine=2\n");
    const ProfileFile file = OpenSettings(dir.path());
    ExpectSame(LoadSettings(file, Us, Today), Defaults());
    EXPECT_EQ(LoadSavedEngine(file).engine, engine::Google);
}

TEST(SettingsStore, SaveThenLoadGivesTheSameSettings) {
    TempFolder dir;
    Settings s;
    s.Ctrl = true;
    s.Shift = true;
    s.Win = false;
    s.hotkeyIndex = 0;
    s.RunOnStartup = false;
    s.KeepHistory = false;
    s.numSearches = -2147483647 - 1; // the counters wrap; whatever they hold comes back
    s.secsSavedPerSearch = 120;
    s.totalSecsSaved = 2147483647;
    s.FirstRunDate = 1999y / 12 / 31;
    // All rounds use one folder, so from the second on the file still holds the date in the
    // previous pattern and the save has to replace it. Today, the fallback, is not the saved date,
    // so a date that failed to parse would be noticed. With %y the year is stored as 99 and must
    // come back as 1999.
    for (const char* pattern : {"%m/%d/%y", "%d.%m.%Y", "%Y-%m-%d"}) {
        ProfileFile file = OpenSettings(dir.path());
        SaveSettings(file, s, engine::AOL, "", "", ShortDateFormat{pattern});
        ExpectSame(LoadSettings(OpenSettings(dir.path()), ShortDateFormat{pattern}, Today), s);
    }
}

TEST(SettingsStore, RunOnStartUpWrittenByHandIsReadAndUpdatedInPlace) {
    TempFolder dir;
    TempFolder::Write(dir / "settings.ini", "[QuilletBar]\nRunOnStartUp=0\n");
    ProfileFile file = OpenSettings(dir.path());
    Settings s = LoadSettings(file, Us, Today);
    EXPECT_FALSE(s.RunOnStartup);
    SaveSettings(file, s, engine::Google, "", "", Us);
    std::string text = TempFolder::Read(dir / "settings.ini");
    // A save that missed the old line because of its capital U would add a second line for the
    // key, and the count would be 2.
    EXPECT_EQ(CountKey(text, "RunOnStartup"), 1) << text;
    EXPECT_NE(text.find("\nRunOnStartUp=0\n"), std::string::npos) << text;

    s.RunOnStartup = true;
    SaveSettings(file, s, engine::Google, "", "", Us);
    text = TempFolder::Read(dir / "settings.ini");
    EXPECT_EQ(CountKey(text, "RunOnStartup"), 1) << text;
    EXPECT_NE(text.find("\nRunOnStartUp=1\n"), std::string::npos) << text;
}

struct FieldCase {
    const char* label;
    std::string line; // in its section
    const char* section;
    Settings expected;
    const char* savedLine; // how it comes back at exit
};

std::ostream& operator<<(std::ostream& os, const FieldCase& c) { return os << c.label; }

// Starts from Defaults and changes what the row's line is meant to alter, so the other fields are
// checked for their defaults. Lambdas without captures convert to the plain function pointer taken
// here.
Settings With(void (*change)(Settings&)) {
    Settings s = Defaults();
    change(s);
    return s;
}

class HandWrittenValue : public ::testing::TestWithParam<FieldCase> {};

TEST_P(HandWrittenValue, ReadAndSavedBack) {
    TempFolder dir;
    const FieldCase& c = GetParam();
    TempFolder::Write(dir / "settings.ini", "[" + std::string(c.section) + "]\n" + c.line + "\n");
    ProfileFile file = OpenSettings(dir.path());
    const Settings s = LoadSettings(file, Us, Today);
    ExpectSame(s, c.expected);
    SaveSettings(file, s, engine::Google, "", "", Us);
    const std::string text = TempFolder::Read(dir / "settings.ini");
    // The newlines on both sides demand a whole line; without the last one, hotkeyIndex=1 would
    // also match hotkeyIndex=18.
    EXPECT_NE(text.find(std::string("\n") + c.savedLine + "\n"), std::string::npos) << text;
    // Rows whose value is kept, such as hotkeyIndex=25, have nothing to disappear. In the empty
    // date row the newline after the line matters: FirstRunDate= alone also begins the new
    // FirstRunDate=03/15/24.
    if (c.line != c.savedLine) {
        EXPECT_EQ(text.find(c.line + "\n"), std::string::npos) << "the old value is gone: " << text;
    }
}

// A value that cannot be taken falls back to the field's default, and the next save writes that
// default over it. Hex is taken: 0x0A loads as 10 and is saved in decimal. 26 is the first letter
// number past the range, Z being 25. 99999999999 does not fit an int, so the counter loads as 0
// and not as a cut-off number. A date has to fit the whole pattern and exist: 02/30/23 fails, and
// so does a good date followed by a time.
INSTANTIATE_TEST_SUITE_P(
    Edges, HandWrittenValue,
    ::testing::Values(
        FieldCase{"hex hotkey", "hotkeyIndex=0x0A", "Hotkey", With([](Settings& s) { s.hotkeyIndex = 10; }),
                  "hotkeyIndex=10"},
        FieldCase{"word hotkey", "hotkeyIndex=ten", "Hotkey", Defaults(), "hotkeyIndex=18"},
        // A letter number outside A to Z falls back to S, as a word does: no key code or caption
        // letter is ever computed from it.
        FieldCase{"negative hotkey", "hotkeyIndex=-3", "Hotkey", Defaults(), "hotkeyIndex=18"},
        FieldCase{"hotkey past Z", "hotkeyIndex=26", "Hotkey", Defaults(), "hotkeyIndex=18"},
        FieldCase{"huge hotkey", "hotkeyIndex=100000", "Hotkey", Defaults(), "hotkeyIndex=18"},
        FieldCase{"largest hotkey", "hotkeyIndex=2147483647", "Hotkey", Defaults(), "hotkeyIndex=18"},
        FieldCase{"smallest hotkey", "hotkeyIndex=-2147483648", "Hotkey", Defaults(), "hotkeyIndex=18"},
        FieldCase{"hotkey A", "hotkeyIndex=0", "Hotkey", With([](Settings& s) { s.hotkeyIndex = 0; }),
                  "hotkeyIndex=0"},
        FieldCase{"hotkey Z", "hotkeyIndex=25", "Hotkey", With([](Settings& s) { s.hotkeyIndex = 25; }),
                  "hotkeyIndex=25"},
        // The estimate keeps what the Options dialog can store (a negative number typed and
        // confirmed with Enter); the counters wrap by design.
        FieldCase{"negative estimate kept", "secsSavedPerSearch=-5", "QuilletBar",
                  With([](Settings& s) { s.secsSavedPerSearch = -5; }), "secsSavedPerSearch=-5"},
        FieldCase{"largest total kept", "totalSecsSaved=2147483647", "QuilletBar",
                  With([](Settings& s) { s.totalSecsSaved = 2147483647; }), "totalSecsSaved=2147483647"},
        FieldCase{"boolean two", "KeepHistory=2", "QuilletBar", Defaults(), "KeepHistory=1"},
        FieldCase{"boolean junk", "Ctrl=yes", "Hotkey", Defaults(), "Ctrl=0"},
        FieldCase{"counter overflow", "numSearches=99999999999", "QuilletBar", Defaults(), "numSearches=0"},
        FieldCase{"date in another format", "FirstRunDate=2023-01-02", "QuilletBar", Defaults(),
                  "FirstRunDate=03/15/24"},
        FieldCase{"empty date", "FirstRunDate=", "QuilletBar", Defaults(), "FirstRunDate=03/15/24"},
        FieldCase{"impossible date", "FirstRunDate=02/30/23", "QuilletBar", Defaults(), "FirstRunDate=03/15/24"},
        FieldCase{"date with a time", "FirstRunDate=01/02/23 10:00:00", "QuilletBar", Defaults(),
                  "FirstRunDate=03/15/24"}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

TEST(SettingsStore, SavedEngineIsReadAsWritten) {
    TempFolder dir;
    // No range applies here: 9, -1 and 42 come back as written, while a word or a missing line
    // gives 0. 0x6 is hex for 6, the custom engine, so that row alone also returns the hint and
    // address.
    for (const auto& [text, expected] : std::vector<std::pair<std::string, EngineIndex>>{
             {"", 0}, {"SearchEngine=9", 9}, {"SearchEngine=-1", -1}, {"SearchEngine=42", 42},
             {"SearchEngine=five", 0}, {"SearchEngine=0x6", 6}}) {
        TempFolder::Write(dir / "settings.ini", "[QuilletBar]\n" + text + "\nbtnHint=h\ncustomURL=u\n");
        const SavedEngine saved = LoadSavedEngine(OpenSettings(dir.path()));
        EXPECT_EQ(saved.engine, expected) << text;
        EXPECT_EQ(saved.btnHint, expected == 6 ? "h" : "") << text;
        EXPECT_EQ(saved.customURL, expected == 6 ? "u" : "") << text;
    }
}

// After a search only the counters are written; whatever else the file holds stays as it was.
TEST(SettingsStore, SaveCountersWritesTheTwoCountersOnly) {
    TempFolder dir;
    // numSearches is there to be replaced and totalSecsSaved is missing, so its new line has to go
    // to the end of [QuilletBar], ahead of [Other].
    const std::string before = "; kept\n[Hotkey]\nhotkeyIndex=3\n[QuilletBar]\nnumSearches=4\nKeepHistory=0\n"
                               "secsSavedPerSearch=9\n[Other]\nx=y\n";
    TempFolder::Write(dir / "settings.ini", before);
    ProfileFile file = OpenSettings(dir.path());
    Settings s = LoadSettings(file, Us, Today);
    s.numSearches = 5;
    s.totalSecsSaved = -2147483647 - 1; // wrapped
    s.hotkeyIndex = 7;                   // not a counter: not written
    SaveCounters(file, s);
    EXPECT_EQ(TempFolder::Read(dir / "settings.ini"),
              "; kept\n[Hotkey]\nhotkeyIndex=3\n[QuilletBar]\nnumSearches=5\nKeepHistory=0\n"
              "secsSavedPerSearch=9\ntotalSecsSaved=-2147483648\n[Other]\nx=y\n");
    const Settings again = LoadSettings(OpenSettings(dir.path()), Us, Today);
    EXPECT_EQ(again.numSearches, 5);
    EXPECT_EQ(again.totalSecsSaved, -2147483647 - 1);
    // The save left no temporary or backup file beside settings.ini.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"settings.ini"});
}

TEST(SettingsStore, SaveCountersCreatesAMissingFileAndReportsAnUnwritableOne) {
    TempFolder dir;
    ProfileFile file = OpenSettings(dir.path());
    Settings s = Defaults();
    s.numSearches = 1;
    s.totalSecsSaved = 6;
    SaveCounters(file, s);
    EXPECT_EQ(TempFolder::Read(dir / "settings.ini"), "[QuilletBar]\nnumSearches=1\ntotalSecsSaved=6\n");

    TempFolder::Write(dir / "plain", "x");
    // A regular file takes the place of the app folder. Opening stands outside the try block
    // because it must not throw; the error has to come from SaveCounters.
    ProfileFile inAFile = OpenSettings(dir / "plain");
    try {
        SaveCounters(inAFile, s);
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + (dir / "plain" / "settings.ini").string());
    }
}

// A save that cannot write stops at its first key and reports the file.
TEST(SettingsStore, UnwritableFileStopsTheSave) {
    TempFolder dir;
    TempFolder::Write(dir / "plain", "x");
    const auto folder = dir / "plain";
    ProfileFile file = OpenSettings(folder);
    try {
        SaveSettings(file, Defaults(), engine::Google, "", "", Us);
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + (folder / "settings.ini").string());
    }
}

// settings.ini as a folder: it cannot be read or replaced, and it is left as it was.
TEST(SettingsStore, SettingsPathThatIsAFolder) {
    TempFolder dir;
    std::filesystem::create_directory(dir / "settings.ini");
    // With a file inside, the folder's contents can be checked for loss afterwards, and a plain
    // remove could not clear it away.
    TempFolder::Write(dir / "settings.ini" / "inside", "keep");
    ProfileFile file = OpenSettings(dir.path());
    // A folder in place of the file loads as if there were no file, with defaults and no
    // exception; the save is what throws.
    ExpectSame(LoadSettings(file, Us, Today), Defaults());
    EXPECT_THROW(SaveSettings(file, Defaults(), engine::Google, "", "", Us), AppError);
    EXPECT_EQ(TempFolder::Read(dir / "settings.ini" / "inside"), "keep");
}

} // namespace
} // namespace quillet
