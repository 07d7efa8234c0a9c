#pragma once
// The Options dialog's behaviour: hotkey, general switches, the time-saved estimate and
// counters. It changes only the Settings in memory; they are written at exit.
#include <optional>
#include <string>
#include <vector>

#include "forms/Faces.h"
#include "forms/HotkeyFallback.h"

namespace quillet {

class History;
class Launcher;
struct Settings;

struct OptionsContext {
    Settings& settings;
    History& history;
    Launcher& launcher;
    MessageBoxes& boxes;
    std::string enginesFile;   // engines.ini, where the bar reads it
    std::string dateSeparator; // the locale's, whole, for the searches-since line
    bool hotkeyRefused = false; // the settings' hotkey could not be had
    bool runAtLogonSwitchedOff = false; // the user switched the entry off outside the bar
    // The combination the bar listens on instead of the settings' one, shown in the controls.
    std::optional<HotkeyCombo> hotkeyInUse = std::nullopt;
};

class TfrmOptions {
public:
    // Fills the key list and runs FormCreate.
    TfrmOptions(OptionsControls controls, OptionsContext context);

    void FormCreate();
    void chkCtrlClick();
    void cboKeyChange();
    void UpdateHotkeyLabel();
    void btnOKClick();
    void btnCancelClick();
    void FormKeyPress(int& key);
    void lnkEditCustomEnginesClick();
    void lnkClearHistoryClick();

    // After OK: the box was ticked over an entry switched off outside the bar, which the caller
    // switches on again.
    bool RunAtLogonSwitchedBackOn() const { return runAtLogonSwitchedBackOn_; }

    // Follows the "Hotkey will be" line when it shows a combination that could not be had.
    static constexpr const char* HotkeyTakenSuffix = " (taken by another program)";

private:
    bool ShowsTheSettingsHotkey() const;

    OptionsControls c_;
    OptionsContext context_;
    bool runAtLogonSwitchedBackOn_ = false;
};

} // namespace quillet
