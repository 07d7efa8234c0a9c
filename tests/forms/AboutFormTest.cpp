// The About dialog's handlers: the version, links that open their own captions, closing.
#include <gtest/gtest.h>

#include "forms/Layout.h"
#include "tests/forms/FakeControls.h"

namespace quillet::test {
namespace {

// The constructor alone must fill in the version: no handler runs before the check, and the empty
// log shows that building the dialog launches nothing.
TEST(AboutForm, ShowsNameAndVersion)
{
    EventLog log;
    RecordingLauncher launcher(log);
    FakeAboutFace face;
    TfrmAbout dialog(face.Controls(), launcher);
    EXPECT_EQ(face.lblAppVersion.text, "Quillet 1.3");
    EXPECT_TRUE(log.empty());
}

TEST(AboutForm, ItemsOpenTheirPagesAndTheDialogStays)
{
    EventLog log;
    RecordingLauncher launcher(log);
    FakeAboutFace face;
    // The links open what they show, whatever that is.
    face.Label2.text = "https://elsewhere.example/";
    TfrmAbout dialog(face.Controls(), launcher);
    dialog.Label1Click();
    dialog.Label2Click();
    dialog.Image3Click();
    // Entries compare in click order. Label1 still has the caption FakeAboutFace starts with,
    // Label2 has the one set above, and the image has no caption, so its address comes from
    // layout.
    EXPECT_EQ(log, (EventLog{"page https://quillet.example.org/", "page https://elsewhere.example/",
                             std::string("page ") + layout::DonationPageAddress}));
    EXPECT_EQ(face.window.result, ModalResult::None);
}

TEST(AboutForm, OkAndEscClose)
{
    EventLog log;
    RecordingLauncher launcher(log);
    {
        FakeAboutFace face;
        TfrmAbout dialog(face.Controls(), launcher);
        dialog.btnOKClick();
        EXPECT_EQ(face.window.result, ModalResult::Ok);
    }
    {
        // A fresh face is needed because the first one would keep its Ok result.
        FakeAboutFace face;
        TfrmAbout dialog(face.Controls(), launcher);
        int other = 'x';
        // The handler takes the key by reference: an unhandled character comes back unchanged,
        // while Esc comes back as 0, which marks it as consumed.
        dialog.FormKeyPress(other);
        EXPECT_EQ(other, 'x');
        EXPECT_EQ(face.window.result, ModalResult::None);
        int key = CharEsc;
        dialog.FormKeyPress(key);
        EXPECT_EQ(key, 0);
        EXPECT_EQ(face.window.result, ModalResult::Cancel);
    }
    EXPECT_TRUE(log.empty());
}

} // namespace
} // namespace quillet::test
