#pragma once
// The Options and About dialogs as Win32 windows built from their design tables, each made anew
// for every opening and run modally over the bar.
#include <windows.h>

#include <memory>

#include "forms/Faces.h"
#include "ui/win32/WinDialog.h"

namespace quillet {

class WinOptionsFace final : public OptionsFace {
public:
    explicit WinOptionsFace(HWND owner);
    OptionsControls Controls() override;
    ModalResult ShowModal(TfrmOptions& form) override;
    WinDialog& dialog() { return dialog_; }

private:
    WinDialog dialog_;
};

class WinAboutFace final : public AboutFace {
public:
    explicit WinAboutFace(HWND owner);
    AboutControls Controls() override;
    ModalResult ShowModal(TfrmAbout& form) override;
    WinDialog& dialog() { return dialog_; }

private:
    WinDialog dialog_;
};

class WinDialogFaces final : public DialogFaces {
public:
    // `owner`: the bar, disabled while a dialog runs.
    explicit WinDialogFaces(HWND owner) : owner_(owner) {}
    std::unique_ptr<OptionsFace> CreateOptions() override;
    std::unique_ptr<AboutFace> CreateAbout() override;

private:
    HWND owner_;
};

} // namespace quillet
