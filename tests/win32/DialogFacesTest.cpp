// The Options and About dialogs with their forms: the forms fill the Win32 controls, and the
// controls' clicks and keys reach the forms' handlers.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "core/History.h"
#include "core/Settings.h"
#include "forms/Layout.h"
#include "forms/unAbout.h"
#include "forms/unOptions.h"
#include "tests/forms/FakeControls.h"
#include "tests/forms/FakeServices.h"
#include "ui/win32/WinDialogFaces.h"

namespace quillet {
namespace {

// The messages are posted, so they wait in the queue until the modal loop runs. The cast keeps a
// character above 0x7F from being sign-extended into a huge WPARAM.
void Type(HWND window, const std::string& text) {
    for (const char c : text) PostMessageA(window, WM_CHAR, static_cast<unsigned char>(c), 1);
}

void Press(HWND window, WPARAM key) {
    PostMessageA(window, WM_KEYDOWN, key, 1);
    // The two top bits of the lParam say that the key was down and is now released, as for a real
    // key.
    PostMessageA(window, WM_KEYUP, key, 0xC0000001);
}

// The log is declared before the launcher that is built on it, and so also outlives it.
struct OptionsWithForm : ::testing::Test {
    Settings settings;
    History history{std::filesystem::temp_directory_path() / "quillet-face-test-history.dat"};
    test::EventLog log;
    test::RecordingLauncher launcher{log};
    test::FakeBoxes boxes;
    WinOptionsFace face{nullptr};

    // Each form gets a context built on the fixture's own settings, so a test can read there what
    // OK or Cancel left behind.
    OptionsContext Context() { return OptionsContext{settings, history, launcher, boxes, "C:\\Quillet\\engines.ini", "/"}; }
    WinDialog& dialog() { return face.dialog(); }
    HWND Control(const char* name) { return dialog().Control(name); }
};

TEST_F(OptionsWithForm, TheFormFillsTheControlsAndOkWithEnterKeepsTheTypedNumber) {
    // Set before the form is made, because its constructor is what fills the controls; the checks
    // below run before the dialog is shown.
    settings.secsSavedPerSearch = 6;
    TfrmOptions form(face.Controls(), Context());
    EXPECT_EQ(dialog().LabelNamed("lblHotkey").Text(), "Win + S");
    EXPECT_EQ(dialog().ComboBoxNamed("cboKey").Text(), "S");
    EXPECT_TRUE(dialog().CheckBoxNamed("chkWindows").Checked());
    EXPECT_EQ(dialog().SpinBoxNamed("spinTimePerSearch").Text(), "6");

    // The click, the selection, the typing and Enter are all queued here and handled in this order
    // once ShowModal starts its loop.
    PostMessageA(Control("chkCtrl"), BM_CLICK, 0, 0);
    HWND spin = Control("spinTimePerSearch");
    // Selects the whole text, so "150" replaces the "6" instead of joining it.
    PostMessageA(spin, EM_SETSEL, 0, -1);
    Type(spin, "150");
    Press(spin, VK_RETURN); // the default button, the focus still in the spin box
    EXPECT_EQ(face.ShowModal(form), ModalResult::Ok);
    EXPECT_EQ(dialog().LabelNamed("lblHotkey").Text(), "Ctrl + Win + S");
    EXPECT_TRUE(settings.Ctrl);
    // 150 is above the spin box's upper limit of 99. It is kept because Enter leaves the focus in
    // the edit, and a number is pulled into range when the focus leaves.
    EXPECT_EQ(settings.secsSavedPerSearch, 150);
}

TEST_F(OptionsWithForm, EscAndTheCloseBoxCancel) {
    for (const bool closeBox : {false, true}) {
        // Settings and dialog both start anew in each round, so nothing the Esc round did can hide
        // a failure in the close box round.
        settings = Settings{};
        WinOptionsFace fresh(nullptr);
        TfrmOptions form(fresh.Controls(), Context());
        PostMessageA(fresh.dialog().Control("chkAlt"), BM_CLICK, 0, 0);
        if (closeBox) PostMessageA(fresh.dialog().window(), WM_CLOSE, 0, 0);
        else Press(fresh.dialog().Control("chkAlt"), VK_ESCAPE);
        EXPECT_EQ(fresh.ShowModal(form), ModalResult::Cancel) << (closeBox ? "close box" : "Esc");
        EXPECT_FALSE(settings.Alt) << "Cancel changes nothing";
    }
}

TEST_F(OptionsWithForm, TheLinksReachTheForm) {
    TfrmOptions form(face.Controls(), Context());
    HWND link = Control("lnkEditCustomEngines");
    PostMessageA(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    PostMessageA(link, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    // The Esc is queued behind the mouse messages, so the link's click is handled first and the
    // loop still ends.
    Press(Control("btnCancel"), VK_ESCAPE);
    EXPECT_EQ(face.ShowModal(form), ModalResult::Cancel);
    // Comparing the whole log also shows that the link opened its document once and that Cancel
    // launched nothing.
    EXPECT_EQ(log, (test::EventLog{"document shown C:\\Quillet\\engines.ini"}));
}

TEST(AboutWithForm, ShowsTheVersionOpensThePagesAndClosesWithTheKeys) {
    struct Row {
        WPARAM key;
        ModalResult result;
    };
    for (const Row& row : {Row{VK_RETURN, ModalResult::Ok}, Row{VK_ESCAPE, ModalResult::Cancel}}) {
        test::EventLog log;
        test::RecordingLauncher launcher(log);
        WinAboutFace face(nullptr);
        TfrmAbout form(face.Controls(), launcher);
        // Checked before ShowModal: the form's constructor has already put the version into the
        // label.
        EXPECT_EQ(face.dialog().LabelNamed("lblAppVersion").Text(), layout::AppVersionText);
        // The order matters, as the log below expects the home page from Label1 first and the
        // donation page from Image3 second.
        for (const char* name : {"Label1", "Image3"}) {
            HWND control = face.dialog().Control(name);
            PostMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
            PostMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
        }
        // Both keys go to the OK button, so the result depends on the key and not on which control
        // has the focus.
        Press(face.dialog().Control("btnOK"), row.key);
        EXPECT_EQ(face.ShowModal(form), row.result);
        EXPECT_EQ(log, (test::EventLog{std::string("page ") + layout::HomePageAddress,
                                       std::string("page ") + layout::DonationPageAddress}));
    }
}

} // namespace
} // namespace quillet
