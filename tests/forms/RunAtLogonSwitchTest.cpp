// The run-at-logon box in Options against the system's own switch for the entry (Task Manager's
// Startup tab on Windows): the box shows what will run at the next logon, and ticking it over a
// switched-off entry switches it on again.
#include <gtest/gtest.h>

#include "tests/forms/BarRig.h"

namespace quillet::test {
namespace {

enum class UserDoes { Nothing, Ticks, Unticks };

struct SwitchRow {
    const char* name;
    bool runOnStartup;                // the setting at start
    std::optional<bool> switchedOff;  // the system's switch; none where the system has none
    UserDoes action;
    bool ok;                          // OK, else Cancel
    bool shownTicked;                 // the box as the dialog opens
    bool switchedOn;                  // the switch written on at OK
    bool entryAtExit;                 // what the exit writes
};

class RunAtLogonSwitch : public ::testing::TestWithParam<SwitchRow> {};

TEST_P(RunAtLogonSwitch, TheBoxShowsAndSetsWhatRunsAtLogon)
{
    const SwitchRow& row = GetParam();
    BarRig rig;
    rig.Write("settings.ini", std::string("[QuilletBar]\r\nRunOnStartup=") + (row.runOnStartup ? "1" : "0") + "\r\n");
    rig.runAtLogonSwitchedOff = row.switchedOff;
    TfrmMain& bar = rig.Create();

    bool shown = !row.shownTicked;
    rig.dialogs.optionsScripts.push_back([&](FakeOptionsFace& face, TfrmOptions& form) {
        shown = face.chkRunOnStartup.checked;
        if (row.action != UserDoes::Nothing)
            face.chkRunOnStartup.checked = row.action == UserDoes::Ticks;
        if (row.ok)
            form.btnOKClick();
        else
            form.btnCancelClick();
    });
    rig.log.clear();
    rig.ClickMenu("Options1");
    EXPECT_EQ(shown, row.shownTicked);
    EXPECT_EQ(rig.Logged("run-at-logon switched on"), row.switchedOn) << "at OK, not at exit";
    EXPECT_TRUE(rig.boxes.calls.empty());

    bar.FormDestroy();
    EXPECT_TRUE(rig.Logged(std::string("run-at-logon ") + (row.entryAtExit ? "1 " : "0 ") + FakeExecutable));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RunAtLogonSwitch,
    ::testing::Values(
        SwitchRow{"SwitchedOffShowsUnticked", true, true, UserDoes::Nothing, false, false, false, true},
        // Confirmed as shown: the bar no longer asks to run at logon.
        SwitchRow{"SwitchedOffConfirmedAsShown", true, true, UserDoes::Nothing, true, false, false, false},
        SwitchRow{"TickedAgainSwitchesItOn", true, true, UserDoes::Ticks, true, false, true, true},
        SwitchRow{"TickedThenCancelledChangesNothing", true, true, UserDoes::Ticks, false, false, false, true},
        // An entry removed earlier whose switch was left off: ticking writes the entry and the switch.
        SwitchRow{"LeftOffFromAnEarlierEntry", false, true, UserDoes::Ticks, true, false, true, true},
        SwitchRow{"SwitchedOnIsLeftAlone", true, false, UserDoes::Nothing, true, true, false, true},
        SwitchRow{"UntickedOverASwitchedOnEntry", true, false, UserDoes::Unticks, true, true, false, false},
        SwitchRow{"NoSwitchOnThisSystem", true, std::nullopt, UserDoes::Nothing, true, true, false, true}),
    [](const ::testing::TestParamInfo<SwitchRow>& info) { return std::string(info.param.name); });

TEST(RunAtLogonSwitch, OnceSwitchedOnTheNextOptionsShowItTicked)
{
    BarRig rig;
    rig.runAtLogonSwitchedOff = true;
    rig.Create();
    rig.dialogs.optionsScripts.push_back([](FakeOptionsFace& face, TfrmOptions& form) {
        face.chkRunOnStartup.checked = true;
        form.btnOKClick();
    });
    rig.ClickMenu("Options1");
    bool shown = false;
    rig.dialogs.optionsScripts.push_back([&](FakeOptionsFace& face, TfrmOptions& form) {
        shown = face.chkRunOnStartup.checked;
        form.btnCancelClick();
    });
    rig.ClickMenu("Options1");
    EXPECT_TRUE(shown);
}

TEST(RunAtLogonSwitch, ASwitchThatCannotBeWrittenIsTold)
{
    BarRig rig;
    rig.runAtLogonSwitchedOff = true;
    rig.failSwitchOn = true;
    TfrmMain& bar = rig.Create();
    rig.dialogs.optionsScripts.push_back([](FakeOptionsFace& face, TfrmOptions& form) {
        face.chkRunOnStartup.checked = true;
        form.btnOKClick();
    });
    rig.ClickMenu("Options1");
    ASSERT_EQ(rig.boxes.calls.size(), 1u);
    EXPECT_EQ(rig.boxes.calls[0].text, "Failed to set data for 'QuilletBar'.");
    // The rest of OK still holds: the setting is kept for the exit.
    EXPECT_TRUE(bar.settings().RunOnStartup);
}

} // namespace
} // namespace quillet::test
