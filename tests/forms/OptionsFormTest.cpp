// The Options dialog's handlers over fake controls: filled from Settings, written back on OK
// only, the spin box's text as typed, the two links.
#include <gtest/gtest.h>

#include "core/History.h"
#include "core/Settings.h"
#include "tests/forms/FakeControls.h"
#include "tests/support/TempFolder.h"

namespace quillet::test {
namespace {

// Each test sets up its own rig, changes the settings if needed, then opens the dialog, which
// fills the fake controls while it is being constructed. The test then plays the user through the
// face, calls the handlers directly and reads back the controls, the window result, the boxes, the
// log or the settings. The dialog works on the rig's own objects, so the rig has to outlive it.
// Member order matters too: launcher is built from log, appDir from dir, and history from appDir.
struct OptionsRig {
    TempFolder dir;
    EventLog log;
    RecordingLauncher launcher{log};
    FakeBoxes boxes;
    Settings settings;
    // Joining an empty name leaves a separator at the end, so a file name can be appended
    // directly.
    std::string appDir = (dir.path() / "").string();
    History history{std::filesystem::path(appDir + "history.dat")};
    FakeOptionsFace face;

    std::unique_ptr<TfrmOptions> Open()
    {
        return std::make_unique<TfrmOptions>(face.Controls(),
                                             OptionsContext{settings, history, launcher, boxes, appDir + "engines.ini", "/"});
    }
};

TEST(OptionsForm, FillsTheControlsFromTheSettings)
{
    OptionsRig rig;
    rig.settings.Ctrl = true;
    rig.settings.Alt = true;
    rig.settings.Win = false;
    // Letters count from A = 0, so 10 must come out as K in both the list and the label.
    rig.settings.hotkeyIndex = 10;
    rig.settings.RunOnStartup = false;
    rig.settings.UseClipboard = true;
    rig.settings.KeepHistory = false;
    rig.settings.numSearches = 1;
    // 125 seconds is 2 * 60 + 5, shown below as 2 min 5 sec.
    rig.settings.totalSecsSaved = 125;
    rig.settings.secsSavedPerSearch = 150;
    // Month and day differ, so a label that swapped them would not read 03/05/24.
    rig.settings.FirstRunDate = std::chrono::year_month_day{std::chrono::year{2024}, std::chrono::March,
                                                            std::chrono::day{5}};
    // The settings must be complete before this call, since the controls are filled during
    // construction.
    auto dialog = rig.Open();
    const FakeOptionsFace& f = rig.face;

    EXPECT_TRUE(f.chkCtrl.checked);
    EXPECT_TRUE(f.chkAlt.checked);
    EXPECT_FALSE(f.chkShift.checked);
    EXPECT_FALSE(f.chkWindows.checked);
    // Stops the test here on a wrong count, because front() and back() on an empty list are
    // undefined.
    ASSERT_EQ(f.cboKey.items.size(), 26u);
    EXPECT_EQ(f.cboKey.items.front(), "A");
    EXPECT_EQ(f.cboKey.items.back(), "Z");
    EXPECT_EQ(f.cboKey.Text(), "K");
    EXPECT_EQ(f.lblHotkey.text, "Ctrl + Alt + K");
    EXPECT_FALSE(f.chkRunOnStartup.checked);
    EXPECT_TRUE(f.chkUseClipboard.checked);
    EXPECT_FALSE(f.chkKeepHistory.checked);
    EXPECT_EQ(f.lblSearches.text, "1 search since 03/05/24");
    EXPECT_EQ(f.lblTimeSaved.text, "Time Saved: 2 min 5 sec");
    // Shown limited to the box's range.
    EXPECT_EQ(f.spinTimePerSearch.text, "99");
    EXPECT_EQ(f.window.result, ModalResult::None);
}

// The list runs from 0 to 25, so 40 has no entry. The selection becomes -1, and the label keeps
// its modifiers with nothing after the last plus sign.
TEST(OptionsForm, AHotkeyLetterOutsideTheListSelectsNothing)
{
    OptionsRig rig;
    rig.settings.hotkeyIndex = 40;
    rig.settings.Win = true;
    auto dialog = rig.Open();
    EXPECT_EQ(rig.face.cboKey.index, -1);
    EXPECT_EQ(rig.face.lblHotkey.text, "Win + ");
}

struct LabelCase {
    const char* name;
    bool ctrl, alt, shift, win;
    int letter;
    std::string label;
};

// GoogleTest finds this overload by argument type and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const LabelCase& c, std::ostream* os)
{
    *os << c.name;
}

class OptionsHotkeyLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(OptionsHotkeyLabel, FollowsTheControls)
{
    const LabelCase& c = GetParam();
    OptionsRig rig;
    // The default hotkey is Win + S, so Win is cleared to start with no modifier ticked.
    rig.settings.Win = false;
    auto dialog = rig.Open();
    FakeOptionsFace& f = rig.face;
    // A click flips the box and runs the dialog's handler, so only boxes that differ from the
    // wanted state are clicked. The pairs hold pointers, so the clicks reach the rig's own
    // controls.
    for (auto [box, on] : {std::pair{&f.chkCtrl, c.ctrl}, std::pair{&f.chkAlt, c.alt},
                           std::pair{&f.chkShift, c.shift}, std::pair{&f.chkWindows, c.win}})
        if (box->checked != on)
            f.Click(*box, *dialog);
    f.ChooseKey(c.letter, *dialog);
    EXPECT_EQ(f.lblHotkey.text, c.label);
}

// The mark depends on comparing the shown combination with the refused one, not on a flag dropped
// at the first change. Leaving Win + S removes it and coming back restores it, whether a modifier
// or the letter was changed.
TEST(OptionsForm, ARefusedHotkeyIsMarkedTakenWhileItIsTheOneShown)
{
    OptionsRig rig;
    // Builds the context by hand because Open() does not pass the last argument, which says that
    // the current hotkey was refused.
    auto open = [&rig](bool refused) {
        return std::make_unique<TfrmOptions>(
            rig.face.Controls(), OptionsContext{rig.settings, rig.history, rig.launcher, rig.boxes, rig.appDir + "engines.ini", "/", refused});
    };
    auto free = open(false);
    EXPECT_EQ(rig.face.lblHotkey.text, "Win + S");
    // Both dialogs use the same fake controls, so the first is destroyed before the second fills
    // them.
    free.reset();

    auto dialog = open(true);
    FakeOptionsFace& f = rig.face;
    EXPECT_EQ(f.lblHotkey.text, "Win + S (taken by another program)");
    // Another combination is only tried on OK: nothing is known about it yet.
    f.Click(f.chkCtrl, *dialog);
    EXPECT_EQ(f.lblHotkey.text, "Ctrl + Win + S");
    f.Click(f.chkCtrl, *dialog);
    EXPECT_EQ(f.lblHotkey.text, "Win + S (taken by another program)");
    // 19 is T and 18 is S, counting from A = 0.
    f.ChooseKey(19, *dialog);
    EXPECT_EQ(f.lblHotkey.text, "Win + T");
    f.ChooseKey(18, *dialog);
    EXPECT_EQ(f.lblHotkey.text, "Win + S (taken by another program)");
}

INSTANTIATE_TEST_SUITE_P(Forms, OptionsHotkeyLabel,
                         ::testing::Values(LabelCase{"NoModifier", false, false, false, false, 16, "Q"},
                                           LabelCase{"AllFour", true, true, true, true, 25,
                                                     "Ctrl + Alt + Shift + Win + Z"},
                                           LabelCase{"ShiftAndWin", false, false, true, true, 0, "Shift + Win + A"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OptionsForm, OkStoresEveryControlAndClosesWithOk)
{
    OptionsRig rig;
    // A copy, not a reference: OK writes into rig.settings, and the old values are needed for
    // comparison.
    const Settings before = rig.settings;
    auto dialog = rig.Open();
    FakeOptionsFace& f = rig.face;
    // Win is ticked by default, so this click clears it.
    f.Click(f.chkWindows, *dialog);
    f.ChooseKey(16, *dialog);
    f.Click(f.chkRunOnStartup, *dialog);
    f.Click(f.chkKeepHistory, *dialog);
    f.Click(f.chkShift, *dialog);
    EXPECT_EQ(f.lblHotkey.text, "Shift + Q");

    dialog->btnOKClick();

    EXPECT_EQ(f.window.result, ModalResult::Ok);
    const Settings& s = rig.settings;
    EXPECT_FALSE(s.Ctrl);
    EXPECT_FALSE(s.Alt);
    EXPECT_TRUE(s.Shift);
    EXPECT_FALSE(s.Win);
    EXPECT_EQ(s.hotkeyIndex, 16);
    EXPECT_FALSE(s.RunOnStartup);
    EXPECT_EQ(s.UseClipboard, before.UseClipboard);
    EXPECT_FALSE(s.KeepHistory);
    // The spin box was not touched, so its number must survive the trip from setting to text and
    // back.
    EXPECT_EQ(s.secsSavedPerSearch, before.secsSavedPerSearch);
    // Counters are shown, never changed here.
    EXPECT_EQ(s.numSearches, before.numSearches);
    EXPECT_EQ(s.totalSecsSaved, before.totalSecsSaved);
}

struct SpinCase {
    const char* name;
    std::string typed;
    // What OK writes to the setting. Text that is not one whole number with at most one sign, or
    // that does not fit the integer, gives 0 rather than the previous value.
    int stored;
};

void PrintTo(const SpinCase& c, std::ostream* os)
{
    *os << c.name;
}

class OptionsSpinBox : public ::testing::TestWithParam<SpinCase> {};

// The box pulls a number into range only when it loses the focus: OK takes the text as typed.
TEST_P(OptionsSpinBox, OkKeepsTheTypedNumber)
{
    OptionsRig rig;
    auto dialog = rig.Open();
    // Sets the text without any loss of focus, so no range limit is applied before OK reads it.
    rig.face.spinTimePerSearch.text = GetParam().typed;
    dialog->btnOKClick();
    EXPECT_EQ(rig.settings.secsSavedPerSearch, GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Forms, OptionsSpinBox,
                         ::testing::Values(SpinCase{"Above", "150", 150}, SpinCase{"Negative", "-5", -5},
                                           SpinCase{"Plus", "+7", 7}, SpinCase{"Emptied", "", 0},
                                           SpinCase{"NotAWholeNumber", "1.5", 0}, SpinCase{"SignsOnly", "+-", 0},
                                           SpinCase{"TwoSigns", "+-3", 0}, SpinCase{"TooLarge", "99999999999", 0},
                                           SpinCase{"InRange", "42", 42}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OptionsForm, CancelAndEscLeaveTheSettings)
{
    // Both ways out run the same edits on a fresh rig and must end in the same state.
    for (const bool byEsc : {false, true}) {
        OptionsRig rig;
        auto dialog = rig.Open();
        FakeOptionsFace& f = rig.face;
        f.Click(f.chkCtrl, *dialog);
        f.chkUseClipboard.checked = false;
        f.ChooseKey(2, *dialog);
        f.spinTimePerSearch.text = "42";

        if (byEsc) {
            int key = CharEsc;
            dialog->FormKeyPress(key);
            // The handler takes the key by reference and sets it to 0, which marks Esc as used up.
            EXPECT_EQ(key, 0);
        } else {
            dialog->btnCancelClick();
        }

        EXPECT_EQ(f.window.result, ModalResult::Cancel);
        // The rig's settings were not changed before opening, so a default record is what they
        // must still equal.
        const Settings defaults;
        EXPECT_EQ(rig.settings.Ctrl, defaults.Ctrl);
        EXPECT_EQ(rig.settings.UseClipboard, defaults.UseClipboard);
        EXPECT_EQ(rig.settings.hotkeyIndex, defaults.hotkeyIndex);
        EXPECT_EQ(rig.settings.secsSavedPerSearch, defaults.secsSavedPerSearch);
    }
}

// Enter is among these keys: the handler must neither consume it nor close the dialog.
TEST(OptionsForm, OtherCharactersPassThrough)
{
    OptionsRig rig;
    auto dialog = rig.Open();
    for (const int typed : {int('a'), CharEnter, 8}) {
        int key = typed;
        dialog->FormKeyPress(key);
        EXPECT_EQ(key, typed);
    }
    EXPECT_EQ(rig.face.window.result, ModalResult::None);
}

TEST(OptionsForm, ClearHistoryLinkEmptiesTheFileAndSaysSo)
{
    OptionsRig rig;
    rig.history.RecordSearch("one");
    rig.history.RecordSearch("two");
    rig.history.SaveHistory();
    // Without saved content, the check for an empty file below would prove nothing.
    ASSERT_FALSE(TempFolder::Read(rig.appDir + "history.dat").empty()) << "the history was not saved for the test";
    auto dialog = rig.Open();

    dialog->lnkClearHistoryClick();

    EXPECT_TRUE(rig.history.entries().empty());
    // Clearing truncates the file and does not delete it.
    EXPECT_TRUE(std::filesystem::exists(rig.appDir + "history.dat"));
    EXPECT_EQ(TempFolder::Read(rig.appDir + "history.dat"), "");
    ASSERT_EQ(rig.boxes.calls.size(), 1u);
    EXPECT_EQ(rig.boxes.calls[0].text, "Quillet search history has been cleared.");
    EXPECT_EQ(rig.boxes.calls[0].caption, "Success");
    EXPECT_EQ(rig.boxes.calls[0].icon, BoxIcon::Information);
    EXPECT_EQ(rig.boxes.calls[0].buttons, BoxButtons::Ok);
    // Cancel does not bring it back.
    dialog->btnCancelClick();
    // The link acts at once, outside the OK and Cancel handling of the settings.
    EXPECT_TRUE(rig.history.entries().empty());
}

TEST(OptionsForm, ClearHistoryFailureIsShownInAnErrorBox)
{
    OptionsRig rig;
    // A plain file where a folder is needed makes creating history.dat below it fail, without
    // relying on permissions.
    TempFolder::Write(rig.appDir + "blocker", "a file, not a folder");
    History history(std::filesystem::path(rig.appDir + "blocker/history.dat"));
    history.RecordSearch("kept in memory only");
    // Built directly because Open() would pass the rig's own history, whose file can be written.
    TfrmOptions dialog(rig.face.Controls(), OptionsContext{rig.settings, history, rig.launcher, rig.boxes, rig.appDir + "engines.ini", "/"});

    dialog.lnkClearHistoryClick();

    // The entries in memory are gone even though the file could not be written.
    EXPECT_TRUE(history.entries().empty());
    ASSERT_EQ(rig.boxes.calls.size(), 1u);
    EXPECT_EQ(rig.boxes.calls[0].text, "Cannot create file " + rig.appDir + "blocker/history.dat.");
    EXPECT_EQ(rig.boxes.calls[0].caption, "Quillet");
    EXPECT_EQ(rig.boxes.calls[0].icon, BoxIcon::Error);
}

TEST(OptionsForm, EditEnginesLinkOpensTheListShown)
{
    OptionsRig rig;
    auto dialog = rig.Open();
    dialog->lnkEditCustomEnginesClick();
    // Compares the whole log, so any further launch would fail the test as well.
    EXPECT_EQ(rig.log, EventLog{"document shown " + rig.appDir + "engines.ini"});
    EXPECT_EQ(rig.face.window.result, ModalResult::None);
}

} // namespace
} // namespace quillet::test
