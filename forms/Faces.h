#pragma once
// How the forms get their dialogs from the face: the face builds a dialog's window and controls,
// the form is made over them, and the face runs the dialog modally, reporting its controls'
// events to the form's handlers until the form closes it.
#include <memory>

#include "forms/Controls.h"

namespace quillet {

class TfrmOptions;
class TfrmAbout;

struct OptionsControls {
    DialogWindow& window;
    CheckBox& chkRunOnStartup;
    CheckBox& chkUseClipboard;
    CheckBox& chkKeepHistory;
    CheckBox& chkCtrl;
    CheckBox& chkAlt;
    CheckBox& chkShift;
    CheckBox& chkWindows;
    ComboBox& cboKey;
    Label& lblHotkey;
    SpinBox& spinTimePerSearch;
    Label& lblSearches;
    Label& lblTimeSaved;
};

struct AboutControls {
    DialogWindow& window;
    Label& lblAppVersion;
    Label& Label1;
    Label& Label2;
};

class OptionsFace {
public:
    virtual ~OptionsFace() = default;
    virtual OptionsControls Controls() = 0;
    // Shows the dialog modally and reports to `form` (check boxes: chkCtrlClick for the four
    // modifier boxes; cboKeyChange; btnOKClick, btnCancelClick; FormKeyPress for every character
    // typed anywhere in it; the two links). Closing it from its caption counts as Cancel.
    virtual ModalResult ShowModal(TfrmOptions& form) = 0;
};

class AboutFace {
public:
    virtual ~AboutFace() = default;
    virtual AboutControls Controls() = 0;
    // Label1Click, Label2Click, Image3Click, btnOKClick, FormKeyPress.
    virtual ModalResult ShowModal(TfrmAbout& form) = 0;
};

// Makes a new dialog for each opening.
class DialogFaces {
public:
    virtual ~DialogFaces() = default;
    virtual std::unique_ptr<OptionsFace> CreateOptions() = 0;
    virtual std::unique_ptr<AboutFace> CreateAbout() = 0;
};

} // namespace quillet
