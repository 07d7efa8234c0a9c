/*
 * Connects the Options and About forms to their Win32 dialogs. Each face creates its dialog from a
 * layout table on construction, hands out the dialog's controls by name, and then runs it modally.
 * During the run an events object translates control names into calls of the form's handlers.
 * Controls and ShowModal use the same dialog_, so the controls a form works on belong to the
 * window that is run.
 */
#include "ui/win32/WinDialogFaces.h"

#include "forms/Layout.h"
#include "forms/unAbout.h"
#include "forms/unOptions.h"

namespace quillet {
namespace {

class OptionsEvents final : public DialogEvents {
public:
    OptionsEvents(TfrmOptions& form, WinDialog& dialog) : form_(form), dialog_(dialog) {}

    // The name is compared exactly, case included, and one without a branch is ignored. The four
    // modifier boxes share one handler, which is not told which of them was clicked.
    void Click(std::string_view control) override {
        if (control == "chkCtrl" || control == "chkAlt" || control == "chkShift" || control == "chkWindows")
            form_.chkCtrlClick();
        else if (control == "btnOK")
            form_.btnOKClick();
        else if (control == "btnCancel")
            form_.btnCancelClick();
        else if (control == "lnkEditCustomEngines")
            form_.lnkEditCustomEnginesClick();
        else if (control == "lnkClearHistory")
            form_.lnkClearHistoryClick();
    }
    void Change(std::string_view control) override {
        if (control == "cboKey") form_.cboKeyChange();
    }
    void KeyPress(int& key) override { form_.FormKeyPress(key); }
    // The caption's close button counts as Cancel.
    void CloseBox() override { dialog_.Close(ModalResult::Cancel); }

private:
    // Both are borrowed for one modal run and must outlive this object.
    TfrmOptions& form_;
    WinDialog& dialog_;
};

class AboutEvents final : public DialogEvents {
public:
    AboutEvents(TfrmAbout& form, WinDialog& dialog) : form_(form), dialog_(dialog) {}

    void Click(std::string_view control) override {
        if (control == "Label1")
            form_.Label1Click();
        else if (control == "Label2")
            form_.Label2Click();
        else if (control == "Image3")
            form_.Image3Click();
        else if (control == "btnOK")
            form_.btnOKClick();
    }
    void Change(std::string_view) override {}
    void KeyPress(int& key) override { form_.FormKeyPress(key); }
    // The caption's close button ends the run directly, without calling the form; a click on btnOK
    // is left to the form's handler.
    void CloseBox() override { dialog_.Close(ModalResult::Cancel); }

private:
    TfrmAbout& form_;
    WinDialog& dialog_;
};

} // namespace

WinOptionsFace::WinOptionsFace(HWND owner) : dialog_(layout::Options, layout::OptionsControls, owner, true) {}

// The controls are matched to the members of OptionsControls by position, not by name. Swapping
// two check boxes here would still compile and tie a setting to the wrong box.
OptionsControls WinOptionsFace::Controls() {
    return OptionsControls{dialog_,
                           dialog_.CheckBoxNamed("chkRunOnStartup"),
                           dialog_.CheckBoxNamed("chkUseClipboard"),
                           dialog_.CheckBoxNamed("chkKeepHistory"),
                           dialog_.CheckBoxNamed("chkCtrl"),
                           dialog_.CheckBoxNamed("chkAlt"),
                           dialog_.CheckBoxNamed("chkShift"),
                           dialog_.CheckBoxNamed("chkWindows"),
                           dialog_.ComboBoxNamed("cboKey"),
                           dialog_.LabelNamed("lblHotkey"),
                           dialog_.SpinBoxNamed("spinTimePerSearch"),
                           dialog_.LabelNamed("lblSearches"),
                           dialog_.LabelNamed("lblTimeSaved")};
}

// The events object lives on the stack, which is enough because the modal call returns only when
// the dialog is done.
ModalResult WinOptionsFace::ShowModal(TfrmOptions& form) {
    OptionsEvents events(form, dialog_);
    return dialog_.ShowModal(events);
}

WinAboutFace::WinAboutFace(HWND owner) : dialog_(layout::About, layout::AboutControls, owner, false) {}

AboutControls WinAboutFace::Controls() {
    return AboutControls{dialog_, dialog_.LabelNamed("lblAppVersion"), dialog_.LabelNamed("Label1"),
                         dialog_.LabelNamed("Label2")};
}

ModalResult WinAboutFace::ShowModal(TfrmAbout& form) {
    AboutEvents events(form, dialog_);
    return dialog_.ShowModal(events);
}

// Each call makes a new face with its own dialog, and the caller owns it.
std::unique_ptr<OptionsFace> WinDialogFaces::CreateOptions() {
    return std::make_unique<WinOptionsFace>(owner_);
}

std::unique_ptr<AboutFace> WinDialogFaces::CreateAbout() {
    return std::make_unique<WinAboutFace>(owner_);
}

} // namespace quillet
