/*
 * Carries the settings into the dialog's controls and, on OK, back into the same Settings object.
 * The constructor fills the key list and then sets the controls, and handlers for the hotkey
 * controls rebuild the label from what those controls show. Nothing is written to the settings
 * before OK, so Cancel only has to close the window. Clearing the history acts at once, and Cancel
 * does not bring it back.
 */
#include "forms/unOptions.h"

#include <charconv>

#include "core/History.h"
#include "core/Launcher.h"
#include "core/Settings.h"
#include "core/UsageStats.h"
#include "forms/Keys.h"
#include "forms/Layout.h"
#include "forms/stools.h"
#include "settings/SettingsStore.h"

namespace quillet {

namespace {
constexpr int HotkeyLetters = 26;

// The spin box's text read as a whole number, a sign allowed; 0 when it is not one.
int WholeNumber(const std::string& text)
{
    std::string_view digits = text;
    // std::from_chars takes a minus but no plus, so the plus is removed here; without the second
    // test "+-5" would then be read as -5.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        if (!digits.empty() && digits.front() == '-')
            return 0;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty())
        return 0;
    return value;
}
} // namespace

TfrmOptions::TfrmOptions(OptionsControls controls, OptionsContext context)
    : c_(controls), context_(std::move(context))
{
    // An item's position in this list is the hotkeyIndex: 0 is "A", 25 is "Z". The list must be
    // filled before FormCreate selects from it.
    std::vector<std::string> letters;
    for (int n = 0; n < HotkeyLetters; ++n)
        letters.emplace_back(1, static_cast<char>('A' + n));
    c_.cboKey.SetItems(letters);
    FormCreate();
}

void TfrmOptions::FormCreate()
{
    const Settings& s = context_.settings;
    // A combination in use instead of the settings' one takes precedence here, so pressing OK
    // without touching the controls stores that one as the choice.
    const HotkeyCombo hotkey = context_.hotkeyInUse.value_or(ChosenHotkey(s));
    c_.chkCtrl.SetChecked(hotkey.ctrl);
    c_.chkAlt.SetChecked(hotkey.alt);
    c_.chkShift.SetChecked(hotkey.shift);
    c_.chkWindows.SetChecked(hotkey.win);
    // An index outside 0 to 25 selects -1 rather than a position the list does not have.
    c_.cboKey.SetItemIndex(hotkey.hotkeyIndex >= 0 && hotkey.hotkeyIndex < HotkeyLetters ? hotkey.hotkeyIndex : -1);
    // Reads the controls back, so it has to follow the five lines that set them.
    UpdateHotkeyLabel();

    // What runs at the next logon: an entry the user switched off elsewhere does not.
    c_.chkRunOnStartup.SetChecked(s.RunOnStartup && !context_.runAtLogonSwitchedOff);
    c_.chkUseClipboard.SetChecked(s.UseClipboard);
    c_.chkKeepHistory.SetChecked(s.KeepHistory);

    c_.lblSearches.SetText(SearchesSinceText(s, context_.dateSeparator));
    c_.lblTimeSaved.SetText(TimeSavedText(s));

    c_.spinTimePerSearch.SetValue(s.secsSavedPerSearch);
}

void TfrmOptions::chkCtrlClick()
{
    UpdateHotkeyLabel();
}

void TfrmOptions::cboKeyChange()
{
    UpdateHotkeyLabel();
}

void TfrmOptions::UpdateHotkeyLabel()
{
    std::string text;
    if (c_.chkCtrl.Checked())
        text += "Ctrl + ";
    if (c_.chkAlt.Checked())
        text += "Alt + ";
    if (c_.chkShift.Checked())
        text += "Shift + ";
    if (c_.chkWindows.Checked())
        text += "Win + ";
    text += c_.cboKey.Text();
    // Only the combination that was refused is known to be taken; another one is tried on OK.
    if (context_.hotkeyRefused && ShowsTheSettingsHotkey())
        text += HotkeyTakenSuffix;
    c_.lblHotkey.SetText(text);
}

bool TfrmOptions::ShowsTheSettingsHotkey() const
{
    // Compares with the stored settings, not with the combination in use: while a fallback is
    // shown the label carries no suffix, until the user sets the refused combination again.
    const Settings& s = context_.settings;
    return c_.chkCtrl.Checked() == s.Ctrl && c_.chkAlt.Checked() == s.Alt && c_.chkShift.Checked() == s.Shift &&
           c_.chkWindows.Checked() == s.Win && c_.cboKey.ItemIndex() == s.hotkeyIndex;
}

void TfrmOptions::btnOKClick()
{
    // A reference to the caller's object, so these assignments take effect there directly.
    Settings& s = context_.settings;
    s.Ctrl = c_.chkCtrl.Checked();
    s.Alt = c_.chkAlt.Checked();
    s.Shift = c_.chkShift.Checked();
    s.Win = c_.chkWindows.Checked();
    s.hotkeyIndex = c_.cboKey.ItemIndex();
    s.RunOnStartup = c_.chkRunOnStartup.Checked();
    // FormCreate left the box unticked for an entry switched off elsewhere, so a tick here means
    // the user set it in this dialog.
    runAtLogonSwitchedBackOn_ = s.RunOnStartup && context_.runAtLogonSwitchedOff;
    s.UseClipboard = c_.chkUseClipboard.Checked();
    s.KeepHistory = c_.chkKeepHistory.Checked();
    // As typed: the box pulls its number into range only when it loses the focus.
    s.secsSavedPerSearch = WholeNumber(c_.spinTimePerSearch.Text());
    c_.window.Close(ModalResult::Ok);
}

void TfrmOptions::btnCancelClick()
{
    c_.window.Close(ModalResult::Cancel);
}

void TfrmOptions::FormKeyPress(int& key)
{
    if (key == CharEsc) {
        // Zero marks the key as consumed.
        key = 0;
        btnCancelClick();
    }
}

void TfrmOptions::lnkEditCustomEnginesClick()
{
    context_.launcher.OpenDocument(context_.enginesFile, ShowMode::Shown);
}

void TfrmOptions::lnkClearHistoryClick()
{
    try {
        context_.history.ClearHistory();
    } catch (const std::exception& error) {
        ShowErrorBox(context_.boxes, error);
        // Leaves before the success message, which must not follow a failed clearing.
        return;
    }
    AppMessageBox(context_.boxes, "Quillet search history has been cleared.", "Success", BoxIcon::Information,
                  BoxButtons::Ok);
}

} // namespace quillet
