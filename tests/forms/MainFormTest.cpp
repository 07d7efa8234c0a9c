// The bar's handlers over fake controls: creation, keys, ticker, summon, engine menu, dialogs,
// the exit, close and session-end paths, and the error boxes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "core/DesktopSearch.h"
#include "core/EngineCatalog.h"
#include "core/ReplaceText.h"
#include "core/UrlEncoding.h"
#include "tests/forms/BarRig.h"

namespace quillet::test {
namespace {

// The text at ticker step 0. Many tests compare the box with it to prove that nothing has touched
// the box since creation, and the BeforeTheStep row of BarLateRefusal spells it out again, so a
// change of wording has to be made in both places.
const std::string Welcome = "Welcome to Quillet! Enter a query at any time.";

ShiftState Shift()
{
    ShiftState s;
    s.shift = true;
    return s;
}

// ---- Creation --------------------------------------------------------------------------------

struct CreationCase {
    const char* name;
    // An empty string means that no settings.ini is written at all, which is how the first run is
    // set up; it is not the same as an empty file.
    std::string settingsIni;
    std::string caption;
    int engine;
    std::string hint;
    std::string customTemplate;
    // Compared with the first line of the log, so the hotkey has to be registered before anything
    // else that creation logs.
    std::string registration;
};

// GoogleTest finds PrintTo by argument-dependent lookup and uses it to show the parameter in its
// output. Without it a failing case would be printed as raw bytes instead of its name. The other
// case types below have one for the same reason.
void PrintTo(const CreationCase& c, std::ostream* os)
{
    *os << c.name;
}

class BarCreation : public ::testing::TestWithParam<CreationCase> {};

TEST_P(BarCreation, ComesUpFromTheSavedState)
{
    const CreationCase& c = GetParam();
    BarRig rig;
    if (!c.settingsIni.empty())
        rig.Write("settings.ini", c.settingsIni);
    TfrmMain& bar = rig.Create();

    EXPECT_EQ(rig.window.caption, c.caption);
    EXPECT_EQ(bar.engineIndex(), c.engine);
    // The engine's index doubles as the image index of the button, so one expected number serves
    // for both.
    EXPECT_EQ(rig.btnEngine.image, c.engine);
    EXPECT_EQ(rig.btnEngine.hint, c.hint);
    EXPECT_EQ(bar.customTemplate(), c.customTemplate);
    EXPECT_FALSE(bar.exitRequested());
    ASSERT_FALSE(rig.log.empty());
    EXPECT_EQ(rig.log.front(), c.registration);
    EXPECT_TRUE(rig.hotkey->Active());
    EXPECT_TRUE(rig.hotkey->IsRegistered(0));
    // The ticker's first step ran at once; the face shows the window afterwards.
    EXPECT_EQ(rig.edtSearch.text, Welcome);
    // The welcome is selected in full, so that the first typed character replaces it instead of
    // being added to it.
    EXPECT_TRUE(rig.edtSearch.FullySelected());
    EXPECT_TRUE(bar.tickerRunning());
    EXPECT_EQ(rig.Timer1.interval, 3000);
    // Step 0 is the welcome itself. Each later call of Timer1Timer moves one step on, which is
    // what the ticker tests below count by.
    EXPECT_EQ(bar.tickerStep(), 0);
    EXPECT_FALSE(rig.window.visible);
    // Nothing is reported at start-up.
    EXPECT_TRUE(rig.boxes.calls.empty());
}

// hotkeyIndex counts letters from A: 0 gives A, 16 gives Q, and the default 18 gives S. The saved
// hint loses its mark on the way to the button, "My&Engine" becoming "MyEngine". Engine 9 is kept
// although nothing here says the desktop search is installed, and engine 8 has no name, so its
// hint starts with the space before "Search".
INSTANTIATE_TEST_SUITE_P(
    Forms, BarCreation,
    ::testing::Values(
        CreationCase{"FirstRun", "", " Quillet (Win + S)", 0, "Google Search (Click or press F1 to change)", "",
                     "register 0 Win+S"},
        CreationCase{"SavedCustomEngine",
                     "[QuilletBar]\nSearchEngine=6\nbtnHint=My&Engine Search (Click or press F1 to change)\n"
                     "customURL=https://find.example/?q=*\n[Hotkey]\nWin=0\nCtrl=1\nAlt=1\nhotkeyIndex=16\n",
                     " Quillet (Ctrl + Alt + Q)", 6, "MyEngine Search (Click or press F1 to change)",
                     "https://find.example/?q=*", "register 0 Ctrl+Alt+Q"},
        CreationCase{"DesktopSearchWithoutTheProduct", "[QuilletBar]\nSearchEngine=9\n", " Quillet (Win + S)", 9,
                     "Google Desktop Search (Click or press F1 to change)", "", "register 0 Win+S"},
        CreationCase{"DictionaryNoModifier", "[QuilletBar]\nSearchEngine=8\n[Hotkey]\nWin=0\nhotkeyIndex=0\n",
                     " Quillet (A)", 8, " Search (Click or press F1 to change)", "", "register 0 A"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BarForm, UnreadableHistoryIsReportedAndTheRestOfTheCreationGoesOn)
{
    BarRig rig;
    // A history.dat that exists but cannot be read as a file.
    std::filesystem::create_directories(rig.Path("history.dat"));
    // The entry inside keeps the folder from being empty, so a plain remove of it would fail as
    // well as an attempt to open it as a file.
    TempFolder::Write(rig.Path("history.dat") + "/inside", "a query\r\n");
    rig.Create();

    ASSERT_EQ(rig.boxes.calls.size(), 1u);
    EXPECT_EQ(rig.boxes.calls[0].text, "Cannot open file " + rig.Path("history.dat") + ".");
    EXPECT_EQ(rig.boxes.calls[0].icon, BoxIcon::Error);
    EXPECT_EQ(rig.window.caption, " Quillet (Win + S)");
    EXPECT_EQ(rig.edtSearch.text, Welcome);
    EXPECT_TRUE(rig.hotkey->IsRegistered(0));

    // What this run searched does not replace the unreadable file.
    rig.Type("new");
    // There are two chances to overwrite the history here: the search saves at once, and the
    // closing of the bar may save again. The folder has to outlast both.
    rig.Enter();
    rig.bar->OnBarClosed();
    EXPECT_TRUE(std::filesystem::is_directory(rig.Path("history.dat")));
}

// ---- Keys and clicks -------------------------------------------------------------------------

TEST(BarKeys, EscHidesWithoutStoppingTheTickerOrTouchingTheHotkey)
{
    BarRig rig;
    TfrmMain& bar = rig.Create();
    rig.window.Show();
    rig.Esc();
    EXPECT_FALSE(rig.window.visible);
    // The ticker goes on while the bar is hidden. EscThenTheHotkeyShowsTheStepReached depends on
    // this, because there the steps move on behind the hidden window.
    EXPECT_TRUE(bar.tickerRunning());
    EXPECT_EQ(rig.edtSearch.text, Welcome);
    EXPECT_TRUE(rig.hotkey->IsRegistered(0));

    // Esc is consumed by the form: the box's own handler never sees it.
    int ch = CharEsc;
    bar.FormKeyPress(ch);
    // Setting the character to 0 is how a form's key handler tells that the key has been dealt
    // with.
    EXPECT_EQ(ch, 0);
}

struct CtrlACase {
    const char* name;
    // The brace lists in the rows fill the fields in the order shift, ctrl, alt and held mouse
    // button, so {false, true, true, false} is Ctrl+Alt.
    ShiftState shift;
    bool selects;
};

void PrintTo(const CtrlACase& c, std::ostream* os)
{
    *os << c.name;
}

class BarCtrlA : public ::testing::TestWithParam<CtrlACase> {};

TEST_P(BarCtrlA, SelectsOnlyWithCtrlAlone)
{
    BarRig rig;
    TfrmMain& bar = rig.Create();
    // Turning the timer off ends the welcome, so the text set next is an ordinary one and not a
    // step of the ticker.
    rig.Timer1.enabled = false;
    // Creation left the welcome selected. The rows that expect no selection rely on a newly set
    // text starting out unselected.
    rig.edtSearch.SetText("find me");
    int key = vk::A;
    bar.FormKeyDown(key, GetParam().shift);
    EXPECT_EQ(rig.edtSearch.selected, GetParam().selects);
    EXPECT_EQ(key, vk::A); // the key goes on
}

// Ctrl has to be held with nothing else: a further modifier, or even a mouse button held down,
// stops the selection. The last row is there for that fourth field of the state.
INSTANTIATE_TEST_SUITE_P(Forms, BarCtrlA,
                         ::testing::Values(CtrlACase{"Ctrl", {false, true, false, false}, true},
                                           CtrlACase{"CtrlShift", {true, true, false, false}, false},
                                           CtrlACase{"CtrlAlt", {false, true, true, false}, false},
                                           CtrlACase{"Alt", {false, false, true, false}, false},
                                           CtrlACase{"None", {}, false},
                                           CtrlACase{"CtrlWithAMouseButtonHeld", {false, true, false, true}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BarKeys, F1ReleaseClicksTheEngineButtonWhateverModifiersAreHeld)
{
    for (const ShiftState shift : {ShiftState{}, ShiftState{true, false, false, false},
                                   ShiftState{false, true, false, false}, ShiftState{false, false, true, false},
                                   ShiftState{true, true, true, false}}) {
        // A new bar for each modifier state, because the first F1 stops the ticker and empties the
        // box, and those effects could not be seen a second time on the same bar.
        BarRig rig;
        TfrmMain& bar = rig.Create();
        rig.window.Show();
        int down = vk::F1;
        bar.FormKeyDown(down, shift);
        // Pressing F1 does nothing yet; the menu drops when the key is released. The count is
        // checked after both halves, so a menu opened on the press, or twice in all, fails the
        // test.
        EXPECT_EQ(rig.btnEngine.dropDowns, 0);
        int up = vk::F1;
        bar.FormKeyUp(up, shift);
        EXPECT_EQ(rig.btnEngine.dropDowns, 1);
        // The click stopped the ticker and emptied the box.
        EXPECT_FALSE(bar.tickerRunning());
        EXPECT_EQ(rig.edtSearch.text, "");
    }
}

struct EnterCase {
    const char* name;
    std::string typed;
    // When set, Enter is pressed with Shift, which opens the text as an address instead of
    // searching for it.
    bool shift;
    std::string logged; // empty: the Google search of the welcome text
    // False for a text that names an existing file. Revealing a file is not a search, so the bar
    // stays up, no counter moves and nothing is saved.
    bool searched;
};

void PrintTo(const EnterCase& c, std::ostream* os)
{
    *os << c.name;
}

class BarEnter : public ::testing::TestWithParam<EnterCase> {};

TEST_P(BarEnter, Dispatches)
{
    const EnterCase& c = GetParam();
    BarRig rig;
    // Only the ExistingFile row types exactly this path. The probe compares whole strings, so the
    // texts of the other rows are not taken for files.
    rig.files.files.insert("/srv/notes.txt");
    TfrmMain& bar = rig.Create();
    rig.window.Show();
    rig.Type(c.typed);
    // Read back from the box instead of taken from the case: the row with nothing typed leaves the
    // welcome there, and that is what Enter then sends. In the other rows the first character has
    // replaced the welcome, so this equals the typed text.
    const std::string sent = rig.edtSearch.text;
    rig.log.clear();

    rig.Enter(c.shift ? Shift() : ShiftState{});

    // With logged empty, the expected address is built from what the box held: percent-encoded,
    // then put in place of the star in the template of engine 0. The Query row therefore expects
    // the address for "cats", the row with nothing typed the one for the welcome text.
    const std::string expected = c.logged.empty()
                                     ? "open " + ReplaceText("*", PercentEncodeQuery(sent), BuiltInTemplate(0))
                                     : c.logged;
    EXPECT_EQ(rig.log, EventLog{expected});
    EXPECT_FALSE(bar.tickerRunning());
    // Enter never reaches the box; the text stays.
    EXPECT_EQ(rig.edtSearch.text, sent);
    EXPECT_EQ(rig.window.visible, !c.searched);
    EXPECT_EQ(bar.settings().numSearches, c.searched ? 1 : 0);
    // An assertion and not an expectation, since the front() below must not be called on an empty
    // list.
    ASSERT_EQ(bar.history().entries().size(), c.searched ? 1u : 0u);
    if (c.searched) {
        EXPECT_EQ(bar.history().entries().front(), sent);
        // On disk at once: a crash or a lost display after it keeps the search.
        EXPECT_EQ(rig.Read("history.dat"), sent + "\r\n");
        const std::string ini = rig.Read("settings.ini");
        EXPECT_NE(ini.find("numSearches=1\n"), std::string::npos) << ini;
        // A first run starts from zero seconds saved, and one search adds the default of 6.
        EXPECT_NE(ini.find("totalSecsSaved=6\n"), std::string::npos) << ini;
    } else {
        // Neither file existed before, so finding none now shows that revealing a file saved
        // nothing at all.
        EXPECT_FALSE(rig.Exists("history.dat"));
        EXPECT_FALSE(rig.Exists("settings.ini"));
    }
}

// Each search is saved as it is made: the 20 newest entries, the counters; with the history off
// only the counters, and the history file keeps what it had.
TEST(BarSearchSaved, EachSearchIsOnDiskAtOnce)
{
    for (const bool keepHistory : {true, false}) {
        BarRig rig;
        // The starting counters are picked so that each result differs from a default, and the
        // negative seconds per search show that the sum is signed and may fall below zero.
        rig.Write("settings.ini", std::string("[QuilletBar]\nKeepHistory=") + (keepHistory ? "1" : "0") +
                                      "\nnumSearches=40\nsecsSavedPerSearch=-5\ntotalSecsSaved=100\n");
        rig.Write("history.dat", "from before\r\n");
        rig.Create();
        for (int i = 1; i <= 25; ++i) {
            // Each search hides the bar and leaves its text in the box. Without showing and
            // emptying it again, the next query would be typed after the last one.
            rig.window.Show();
            rig.edtSearch.SetText("");
            rig.Type("q" + std::to_string(i));
            rig.Enter();
        }
        const std::string history = rig.Read("history.dat");
        if (keepHistory) {
            std::string newest;
            // The 25 searches and the one entry from before make 26 in memory. The file takes the
            // first 20 of them, q25 down to q6, so "from before" drops out of the file while the
            // run can still recall it.
            for (int i = 25; i >= 6; --i)
                newest += "q" + std::to_string(i) + "\r\n";
            EXPECT_EQ(history, newest) << "the 20 newest";
            EXPECT_EQ(rig.bar->history().entries().size(), 26u) << "the run still recalls every entry";
        } else {
            EXPECT_EQ(history, "from before\r\n");
        }
        // The searches bring numSearches to 40 + 25 = 65 and totalSecsSaved to 100 + 25 * (-5) =
        // -25. The whole file is compared, so saving a search into an existing file may change
        // these two values but may not add lines for the other settings.
        EXPECT_EQ(rig.Read("settings.ini"), std::string("[QuilletBar]\nKeepHistory=") + (keepHistory ? "1" : "0") +
                                                "\nnumSearches=65\nsecsSavedPerSearch=-5\ntotalSecsSaved=-25\n")
            << "keepHistory=" << keepHistory;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, BarEnter,
    ::testing::Values(EnterCase{"Query", "cats", false, "", true},
                      EnterCase{"TheWelcomeTextItself", "", false, "", true},
                      EnterCase{"ShiftEnterAddress", "abc", true, "open http://abc", true},
                      EnterCase{"ShiftEnterWithWww", "www.example.org", true, "open www.example.org", true},
                      EnterCase{"ExistingFile", "/srv/notes.txt", false, "reveal /srv/notes.txt", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BarKeys, UpAndDownRecallTheHistory)
{
    BarRig rig;
    rig.Write("history.dat", "newest\r\nmiddle\r\noldest\r\n");
    rig.Create();
    rig.Timer1.enabled = false;

    // After creation the position stands on the newest entry, so the first Down passes it and
    // shows "middle". Down from "oldest" wraps round to "newest", but Up at "newest" stays there
    // instead of wrapping to "oldest"; the fourth step checks that.
    const std::vector<std::pair<int, std::string>> steps{
        {vk::Down, "middle"}, {vk::Down, "oldest"}, {vk::Down, "newest"},
        {vk::Up, "newest"},   {vk::Down, "middle"}, {vk::Up, "newest"},
    };
    for (const auto& [key, shown] : steps) {
        // The second argument is the character the key types. The arrows type none, so it is 0 and
        // no character can disturb the recalled text.
        rig.Key(key, 0);
        EXPECT_EQ(rig.edtSearch.text, shown);
        EXPECT_TRUE(rig.edtSearch.selected);
    }
}

TEST(BarKeys, UpAndDownDoNothingWithoutHistoryAndLeaveTheTicker)
{
    BarRig rig;
    rig.Write("history.dat", "kept\r\n");
    // A history file is there, so the arrows would have something to show if KeepHistory=0 were
    // ignored.
    rig.Write("settings.ini", "[QuilletBar]\nKeepHistory=0\n");
    TfrmMain& bar = rig.Create();
    rig.Key(vk::Down, 0);
    rig.Key(vk::Up, 0);
    EXPECT_EQ(rig.edtSearch.text, Welcome);
    EXPECT_TRUE(bar.tickerRunning());
}

TEST(BarKeys, ATypedCharacterStopsTheTicker)
{
    BarRig rig;
    TfrmMain& bar = rig.Create();
    rig.Type("x");
    // The box holds "x" alone and not the welcome with an x after it: the first character takes
    // the place of the ticker's text.
    EXPECT_EQ(rig.edtSearch.text, "x");
    EXPECT_FALSE(bar.tickerRunning());
}

TEST(BarClicks, StopTheRunningTickerOnly)
{
    BarRig rig;
    TfrmMain& bar = rig.Create();
    rig.window.Show();
    // The first click finds the ticker running, so it stops it and empties the box. The click
    // after typing finds it stopped and must leave the user's text alone.
    bar.edtSearchClick();
    EXPECT_EQ(rig.edtSearch.text, "");
    EXPECT_FALSE(bar.tickerRunning());

    rig.Type("typed");
    bar.edtSearchClick();
    EXPECT_EQ(rig.edtSearch.text, "typed");

    // The engine button keeps the text too once the ticker has stopped, and drops its menu.
    rig.ClickEngineButton();
    EXPECT_EQ(rig.edtSearch.text, "typed");
    EXPECT_EQ(rig.btnEngine.dropDowns, 1);

    // While the ticker runs, the engine button empties the box and stops it.
    BarRig second;
    // The first bar's ticker has already stopped and the tests have no need to restart it, so the
    // case of a running ticker gets a bar of its own.
    TfrmMain& other = second.Create();
    second.ClickEngineButton();
    EXPECT_EQ(second.edtSearch.text, "");
    EXPECT_FALSE(other.tickerRunning());
}

// ---- Ticker ----------------------------------------------------------------------------------

TEST(BarTicker, StepsThroughItsTextsThenHides)
{
    BarRig rig;
    // The values make two of the texts specific: 125 seconds become "2 min 5 sec", and hotkeyIndex
    // 10 with Ctrl alone becomes "Ctrl + K".
    rig.Write("settings.ini", "[QuilletBar]\ntotalSecsSaved=125\n[Hotkey]\nCtrl=1\nWin=0\nhotkeyIndex=10\n");
    TfrmMain& bar = rig.Create();
    rig.window.Show();

    const std::vector<std::string> texts{
        "Your hotkey is: (Ctrl + K)",
        "Hit F1 to change search engines or access menu.",
        "Quillet has saved you 2 min 5 sec",
        "Hit ESC to hide Quillet.",
        "Hit ESC to hide Quillet.",
        "Program hiding in 5 seconds...",
    };
    // Creation has already shown the welcome as step 0, so the first call here shows the hotkey as
    // step 1. The ESC text fills two steps in a row and so stands for 6 seconds.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        bar.Timer1Timer();
        EXPECT_EQ(rig.edtSearch.text, texts[i]) << "step " << i;
        EXPECT_TRUE(rig.edtSearch.selected);
        EXPECT_TRUE(bar.tickerRunning());
        EXPECT_TRUE(rig.window.visible);
        // The first five calls leave 3000 ms in place. The sixth announces the hiding "in 5
        // seconds" and has to set the interval to 5000 so that the text comes true.
        EXPECT_EQ(rig.Timer1.interval, i < 5 ? 3000 : 5000);
    }
    bar.Timer1Timer();
    EXPECT_EQ(rig.edtSearch.text, "");
    EXPECT_FALSE(bar.tickerRunning());
    EXPECT_FALSE(rig.window.visible);
    // Six texts and the call that hides the bar make seven steps after the welcome.
    EXPECT_EQ(bar.tickerStep(), 7);
}

TEST(BarTicker, EscThenTheHotkeyShowsTheStepReached)
{
    BarRig rig;
    // With the clipboard in use, the summon would replace the box's text and the step reached
    // could not be seen.
    rig.Write("settings.ini", "[QuilletBar]\nUseClipboard=0\n");
    TfrmMain& bar = rig.Create();
    rig.window.Show();
    bar.Timer1Timer(); // 3 s: the hotkey
    rig.Esc();         // 5 s
    EXPECT_FALSE(rig.window.visible);
    bar.Timer1Timer(); // 6 s
    bar.Timer1Timer(); // 9 s
    // The fourth call since creation, so the box holds the text of step 4, the first of the two
    // ESC steps. The ticker has moved on three steps since the bar was hidden.
    bar.Timer1Timer(); // 12 s
    bar.syshotHotKey(nullptr, 0); // 13 s
    EXPECT_TRUE(rig.window.visible);
    EXPECT_EQ(rig.edtSearch.text, "Hit ESC to hide Quillet.");
    EXPECT_TRUE(rig.edtSearch.selected);
    EXPECT_FALSE(bar.tickerRunning());
}

// ---- Summon ----------------------------------------------------------------------------------

struct SummonCase {
    const char* name;
    std::string settingsIni;
    std::string clipboard;
    // Makes the clipboard's owner give no answer. The text set beside it must then not appear in
    // the box.
    bool ownerSilent;
    std::string shown; // "welcome": the ticker's text stays
    // The whole log from the press of the hotkey on. It is compared entire and in order, so one
    // call more, or two calls exchanged, fails the case.
    EventLog order;
};

void PrintTo(const SummonCase& c, std::ostream* os)
{
    *os << c.name;
}

class BarSummon : public ::testing::TestWithParam<SummonCase> {};

TEST_P(BarSummon, ShowsTheBarWithTheClipboardSelected)
{
    const SummonCase& c = GetParam();
    BarRig rig;
    rig.clipboard.text = c.clipboard;
    rig.clipboard.silent = c.ownerSilent;
    if (!c.settingsIni.empty())
        rig.Write("settings.ini", c.settingsIni);
    TfrmMain& bar = rig.Create();
    // A minimised window is the harder start: the summon has to restore it as well as show it and
    // bring it to the front.
    rig.window.minimized = true;
    // Drops the registration logged at creation, so that what follows belongs to the summon alone.
    rig.log.clear();

    // The registered hotkey as the system reports it.
    rig.backend->pressed(0);

    EXPECT_TRUE(rig.window.visible);
    EXPECT_FALSE(rig.window.minimized);
    EXPECT_TRUE(rig.window.front);
    EXPECT_EQ(rig.edtSearch.text, c.shown == "welcome" ? Welcome : c.shown);
    // This holds for an empty box too, as the two rows without usable clipboard text show.
    EXPECT_TRUE(rig.edtSearch.FullySelected());
    EXPECT_TRUE(rig.edtSearch.focused);
    EXPECT_FALSE(bar.tickerRunning());
    // The owner is asked before the window comes up, and read after.
    EXPECT_EQ(rig.log, c.order);
}

// Spaces, tabs and line ends are trimmed from both ends of the clipboard text. An empty or silent
// clipboard still empties the box, so the welcome goes away. With UseClipboard=0 the clipboard is
// neither asked nor read, which leaves two log lines, and the welcome stays but its ticker stops.
INSTANTIATE_TEST_SUITE_P(
    Forms, BarSummon,
    ::testing::Values(
        SummonCase{"ClipboardTextTrimmed", "", " \t padded query\r\n", false, "padded query",
                   {"ask clipboard", "move to working monitor", "show", "read clipboard"}},
        SummonCase{"ClipboardWithoutText", "", "", false, "", {"ask clipboard", "move to working monitor", "show", "read clipboard"}},
        // A frozen program holding the clipboard: the bar comes up at once, empty.
        SummonCase{"ClipboardOwnerSilent", "", "not read", true, "", {"ask clipboard", "move to working monitor", "show", "read clipboard"}},
        SummonCase{"ClipboardOffKeepsTheBox", "[QuilletBar]\nUseClipboard=0\n", "ignored", false, "welcome",
                   {"move to working monitor", "show"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Engine menu -----------------------------------------------------------------------------

TEST(BarMenu, HoldsTheFixedItemsAndTheCustomEnginesInOrder)
{
    BarRig rig;
    // Gamma has no address and still gets an item, with an empty hint. The key under [Other] must
    // not become an item, since only [SearchEngines] lists engines.
    rig.Write("engines.ini", "[SearchEngines]\nAlpha=https://a.example/?q=*\nBeta_2=https://b.example/s/*\nGamma=\n"
                             "[Other]\nNotAnEngine=x\n");
    rig.Create();

    struct Row {
        std::string name, caption;
        int image;
        bool visible;
        std::string hint;
    };
    // A custom item's name is its engine's name with its position from 0 after it: Beta_2 at
    // position 1 becomes "Beta_21". The custom items carry image 6 and their address as the hint,
    // and they stand between the hidden dumCustom and the first separator. Image -1 means no
    // image.
    const std::vector<Row> expected{
        {"Google1", "Google", 0, true, ""},
        {"GoogleDesktop1", "Google Desktop", 9, false, ""},
        {"Yahoo1", "Yahoo", 1, true, ""},
        {"MSN1", "MSN", 2, true, ""},
        {"AltaVista1", "AltaVista", 3, true, ""},
        {"AOL1", "AOL", 4, true, ""},
        {"Mamma1", "Mamma", 5, true, ""},
        {"WikiPedia1", "WikiPedia", 7, true, ""},
        {"Custom1", "Dictionary", 8, true, ""},
        {"dumCustom", "dumCustom", -1, false, ""},
        {"Alpha0", "Alpha", 6, true, "https://a.example/?q=*"},
        {"Beta_21", "Beta_2", 6, true, "https://b.example/s/*"},
        {"Gamma2", "Gamma", 6, true, ""},
        {"N1", "-", -1, true, ""},
        {"Help1", "&Help", -1, true, ""},
        {"Options1", "&Options...", -1, true, ""},
        {"About1", "&About...", -1, true, ""},
        {"N2", "-", -1, true, ""},
        {"Exit1", "E&xit", -1, true, ""},
    };
    // An assertion, because the loop below uses the positions of the expected list to index the
    // menu's own.
    ASSERT_EQ(rig.popMenu.entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const MenuItemFields& item = rig.popMenu.entries[i].fields;
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(item.name, expected[i].name);
        EXPECT_EQ(item.caption, expected[i].caption);
        EXPECT_EQ(item.imageIndex, expected[i].image);
        EXPECT_EQ(item.visible, expected[i].visible);
        EXPECT_EQ(item.hint, expected[i].hint);
    }
    // The form's names for its items are the menu's.
    EXPECT_EQ(rig.popMenu.Name(rig.bar->Exit1), "Exit1");
    EXPECT_EQ(rig.popMenu.Name(rig.bar->N1), "N1");
}

TEST(BarMenu, UnreadableEnginesListGivesNoCustomEngines)
{
    BarRig rig;
    // A folder in the file's place exists but cannot be read as a file. Unlike an unreadable
    // history, this is passed over without a box.
    std::filesystem::create_directories(rig.Path("engines.ini"));
    rig.Create();
    for (const auto& entry : rig.popMenu.entries)
        EXPECT_NE(entry.fields.imageIndex, engine::Custom) << entry.fields.name;
    EXPECT_TRUE(rig.boxes.calls.empty());
}

TEST(BarMenu, DesktopSearchItemFollowsTheInstallation)
{
    for (const bool installed : {true, false}) {
        BarRig rig;
        if (installed)
            rig.registry.keys.insert(DesktopSearchKey);
        TfrmMain& bar = rig.Create();
        EXPECT_EQ(bar.desktopSearchInstalled(), installed);
        // The item is hidden when the menu is built, and its visibility is set as the menu is
        // about to open. Without this call it would still be hidden after the installation was
        // found.
        bar.popMenuPopup();
        EXPECT_EQ(rig.popMenu.Visible(bar.GoogleDesktop1), installed);
    }
}

struct EngineCase {
    const char* name;
    std::string item;
    int engine;
    std::string hint;
    // Stays empty for the built-in engines. The custom ones share index 6, so the template is what
    // tells one from another.
    std::string customTemplate;
    std::string caption; // when set, the menu has put marks into the item's caption
};

void PrintTo(const EngineCase& c, std::ostream* os)
{
    *os << c.name;
}

class BarEngineChoice : public ::testing::TestWithParam<EngineCase> {};

TEST_P(BarEngineChoice, SetsTheButtonAndIsSavedAtExit)
{
    const EngineCase& c = GetParam();
    BarRig rig;
    // The second name holds a mark of its own, so its item is called "R&D1" while the hint has to
    // come out as "RD Search".
    rig.Write("engines.ini", "[SearchEngines]\nMyEngine=https://mine.example/?q=*\nR&D=https://rd.example/*\n");
    TfrmMain& bar = rig.Create();
    const PopupMenu::Item item = rig.popMenu.Named(c.item);
    ASSERT_GE(item, 0) << "no menu item " << c.item;
    // Imitates a menu that writes its own access key mark into the caption. The engine's name in
    // the hint must come out the same with the mark as without it.
    if (!c.caption.empty())
        rig.popMenu.Find(item)->fields.caption = c.caption;

    bar.MenuItemClick(item);

    EXPECT_EQ(bar.engineIndex(), c.engine);
    EXPECT_EQ(rig.btnEngine.image, c.engine);
    EXPECT_EQ(bar.engineHint(), c.hint);
    EXPECT_EQ(rig.btnEngine.hint, c.hint);
    EXPECT_EQ(bar.customTemplate(), c.customTemplate);

    // The choice is what the next search uses and what is saved at exit.
    bar.FormDestroy();
    const std::string ini = rig.Read("settings.ini");
    const std::string line = "SearchEngine=" + std::to_string(c.engine);
    // The line end is part of the search so that a number which merely begins with the expected
    // one does not pass, and both kinds of line end are accepted.
    EXPECT_TRUE(ini.find(line + "\r\n") != std::string::npos || ini.find(line + "\n") != std::string::npos) << ini;
}

// The WikiPedia and Dictionary rows expect a hint that starts with a space, as those items give no
// name. The two MyEngine rows differ only in the mark put into the caption and expect the same
// result.
INSTANTIATE_TEST_SUITE_P(
    Forms, BarEngineChoice,
    ::testing::Values(
        EngineCase{"Yahoo", "Yahoo1", 1, "Yahoo! Search (Click or press F1 to change)", "", ""},
        EngineCase{"WikiPedia", "WikiPedia1", 7, " Search (Click or press F1 to change)", "", ""},
        EngineCase{"Dictionary", "Custom1", 8, " Search (Click or press F1 to change)", "", ""},
        EngineCase{"GoogleDesktop", "GoogleDesktop1", 9, "Google Desktop Search (Click or press F1 to change)", "", ""},
        EngineCase{"CustomEngine", "MyEngine0", 6, "MyEngine Search (Click or press F1 to change)",
                   "https://mine.example/?q=*", ""},
        EngineCase{"CustomEngineMarkAddedByTheMenu", "MyEngine0", 6, "MyEngine Search (Click or press F1 to change)",
                   "https://mine.example/?q=*", "&MyEngine"},
        EngineCase{"CustomEngineWithAMarkInItsName", "R&D1", 6, "RD Search (Click or press F1 to change)",
                   "https://rd.example/*", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BarMenu, HelpOpensTheReadmeMaximised)
{
    BarRig rig;
    rig.Create();
    rig.log.clear();
    rig.ClickMenu("Help1");
    EXPECT_EQ(rig.log, EventLog{"document maximized " + rig.Path("readme.txt")});
}

// Files placed apart (a system-wide install): each is read, written and opened where it is.
TEST(BarFiles, EachFileIsUsedWhereItIsPlaced)
{
    BarRig rig;
    for (const char* sub : {"config", "state", "doc"})
        std::filesystem::create_directories(rig.Path(sub));
    // The paths have to be set before Create, which reads the settings, the engines and the
    // history from them.
    rig.userFiles = UserFiles{rig.Path("config/settings.ini"), rig.Path("config/engines.ini"),
                              rig.Path("state/history.dat"), rig.Path("doc/readme.txt")};
    rig.Write("config/settings.ini", "[QuilletBar]\r\nnumSearches=7\r\n");
    rig.Write("config/engines.ini", "[SearchEngines]\nAlpha=https://a.example/*\n");
    rig.Write("state/history.dat", "older\r\n");
    TfrmMain& bar = rig.Create();
    EXPECT_EQ(bar.settings().numSearches, 7);
    bool alpha = false;
    for (const auto& entry : rig.popMenu.entries)
        alpha = alpha || entry.fields.caption == "Alpha";
    EXPECT_TRUE(alpha) << "the engines were not read from their place";

    rig.log.clear();
    rig.ClickMenu("Help1");
    EXPECT_EQ(rig.log, EventLog{"document maximized " + rig.Path("doc/readme.txt")});
    rig.log.clear();
    // A script plays the user in the Options dialog and runs while the menu click is being
    // handled. This one opens the engines file through the link and then cancels, so no setting
    // changes.
    rig.dialogs.optionsScripts.push_back([](FakeOptionsFace&, TfrmOptions& form) {
        form.lnkEditCustomEnginesClick();
        form.btnCancelClick();
    });
    rig.ClickMenu("Options1");
    // The engines file opens in a normal shown window, unlike the readme, which opens maximised.
    EXPECT_EQ(rig.log, EventLog{"document shown " + rig.Path("config/engines.ini")});

    rig.Type("new words");
    rig.Enter();
    bar.FormDestroy();
    rig.bar->OnBarClosed();
    // The 7 searches read from the placed file and the one made here give 8, so the same file was
    // both read and written.
    EXPECT_NE(rig.Read("config/settings.ini").find("numSearches=8"), std::string::npos);
    EXPECT_EQ(rig.Read("state/history.dat"), "new words\r\nolder\r\n");
    // No file may appear beside the three folders. A settings or history file written to the
    // default place would add a name to this list.
    EXPECT_EQ(rig.dir.Names(), (std::vector<std::string>{"config", "doc", "state"}));
}

TEST(BarMenu, SeparatorsDoNothing)
{
    BarRig rig;
    TfrmMain& bar = rig.Create();
    rig.log.clear();
    rig.ClickMenu("N1");
    rig.ClickMenu("N2");
    EXPECT_TRUE(rig.log.empty());
    EXPECT_EQ(bar.engineIndex(), 0);
    // The two counters are added up because both have to be 0: a separator opens neither dialog.
    EXPECT_EQ(rig.dialogs.optionsOpened + rig.dialogs.aboutOpened, 0);
}

// ---- Options and About -----------------------------------------------------------------------

TEST(BarOptions, OkAppliesTheHotkeyAndRebuildsTheCustomEngines)
{
    BarRig rig;
    rig.Write("engines.ini", "[SearchEngines]\nAlpha=https://a.example/*\nBeta=https://b.example/*\n");
    TfrmMain& bar = rig.Create();
    // The file changes while the bar runs. The menu goes on showing the old list until OK makes
    // the bar read the file again.
    rig.Write("engines.ini", "[SearchEngines]\nBeta=https://b.example/*\nDelta=https://d.example/*\n");
    rig.log.clear();

    rig.dialogs.optionsScripts.push_back([](FakeOptionsFace& face, TfrmOptions& form) {
        // The settings start from Win + S, so one click takes the Windows key off, and index 16
        // changes the letter to Q. What is left is a hotkey without modifiers.
        face.Click(face.chkWindows, form);
        face.ChooseKey(16, form);
        EXPECT_EQ(face.lblHotkey.text, "Q");
        form.btnOKClick();
    });
    rig.ClickMenu("Options1");

    EXPECT_EQ(rig.dialogs.optionsOpened, 1);
    EXPECT_EQ(rig.window.caption, " Quillet (Q)");
    EXPECT_FALSE(bar.settings().Win);
    EXPECT_EQ(bar.settings().hotkeyIndex, 16);
    // The old combination is given up before the new one is asked for, as both use id 0.
    EXPECT_EQ(rig.log, (EventLog{"unregister 0", "register 0 Q"}));
    std::vector<std::string> custom;
    for (const auto& entry : rig.popMenu.entries)
        if (entry.fields.imageIndex == engine::Custom)
            custom.push_back(entry.fields.caption);
    // Alpha was deleted from the file and Delta added, so an exact match shows that old items are
    // removed and not merely new ones added. The six items from N1 to Exit1 end the menu, which
    // puts the last custom item at size() - 7.
    EXPECT_EQ(custom, (std::vector<std::string>{"Beta", "Delta"}));
    // Still just before the first separator.
    EXPECT_EQ(rig.popMenu.entries[rig.popMenu.entries.size() - 7].fields.name, "Delta1");
    EXPECT_TRUE(rig.boxes.calls.empty());
}

// The searches-since line puts the locale's separator, all of it, between month, day and year.
TEST(BarOptions, TheSearchesLineTakesTheLocalesWholeDateSeparator)
{
    // The separator is the text between the first two fields of the pattern, used twice. In the
    // second row it is a dot and a space, in the third a character of three bytes, and a separator
    // cut down to one byte would break both. In the last row it is empty. The line keeps the order
    // month, day, two-digit year whatever the pattern's own order is.
    const std::pair<const char*, const char*> rows[] = {
        {"%m/%d/%y", "2 searches since 12/15/26"},
        {"%Y. %m. %d.", "2 searches since 12. 15. 26"},
        {"%Y\xEB\x85\x84 %m\xEC\x9B\x94 %d\xEC\x9D\xBC", "2 searches since 12\xEB\x85\x84 15\xEB\x85\x84 26"},
        {"%Y%m%d", "2 searches since 121526"},
    };
    for (const auto& [pattern, line] : rows) {
        BarRig rig;
        rig.dateFormat.pattern = pattern;
        TfrmMain& bar = rig.Create();
        // These are set after creation, so the dialog has to take its line from the bar's current
        // settings when it opens.
        bar.settings().numSearches = 2;
        bar.settings().FirstRunDate =
            std::chrono::year_month_day{std::chrono::year{2026}, std::chrono::December, std::chrono::day{15}};
        std::string shown;
        // The label is copied out while the dialog is open. The script runs before ClickMenu
        // returns, so the local captured by reference is still alive and is filled when it is
        // compared.
        rig.dialogs.optionsScripts.push_back([&shown](FakeOptionsFace& face, TfrmOptions& form) {
            shown = face.lblSearches.text;
            form.btnCancelClick();
        });
        rig.ClickMenu("Options1");
        EXPECT_EQ(shown, line) << pattern;
    }
}

TEST(BarOptions, CancelChangesNothing)
{
    // The first round uses the Cancel button. In the second the script returns without clicking a
    // button, as when the dialog is closed from its title bar, and that has to count as a cancel.
    for (const bool byCaption : {false, true}) {
        BarRig rig;
        rig.Write("engines.ini", "[SearchEngines]\nAlpha=https://a.example/*\n");
        TfrmMain& bar = rig.Create();
        // The file no longer lists Alpha, so the item still being in the menu at the end proves
        // that the engines were not read again.
        rig.Write("engines.ini", "[SearchEngines]\n");
        rig.log.clear();

        rig.dialogs.optionsScripts.push_back([byCaption](FakeOptionsFace& face, TfrmOptions& form) {
            face.Click(face.chkWindows, form);
            if (!byCaption)
                form.btnCancelClick();
        });
        rig.ClickMenu("Options1");

        EXPECT_EQ(rig.window.caption, " Quillet (Win + S)");
        EXPECT_TRUE(bar.settings().Win);
        EXPECT_TRUE(rig.log.empty());
        EXPECT_GE(rig.popMenu.Named("Alpha0"), 0);
    }
}

TEST(BarOptions, ARefusedHotkeyIsReportedOnConfirm)
{
    BarRig rig;
    // Every letter of the fallbacks too: nothing is had at start.
    rig.backend->refusedKeys = {'S', 'Q', 'J'};
    TfrmMain& bar = rig.Create();
    EXPECT_FALSE(rig.hotkey->IsRegistered(0));
    // The refusal at start is told by the caption and the ticker instead of a box; a box is kept
    // for a combination the user has just confirmed.
    EXPECT_TRUE(rig.boxes.calls.empty());

    rig.dialogs.optionsScripts.push_back([](FakeOptionsFace& face, TfrmOptions& form) {
        // Adding Ctrl to the chosen Win + S gives Ctrl + Win + S. The backend refuses the letter S
        // as a whole, so this combination fails too.
        face.Click(face.chkCtrl, form);
        form.btnOKClick();
    });
    rig.ClickMenu("Options1");

    ASSERT_EQ(rig.boxes.calls.size(), 1u);
    const BoxCall& box = rig.boxes.calls.front();
    EXPECT_EQ(box.text, "The hotkey Ctrl + Win + S could not be registered: another program is probably using it. "
                        "Choose another combination in Options.");
    EXPECT_EQ(box.caption, "Quillet");
    EXPECT_EQ(box.icon, BoxIcon::Warning);
    EXPECT_EQ(box.buttons, BoxButtons::Ok);
    // The caption shows the chosen combination all the same.
    EXPECT_EQ(rig.window.caption, " Quillet (Ctrl + Win + S)");

    // A combination that is free registers without a word.
    rig.boxes.calls.clear();
    rig.dialogs.optionsScripts.push_back([](FakeOptionsFace& face, TfrmOptions& form) {
        // Index 3 is D, which is not among the refused letters. Ctrl and Win stay set from the
        // confirmation before, refused though it was.
        face.ChooseKey(3, form);
        form.btnOKClick();
    });
    rig.ClickMenu("Options1");
    EXPECT_TRUE(rig.boxes.calls.empty());
    EXPECT_TRUE(rig.hotkey->IsRegistered(0));
    EXPECT_EQ(bar.settings().hotkeyIndex, 3);
}

// A desktop that binds the hotkey itself answers after the start: the caption and the welcome
// name the trigger it granted; a refusal after Options is warned of as a taken combination is.
TEST(BarOptions, ALaterAnswerNamesTheGrantedTriggerOrWarnsOfTheRefusal)
{
    BarRig rig;
    TfrmMain& bar = rig.Create();
    ASSERT_TRUE(rig.hotkey->IsRegistered(0));
    EXPECT_EQ(rig.window.caption, " Quillet (Win + S)");

    bar.Timer1Timer(); // the step naming the hotkey is shown when the answer comes
    EXPECT_EQ(rig.edtSearch.text, "Your hotkey is: (Win + S)");
    // Plays the desktop's later answer for id 0, a grant that comes with its own wording. That
    // wording is shown as it comes, "Meta+S" without spaces, both in the caption and in the step
    // now in the box.
    rig.backend->settled(0, true, "Meta+S");
    EXPECT_EQ(rig.window.caption, " Quillet (Meta+S)");
    EXPECT_EQ(rig.edtSearch.text, "Your hotkey is: (Meta+S)");
    EXPECT_TRUE(rig.boxes.calls.empty());

    rig.dialogs.optionsScripts.push_back([](FakeOptionsFace& face, TfrmOptions& form) {
        face.Click(face.chkCtrl, form);
        form.btnOKClick();
    });
    rig.ClickMenu("Options1");
    EXPECT_TRUE(rig.boxes.calls.empty()) << "nothing is said before the desktop answers";
    // The same kind of answer, now a refusal of the combination just confirmed in Options. It
    // leads to the warning box and not to a fallback, unlike the refusals of the start-up
    // combination tested under BarLateRefusal.
    rig.backend->settled(0, false, "");
    EXPECT_FALSE(rig.hotkey->IsRegistered(0));
    EXPECT_TRUE(bar.hotkeyRefused());
    ASSERT_EQ(rig.boxes.calls.size(), 1u);
    EXPECT_EQ(rig.boxes.calls.front().text,
              "The hotkey Ctrl + Win + S could not be registered: another program is probably using it. "
              "Choose another combination in Options.");
    EXPECT_EQ(rig.window.caption, " Quillet (Ctrl + Win + S)");
}

// ---- Hotkey refused at start: the fallbacks -------------------------------------------------

const char* const NoneLeft = "Your hotkey (Win + S) is taken by another program: press F1, Options to choose another.";

// Keeps the registration attempts, refused ones included, in their order. The match is tied to the
// start of the line, so "unregister 0" is left out although it contains the same word.
EventLog Registrations(const EventLog& log)
{
    EventLog out;
    for (const std::string& line : log)
        if (line.rfind("register ", 0) == 0)
            out.push_back(line);
    return out;
}

struct StartCase {
    const char* name;
    std::string hotkeyIni; // the [Hotkey] section's lines
    // Written as FakeHotKeyBackend::Describe spells them, without spaces, unlike the captions and
    // steps below, which have spaces round the plus signs.
    std::set<std::string> refused;
    EventLog registrations;
    std::string caption;
    std::string step; // the welcome step naming the hotkey
    // True when neither the chosen combination nor a fallback could be had. The expectations on
    // the registration, the last step and the window all turn on it.
    bool refusedAll;
};

void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << c.name;
}

class BarHotkeyAtStart : public ::testing::TestWithParam<StartCase> {};

// The chosen combination first, then the fallbacks in order; the caption and the welcome say
// which one is listened on; the settings keep the chosen one; without any the bar stays up.
TEST_P(BarHotkeyAtStart, ListensOnTheFirstFreeCombinationAndSaysWhich)
{
    const StartCase& c = GetParam();
    BarRig rig;
    // An empty hotkeyIni leaves a bare section header, so the defaults apply and the chosen
    // combination is Win + S.
    rig.Write("settings.ini", "[Hotkey]\n" + c.hotkeyIni);
    rig.backend->refusedCombos = c.refused;
    TfrmMain& bar = rig.Create();
    rig.window.Show();

    EXPECT_EQ(Registrations(rig.log), c.registrations);
    EXPECT_EQ(rig.hotkey->IsRegistered(0), !c.refusedAll);
    EXPECT_EQ(bar.hotkeyRefused(), c.refusedAll);
    EXPECT_EQ(rig.window.caption, c.caption);
    EXPECT_TRUE(rig.boxes.calls.empty()) << "told without a box";

    // The first step after the welcome is the one that names the hotkey, or tells that it was
    // taken.
    bar.Timer1Timer();
    EXPECT_EQ(rig.edtSearch.text, c.step);
    for (int step = 1; step < 6; ++step)
        bar.Timer1Timer();
    // That is the sixth step. With a hotkey the box announces the hiding; without one it still
    // shows the text about the taken hotkey, because a hidden bar could not be called back.
    EXPECT_EQ(rig.edtSearch.text, c.refusedAll ? c.step : "Program hiding in 5 seconds...");
    // The seventh step ends the ticker in either case, but hides the window only when a hotkey can
    // bring it back.
    bar.Timer1Timer();
    EXPECT_FALSE(bar.tickerRunning());
    EXPECT_EQ(rig.window.visible, c.refusedAll) << "hidden at the end of the welcome only with a hotkey";

    // The choice stays the user's until one is confirmed in Options.
    bar.FormDestroy();
    const std::string ini = rig.Read("settings.ini");
    // The expected values are worked out from the case's own lines: Win=1 unless the case sets
    // Win=0, and index 18 unless it sets one. The 16 fits the single row that gives an index, so a
    // new row with another index needs this changed.
    for (const std::string& line : {std::string("Win=") + (c.hotkeyIni.find("Win=0") == std::string::npos ? "1" : "0"),
                                    std::string("hotkeyIndex=") +
                                        (c.hotkeyIni.find("hotkeyIndex=") == std::string::npos ? "18" : "16")})
        EXPECT_NE(ini.find(line + "\n"), std::string::npos) << line << " in\n" << ini;
}

// The fallbacks are tried in the order Alt+Shift+S, Alt+Shift+Q, Alt+Shift+J. In the last row the
// chosen combination is itself the second of them: after its refusal the search goes to S and then
// straight to J, without asking for Q again. With all taken, the caption goes back to the chosen
// combination.
INSTANTIATE_TEST_SUITE_P(
    Forms, BarHotkeyAtStart,
    ::testing::Values(
        StartCase{"ChosenFree", "", {}, {"register 0 Win+S"}, " Quillet (Win + S)", "Your hotkey is: (Win + S)", false},
        StartCase{"ChosenTaken",
                  "",
                  {"Win+S"},
                  {"register 0 Win+S refused", "register 0 Alt+Shift+S"},
                  " Quillet (Alt + Shift + S)",
                  "Win + S is taken by another program: Quillet uses Alt + Shift + S instead. "
                  "Press F1, Options to choose another.",
                  false},
        StartCase{"FirstFallbackTakenToo",
                  "",
                  {"Win+S", "Alt+Shift+S"},
                  {"register 0 Win+S refused", "register 0 Alt+Shift+S refused", "register 0 Alt+Shift+Q"},
                  " Quillet (Alt + Shift + Q)",
                  "Win + S is taken by another program: Quillet uses Alt + Shift + Q instead. "
                  "Press F1, Options to choose another.",
                  false},
        StartCase{"OnlyTheLastFree",
                  "",
                  {"Win+S", "Alt+Shift+S", "Alt+Shift+Q"},
                  {"register 0 Win+S refused", "register 0 Alt+Shift+S refused", "register 0 Alt+Shift+Q refused",
                   "register 0 Alt+Shift+J"},
                  " Quillet (Alt + Shift + J)",
                  "Win + S is taken by another program: Quillet uses Alt + Shift + J instead. "
                  "Press F1, Options to choose another.",
                  false},
        StartCase{"AllTaken",
                  "",
                  {"Win+S", "Alt+Shift+S", "Alt+Shift+Q", "Alt+Shift+J"},
                  {"register 0 Win+S refused", "register 0 Alt+Shift+S refused", "register 0 Alt+Shift+Q refused",
                   "register 0 Alt+Shift+J refused"},
                  " Quillet (Win + S)",
                  NoneLeft,
                  true},
        // A fallback chosen in Options and refused is not asked for twice.
        StartCase{"ChosenIsAFallback",
                  "Alt=1\nShift=1\nWin=0\nhotkeyIndex=16\n",
                  {"Alt+Shift+Q", "Alt+Shift+S"},
                  {"register 0 Alt+Shift+Q refused", "register 0 Alt+Shift+S refused", "register 0 Alt+Shift+J"},
                  " Quillet (Alt + Shift + J)",
                  "Alt + Shift + Q is taken by another program: Quillet uses Alt + Shift + J instead. "
                  "Press F1, Options to choose another.",
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BarHotkeyFallback, TheFallbackSummonsAndTheChosenKeyDoesNothing)
{
    BarRig rig;
    rig.backend->refusedCombos = {"Win+S"};
    TfrmMain& bar = rig.Create();
    rig.Esc();
    ASSERT_FALSE(rig.window.visible);
    // The fallback is registered under id 0 just as the chosen combination would be, so its press
    // takes the same way to the summon.
    rig.backend->pressed(0);
    EXPECT_TRUE(rig.window.visible);
    EXPECT_FALSE(bar.tickerRunning());
}

// Options shows what is in use; OK confirms it as the user's choice, Cancel keeps the old one.
TEST(BarHotkeyFallback, OptionsShowsTheFallbackInUseAndOkConfirmsIt)
{
    BarRig rig;
    rig.backend->refusedCombos = {"Win+S"};
    TfrmMain& bar = rig.Create();
    rig.window.Show();

    std::string shown, backToTheChosen;
    // Captures by reference are fine here, because ClickMenu returns after the script has run and
    // the two strings are read after that.
    rig.dialogs.optionsScripts.push_back([&](FakeOptionsFace& face, TfrmOptions& form) {
        shown = face.lblHotkey.text;
        EXPECT_TRUE(face.chkAlt.checked && face.chkShift.checked);
        EXPECT_FALSE(face.chkCtrl.checked || face.chkWindows.checked);
        // The chosen one is known to be taken.
        face.Click(face.chkAlt, form);
        face.Click(face.chkShift, form);
        // Three clicks lead from Alt + Shift + S back to Win + S. The label then adds that the
        // combination is taken, before the user confirms it.
        face.Click(face.chkWindows, form);
        backToTheChosen = face.lblHotkey.text;
        form.btnCancelClick();
    });
    rig.ClickMenu("Options1");
    EXPECT_EQ(shown, "Alt + Shift + S");
    EXPECT_EQ(backToTheChosen, "Win + S (taken by another program)");
    // Cancel leaves the settings on the refused Win + S while the caption goes on showing the
    // fallback: what is saved and what is in use are kept apart.
    EXPECT_TRUE(bar.settings().Win);
    EXPECT_FALSE(bar.settings().Alt);
    EXPECT_EQ(rig.window.caption, " Quillet (Alt + Shift + S)");

    rig.log.clear();
    // Nothing is changed in the dialog. It shows the fallback, so OK alone makes that the chosen
    // combination and moves it into the settings.
    rig.dialogs.optionsScripts.push_back([](FakeOptionsFace&, TfrmOptions& form) { form.btnOKClick(); });
    rig.ClickMenu("Options1");
    EXPECT_TRUE(rig.boxes.calls.empty());
    EXPECT_EQ(Registrations(rig.log), EventLog{"register 0 Alt+Shift+S"});
    EXPECT_TRUE(bar.settings().Alt && bar.settings().Shift);
    EXPECT_FALSE(bar.settings().Win || bar.settings().Ctrl);
    EXPECT_EQ(bar.settings().hotkeyIndex, 18);
    EXPECT_EQ(rig.window.caption, " Quillet (Alt + Shift + S)");
    // The combination is the same as before, but it is now the chosen one, so the bar no longer
    // counts it as a replacement.
    EXPECT_FALSE(bar.hotkeyInUse().OnFallback()) << "the user's choice now";
    bar.FormDestroy();
    const std::string ini = rig.Read("settings.ini");
    for (const char* line : {"Alt=1\n", "Shift=1\n", "Win=0\n", "hotkeyIndex=18\n"})
        EXPECT_NE(ini.find(line), std::string::npos) << line << " in\n" << ini;
}

// Confirmed in Options, a taken combination is warned of in a box; no fallback replaces what the
// user has just chosen.
TEST(BarHotkeyFallback, ATakenCombinationConfirmedInOptionsIsWarnedOfNotReplaced)
{
    BarRig rig;
    rig.backend->refusedCombos = {"Win+S"};
    TfrmMain& bar = rig.Create();
    rig.dialogs.optionsScripts.push_back([](FakeOptionsFace& face, TfrmOptions& form) {
        // The dialog opens on the fallback Alt + Shift + S; these clicks change it back to the
        // taken Win + S.
        face.Click(face.chkAlt, form);
        face.Click(face.chkShift, form);
        face.Click(face.chkWindows, form);
        form.btnOKClick();
    });
    rig.log.clear();
    rig.ClickMenu("Options1");
    // One attempt and no more. At start the same refusal would have been followed by Alt+Shift+S.
    EXPECT_EQ(Registrations(rig.log), EventLog{"register 0 Win+S refused"});
    ASSERT_EQ(rig.boxes.calls.size(), 1u);
    EXPECT_EQ(rig.boxes.calls.front().icon, BoxIcon::Warning);
    EXPECT_TRUE(bar.hotkeyRefused());
    EXPECT_EQ(rig.window.caption, " Quillet (Win + S)");
}

struct LateRefusalCase {
    const char* name;
    // 0 leaves the welcome in the box, 1 shows the step that names the hotkey, 2 the step about
    // F1.
    int stepsBefore;     // ticker steps run before the refusal arrives
    bool typedBefore;    // the user stopped the ticker first
    std::string shown;   // the box's text right after the refusal
};

void PrintTo(const LateRefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class BarLateRefusal : public ::testing::TestWithParam<LateRefusalCase> {};

const char* const UsesTheFirstFallback =
    "Win + S is taken by another program: Quillet uses Alt + Shift + S instead. Press F1, Options to choose another.";

// A desktop service may refuse the binding after the start: the first fallback is tried then, the
// caption follows, and the step naming the hotkey says so whenever it is shown; only then is the
// box's text touched.
TEST_P(BarLateRefusal, MovesToTheFallbackAndCorrectsOnlyTheStepThatNamesTheHotkey)
{
    const LateRefusalCase& c = GetParam();
    BarRig rig;
    // The backend grants Win+S here, so the bar starts as if all were well, and the refusal below
    // takes that back.
    TfrmMain& bar = rig.Create();
    rig.window.Show();
    for (int n = 0; n < c.stepsBefore; ++n)
        bar.Timer1Timer();
    if (c.typedBefore)
        rig.Type("ab");
    rig.log.clear();

    rig.backend->settled(0, false, "");

    // The fallback is asked for at once and granted, which is why hotkeyRefused() stays false and
    // no box appears.
    EXPECT_EQ(Registrations(rig.log), EventLog{"register 0 Alt+Shift+S"});
    EXPECT_FALSE(bar.hotkeyRefused());
    EXPECT_EQ(rig.edtSearch.text, c.shown);
    EXPECT_TRUE(rig.boxes.calls.empty());
    EXPECT_EQ(rig.window.caption, " Quillet (Alt + Shift + S)");
    // In the other rows the naming step is on show, already past, or cut off by typing. In this
    // one it is still to come, and it has to show the corrected text when its turn arrives.
    if (!c.typedBefore && c.stepsBefore < 1) {
        bar.Timer1Timer();
        EXPECT_EQ(rig.edtSearch.text, UsesTheFirstFallback);
    }
}

// Of the four, only the row where the naming step is on show expects the text in the box to
// change. The last row stops the ticker during that same step, so it proves that the user's "ab"
// is not overwritten.
INSTANTIATE_TEST_SUITE_P(
    Forms, BarLateRefusal,
    ::testing::Values(LateRefusalCase{"BeforeTheStep", 0, false, "Welcome to Quillet! Enter a query at any time."},
                      LateRefusalCase{"WhileTheStepIsShown", 1, false, UsesTheFirstFallback},
                      LateRefusalCase{"AfterTheStep", 2, false, "Hit F1 to change search engines or access menu."},
                      LateRefusalCase{"AfterTheUserTyped", 1, true, "ab"}),
    [](const auto& info) { return std::string(info.param.name); });

// A desktop that refuses every binding, one answer at a time: each refusal moves on, and after the
// last the chosen combination is named taken and the bar stays up.
TEST(BarLateRefusal, EachLaterRefusalMovesOnUntilNoneIsLeft)
{
    BarRig rig;
    TfrmMain& bar = rig.Create();
    rig.window.Show();
    bar.Timer1Timer();
    rig.log.clear();
    // One refusal for each caption: the first answers Win+S, the next two answer the fallbacks S
    // and Q. Each is followed by a grant from the backend, so the bar does not yet count as
    // refused.
    for (const char* caption : {" Quillet (Alt + Shift + S)", " Quillet (Alt + Shift + Q)", " Quillet (Alt + Shift + J)"}) {
        rig.backend->settled(0, false, "");
        EXPECT_EQ(rig.window.caption, caption);
        EXPECT_FALSE(bar.hotkeyRefused());
    }
    // The fourth refusal answers Alt+Shift+J, the last fallback. No further registration follows,
    // and the caption returns to the combination the user chose.
    rig.backend->settled(0, false, "");
    EXPECT_TRUE(bar.hotkeyRefused());
    EXPECT_EQ(rig.window.caption, " Quillet (Win + S)");
    EXPECT_EQ(rig.edtSearch.text, NoneLeft);
    EXPECT_EQ(Registrations(rig.log),
              (EventLog{"register 0 Alt+Shift+S", "register 0 Alt+Shift+Q", "register 0 Alt+Shift+J"}));
    EXPECT_TRUE(rig.boxes.calls.empty());
    // One step has run already, so these six reach the seventh, the one that would hide the bar if
    // it had a hotkey.
    for (int step = 1; step < 7; ++step)
        bar.Timer1Timer();
    EXPECT_TRUE(rig.window.visible);
}

TEST(BarAbout, OpensANewDialogEachTimeAndChangesNothing)
{
    BarRig rig;
    rig.Create();
    rig.log.clear();
    rig.dialogs.aboutScripts.push_back([](FakeAboutFace& face, TfrmAbout& form) {
        EXPECT_EQ(face.lblAppVersion.text, "Quillet 1.3");
        form.btnOKClick();
    });
    // The menu is clicked twice with one script queued, so the second dialog opens without one.
    // Both must be counted.
    rig.ClickMenu("About1");
    rig.ClickMenu("About1");
    EXPECT_EQ(rig.dialogs.aboutOpened, 2);
    EXPECT_TRUE(rig.log.empty());
    EXPECT_EQ(rig.window.caption, " Quillet (Win + S)");
}

// ---- Exit, close, session end ----------------------------------------------------------------

TEST(BarExit, CancelChangesNothing)
{
    BarRig rig;
    TfrmMain& bar = rig.Create();
    rig.window.Show();
    // The answer has to be queued before the click, since the question is asked and answered while
    // the menu item is being handled.
    rig.boxes.answers.push_back(BoxResult::Cancel);
    rig.log.clear();

    rig.ClickMenu("Exit1");

    ASSERT_EQ(rig.boxes.calls.size(), 1u);
    const BoxCall& box = rig.boxes.calls.front();
    EXPECT_EQ(box.text, "Your global search hotkey will not work unless the program is running.\n"
                        "If you just want to hide Quillet, use the ESC key instead.\n\n"
                        "Are you sure you want to shut down Quillet?");
    EXPECT_EQ(box.caption, "Confirm Exit");
    EXPECT_EQ(box.icon, BoxIcon::Question);
    EXPECT_EQ(box.buttons, BoxButtons::OkCancel);

    EXPECT_TRUE(rig.window.visible);
    EXPECT_FALSE(bar.exitRequested());
    EXPECT_FALSE(rig.window.closed);
    // No search was made and neither file existed, so a file found here would mean that the exit
    // had saved before it asked.
    EXPECT_FALSE(rig.Exists("history.dat"));
    EXPECT_FALSE(rig.Exists("settings.ini"));
    EXPECT_TRUE(rig.log.empty());
    EXPECT_TRUE(rig.hotkey->IsRegistered(0));
}

TEST(BarExit, OkSavesEverythingInOrder)
{
    BarRig rig;
    rig.Write("history.dat", "older\r\n");
    TfrmMain& bar = rig.Create();
    rig.window.Show();
    rig.Type("fresh");
    rig.Enter();
    rig.log.clear();

    // No answer is queued, and the exit goes through all the same: the box answers OK unless told
    // otherwise.
    rig.ClickMenu("Exit1");

    EXPECT_TRUE(bar.exitRequested());
    EXPECT_TRUE(rig.window.closed);
    EXPECT_EQ(rig.Read("history.dat"), "fresh\r\nolder\r\n");
    // The search went to disk with its counters (a first file gets every setting); the exit
    // itself writes the settings only when the bar is destroyed, after the loop has ended.
    const std::string afterSearch = rig.Read("settings.ini");
    EXPECT_NE(afterSearch.find("numSearches=1\n"), std::string::npos) << afterSearch;
    // Closing logs nothing else. The start at logon and the release of the hotkey wait for
    // FormDestroy.
    EXPECT_EQ(rig.log, EventLog{"closed"});

    rig.log.clear();
    bar.FormDestroy();
    const std::string ini = rig.Read("settings.ini");
    // A first settings file names each of these settings, not only those that changed. The date is
    // matched by its key alone, because its value depends on the day of the run.
    for (const char* line : {"[QuilletBar]", "SearchEngine=0", "RunOnStartup=1", "UseClipboard=1", "KeepHistory=1",
                             "numSearches=1", "secsSavedPerSearch=6", "totalSecsSaved=6", "FirstRunDate=",
                             "[Hotkey]", "Ctrl=0", "Alt=0", "Shift=0", "Win=1", "hotkeyIndex=18"})
        EXPECT_NE(ini.find(line), std::string::npos) << line;
    // A built-in engine is chosen, so no hint is saved. The SavedCustomEngine row of BarCreation
    // shows the line in a file with a custom engine.
    EXPECT_EQ(ini.find("btnHint"), std::string::npos);
    // The start at logon is set first and the hotkey released after it. Both happen once, and the
    // order is part of the check.
    EXPECT_EQ(rig.log, (EventLog{std::string("run-at-logon 1 ") + FakeExecutable, "unregister 0"}));
    EXPECT_FALSE(rig.hotkey->IsRegistered(0));
    EXPECT_EQ(rig.boxes.calls.size(), 1u); // the confirmation only
    EXPECT_FALSE(bar.tickerRunning());

    // Destroying twice (the entry, then the destructor) saves once.
    rig.log.clear();
    bar.FormDestroy();
    EXPECT_TRUE(rig.log.empty());
}

TEST(BarClose, TheWindowsCloseOnlyHides)
{
    BarRig rig;
    rig.Create();
    rig.window.Show();

    // The same close that ends the program after Exit. Here no exit has been requested, so the bar
    // turns it into hiding and keeps its hotkey.
    rig.window.Close();

    EXPECT_FALSE(rig.window.visible);
    EXPECT_FALSE(rig.window.closed);
    EXPECT_FALSE(rig.Exists("history.dat"));
    EXPECT_TRUE(rig.hotkey->IsRegistered(0));
    EXPECT_TRUE(rig.boxes.calls.empty());
    // The hotkey still brings it back.
    rig.backend->pressed(0);
    EXPECT_TRUE(rig.window.visible);
}

TEST(BarSession, QueryEndSessionMarksTheExitAndSavesSettingsAndHistory)
{
    BarRig rig;
    TfrmMain& bar = rig.Create();
    rig.window.Show();
    rig.Type("late query");
    rig.Enter();

    // Returning true lets the session end. The exit is marked at this point so that the close that
    // follows is a real one and not turned into hiding.
    EXPECT_TRUE(bar.QueryEndSession());

    EXPECT_TRUE(bar.exitRequested());
    EXPECT_EQ(rig.Read("history.dat"), "late query\r\n");
    EXPECT_NE(rig.Read("settings.ini").find("numSearches=1"), std::string::npos);
    EXPECT_FALSE(rig.window.closed);
    EXPECT_TRUE(rig.boxes.calls.empty());

    // Called off: nothing happens, the mark stays.
    bar.EndSession(false);
    EXPECT_FALSE(rig.window.closed);
    EXPECT_TRUE(bar.exitRequested());

    // Ending: the bar closes for real, without a question.
    bar.EndSession(true);
    EXPECT_TRUE(rig.window.closed);
    EXPECT_TRUE(rig.boxes.calls.empty());
}

TEST(BarSession, EndingWithoutTheQuestionClosesAndSavesToo)
{
    BarRig rig;
    TfrmMain& bar = rig.Create();
    rig.window.Show();
    rig.Type("late query");
    rig.Enter();

    // Called without QueryEndSession before it, so this call has to mark the exit by itself;
    // otherwise the close would merely hide the bar.
    bar.EndSession(true);

    EXPECT_TRUE(rig.window.closed);
    EXPECT_TRUE(rig.boxes.calls.empty());
    EXPECT_EQ(rig.Read("history.dat"), "late query\r\n");
    // The settings are written and the hotkey released here, as after an exit from the menu.
    bar.FormDestroy();
    EXPECT_NE(rig.Read("settings.ini").find("numSearches=1"), std::string::npos);
    EXPECT_TRUE(rig.Logged("unregister 0"));
}

// A box would keep the session waiting: the next start tells it instead (SessionEndFormTest).
TEST(BarSession, AnUnwritableSettingsFileShowsNoBoxWhenTheSessionAsks)
{
    BarRig rig;
    rig.Write("blocker", "not a folder");
    const std::string blocker = rig.Path("blocker");
    // The folder path runs through a regular file, so settings.ini can be neither created nor
    // opened there.
    rig.appDir = blocker + "/";
    TfrmMain& bar = rig.Create();
    // Leaves the list empty for the check below, which is about the session's question alone.
    rig.boxes.calls.clear();

    // The failed save must not hold the session back, so the answer is still true.
    EXPECT_TRUE(bar.QueryEndSession());

    EXPECT_TRUE(rig.boxes.calls.empty());
    EXPECT_TRUE(bar.exitRequested());
}

struct SaveFailureCase {
    const char* name;
    bool settingsUnwritable;
    bool runAtLogonFails;
    // The settings are written first, and a failure there ends the saving, so the start at logon
    // is then not tried.
    bool runAtLogonTried;
};

void PrintTo(const SaveFailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class BarSaveFailure : public ::testing::TestWithParam<SaveFailureCase> {};

TEST_P(BarSaveFailure, IsShownInAnErrorBoxAndTheHotkeyIsReleased)
{
    const SaveFailureCase& c = GetParam();
    BarRig rig;
    // A folder path whose parent is a regular file: nothing can be written there, even as root.
    const std::string blocker = rig.Path("blocker");
    if (c.settingsUnwritable) {
        rig.Write("blocker", "not a folder");
        rig.appDir = blocker + "/";
    }
    rig.failRunAtLogon = c.runAtLogonFails;
    TfrmMain& bar = rig.Create();
    // front() is reached only when the assertion fails, which means the list is not empty; on
    // success the message is not evaluated.
    ASSERT_TRUE(rig.boxes.calls.empty()) << rig.boxes.calls.front().text;
    rig.log.clear();

    bar.FormDestroy();

    // Exactly one box: a failure is reported once, and the steps skipped after it add no boxes of
    // their own.
    ASSERT_EQ(rig.boxes.calls.size(), 1u);
    const BoxCall& box = rig.boxes.calls.front();
    EXPECT_EQ(box.text, c.settingsUnwritable ? "Unable to write to " + blocker + "/settings.ini."
                                             : std::string("Failed to set data for 'QuilletBar'."));
    EXPECT_EQ(box.caption, "Quillet");
    EXPECT_EQ(box.icon, BoxIcon::Error);
    EXPECT_EQ(box.buttons, BoxButtons::Ok);
    // IndexOf gives the position of the entry in the log, so a value of 0 or more means that the
    // attempt was made.
    EXPECT_EQ(rig.IndexOf("run-at-logon") >= 0, c.runAtLogonTried);
    // The release has to come whatever failed before it, or the combination would stay held after
    // the bar is gone.
    EXPECT_TRUE(rig.Logged("unregister 0"));
    EXPECT_FALSE(rig.hotkey->IsRegistered(0));
}

// The rows fail at the two stages of the saving in turn. In the second the settings are written
// and the attempt at the logon entry is logged before it fails.
INSTANTIATE_TEST_SUITE_P(Forms, BarSaveFailure,
                         ::testing::Values(SaveFailureCase{"SettingsCannotBeWritten", true, false, false},
                                           SaveFailureCase{"RunAtLogonCannotBeSet", false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quillet::test
