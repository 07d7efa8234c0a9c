/*
 * Fills in the version when the dialog is made, then passes link clicks to the launcher and closes
 * the window with Ok or Cancel.
 */
#include "forms/unAbout.h"

#include "core/Launcher.h"
#include "forms/Keys.h"
#include "forms/Layout.h"

namespace quillet {

TfrmAbout::TfrmAbout(AboutControls controls, Launcher& launcher) : c_(controls), launcher_(launcher)
{
    FormCreate();
}

void TfrmAbout::FormCreate()
{
    c_.lblAppVersion.SetText(layout::AppVersionText);
}

void TfrmAbout::Label1Click()
{
    // The label's text is itself the address, so changing the caption changes the page opened.
    launcher_.OpenPage(c_.Label1.Text());
}

void TfrmAbout::Label2Click()
{
    launcher_.OpenPage(c_.Label2.Text());
}

void TfrmAbout::Image3Click()
{
    launcher_.OpenPage(layout::DonationPageAddress);
}

void TfrmAbout::btnOKClick()
{
    c_.window.Close(ModalResult::Ok);
}

void TfrmAbout::FormKeyPress(int& key)
{
    if (key == CharEsc) {
        // Zero marks the character as used up.
        key = 0;
        c_.window.Close(ModalResult::Cancel);
    }
}

} // namespace quillet
