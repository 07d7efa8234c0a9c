#pragma once
// The About dialog's behaviour: the version, and the links to the maker's pages.
#include "forms/Faces.h"

namespace quillet {

class Launcher;

class TfrmAbout {
public:
    // Runs FormCreate.
    TfrmAbout(AboutControls controls, Launcher& launcher);

    void FormCreate();
    void Label1Click();
    void Label2Click();
    void Image3Click();
    void btnOKClick();
    void FormKeyPress(int& key);

private:
    AboutControls c_;
    Launcher& launcher_;
};

} // namespace quillet
