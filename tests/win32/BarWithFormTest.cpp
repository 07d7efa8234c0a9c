// The bar's window with its form: what the form puts into the Win32 controls, and the user's
// keys reaching the form through the bar's message loop.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <memory>
#include <string>

#include "FaceTestSupport.h"
#include "core/EngineCatalog.h"
#include "forms/unMain.h"
#include "tests/forms/FakeServices.h"
#include "tests/support/TempFolder.h"
#include "ui/win32/FormBarEvents.h"
#include "ui/win32/WinBar.h"
#include "ui/win32/WinDialogFaces.h"

namespace quillet {
namespace {

// Runs the real form, TfrmMain, on the bar's Win32 controls, with the registry, file probe, hotkey
// backend and launcher replaced by test doubles. A message goes through the bar's loop to
// FormBarEvents and on to the form, which answers by changing the controls or calling the
// launcher; the tests read those controls and the launcher's log. SetUp has to build the form
// before its event adapter and attach that before showing the bar. Posted characters take effect
// only after Drain.
struct BarWithForm : ::testing::Test {
    test::TempFolder dir;
    // Declared before the launcher and the hotkey because both are built on it; members are
    // constructed in this order.
    test::EventLog log;
    test::RecordingLauncher launcher{log};
    test::FakeRegistry registry;
    test::FakeFileProbe files;
    SysHotKey hotkey{std::make_unique<test::FakeHotKeyBackend>(log)};
    WinBar bar;
    // Takes the bar's window, so it has to stay below `bar`.
    WinDialogFaces dialogs{bar.window()};
    std::unique_ptr<TfrmMain> form;
    std::unique_ptr<FormBarEvents> events;

    void SetUp() override {
        ASSERT_NE(bar.window(), nullptr) << "the bar window was not made";
        // Joining an empty part leaves the folder's path with a trailing separator. The user's
        // files thus live in a temporary folder of this test.
        BarServices services{launcher, registry, files, hotkey, ShortDateFormat{}, UserFiles::In((dir.path() / "").string()),
                             "C:\\Quillet\\quillet.exe", [](bool, const std::string&) {}};
        form = std::make_unique<TfrmMain>(BarControls{bar, bar.edtSearch(), bar.btnEngine(), bar.popMenu(), bar.Timer1(),
                                                      bar.boxes(), bar.clipboard(), dialogs},
                                          std::move(services));
        events = std::make_unique<FormBarEvents>(*form);
        bar.Attach(events.get());
        bar.ShowCentred();
    }
    void TearDown() override {
        // Detached first, so that nothing happening while the form goes away is reported back to
        // it. The form is then destroyed while the controls and services it was given still exist.
        bar.Attach(nullptr);
        form.reset();
    }

    void Drain() {
        // Works as a fence in the queue: characters posted before it have been handled by the time
        // it is seen.
        const UINT marker = RegisterWindowMessageA("QuilletBarFormTestMarker");
        PostThreadMessageA(GetCurrentThreadId(), marker, 0, 0);
        bool seen = false;
        test::PumpWith(
            [&](MSG& msg) {
                if (msg.hwnd == nullptr && msg.message == marker) seen = true;
                else bar.ProcessMessage(msg);
            },
            [&] { return seen; });
    }
    // Posts the character alone, without key-down or key-up, and returns before it is handled.
    void Char(int ch) { PostMessageA(bar.edtSearch().window(), WM_CHAR, static_cast<WPARAM>(ch), 1); }
};

TEST_F(BarWithForm, StartsWithTheFormsCaptionEngineMenuAndWelcome) {
    EXPECT_EQ(bar.Caption(), " Quillet (Win + S)");
    EXPECT_EQ(bar.edtSearch().Text(), "Welcome to Quillet! Enter a query at any time.");
    EXPECT_EQ(bar.btnEngine().ImageIndex(), 0);
    EXPECT_EQ(bar.btnEngine().Hint(), EngineName(0) + std::string(HintSuffix));
    EXPECT_TRUE(bar.Timer1().Enabled());
    EXPECT_EQ(bar.Timer1().Interval(), 3000);
    // The hidden items (Google Desktop, the pattern item) are in the model, not in the menu.
    int visible = 0;
    // The menu's real item count must equal the number of items the model calls visible.
    for (const auto item : bar.popMenu().Items()) visible += bar.popMenu().Visible(item) ? 1 : 0;
    EXPECT_EQ(GetMenuItemCount(bar.popMenu().handle()), visible);
    // Makes sure that something is hidden; otherwise the equality above would say nothing about
    // hidden items.
    EXPECT_LT(visible, static_cast<int>(bar.popMenu().Items().size()));
}

TEST_F(BarWithForm, ATypedLetterReplacesTheWelcomeAndStopsTheTicker) {
    Char('k');
    Drain();
    EXPECT_EQ(bar.edtSearch().Text(), "k");
    EXPECT_FALSE(bar.Timer1().Enabled());
}

// Letters of any script count as typed, whether a key gave them or an input method committed them.
TEST_F(BarWithForm, ALetterOfAnyScriptStopsTheTicker) {
    // `text` is the UTF-8 form of `letter`, as the box's Text() gives it: U+0436 is the two bytes
    // D0 B6, U+65E5 the three bytes E6 97 A5.
    const struct {
        const char* label;
        UINT message;
        wchar_t letter;
        const char* text;
    } rows[] = {
        {"a key's Cyrillic letter", WM_CHAR, L'\u0436', "\xD0\xB6"},
        {"an input method's character", WM_IME_CHAR, L'\u65E5', "\xE6\x97\xA5"},
    };
    for (const auto& row : rows) {
        bar.edtSearch().SetText("");
        bar.Timer1().SetEnabled(true); // the welcome ticker, as at the start

        // The wide call carries the UTF-16 unit as it is; the ANSI one would take the value for a
        // character of the code page.
        PostMessageW(bar.edtSearch().window(), row.message, row.letter, 1);
        Drain();
        EXPECT_FALSE(bar.Timer1().Enabled()) << row.label;
        EXPECT_NE(bar.edtSearch().Text().find(row.text), std::string::npos) << row.label << ": " << bar.edtSearch().Text();
    }
}

TEST_F(BarWithForm, EscHidesWithoutStoppingTheTickerAndTheHotkeyBringsTheClipboard) {
    Char(27);
    Drain();
    EXPECT_FALSE(IsWindowVisible(bar.window()));
    EXPECT_TRUE(bar.Timer1().Enabled()) << "Esc never reaches the box's handler";

    ASSERT_TRUE(OpenClipboard(nullptr)) << "OpenClipboard: " << GetLastError();
    EmptyClipboard();
    const wchar_t text[] = L"  clipboard \u0441\u043B\u043E\u0432\u0430 \u8A00\u8449\r\n";
    // `sizeof` counts the terminating null, which CF_UNICODETEXT needs. After SetClipboardData
    // succeeds the block belongs to the system and must not be freed here.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
    std::memcpy(GlobalLock(block), text, sizeof text);
    GlobalUnlock(block);
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();

    ASSERT_TRUE(hotkey.OnHotKey) << "the form listens to the hotkey";
    // Calls the form's handler directly, since the fake backend receives no key from the system.
    hotkey.OnHotKey(&hotkey, 0);
    EXPECT_TRUE(IsWindowVisible(bar.window()));
    // The blanks in front and the line end are gone, the inner spaces are kept, and the letters
    // are in UTF-8.
    EXPECT_EQ(bar.edtSearch().Text(), "clipboard \xD1\x81\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xB0 \xE8\xA8\x80\xE8\x91\x89");
    EXPECT_FALSE(bar.Timer1().Enabled());
    EXPECT_EQ(GetFocus(), bar.edtSearch().window());
}

TEST_F(BarWithForm, EnterSearchesAndHides) {
    bar.edtSearch().SetText("kittens");
    Char(13);
    Drain();
    ASSERT_FALSE(log.empty());
    // Finding the text at position 0 means that the last entry begins with it.
    EXPECT_EQ(log.back().rfind("open ", 0), 0u) << log.back();
    EXPECT_NE(log.back().find("kittens"), std::string::npos) << log.back();
    EXPECT_FALSE(IsWindowVisible(bar.window()));
}

TEST_F(BarWithForm, ACloseOnlyHidesTheBar) {
    // The form turns the close down and hides the bar instead, so the program goes on running.
    SendMessageA(bar.window(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(bar.closed());
    EXPECT_FALSE(IsWindowVisible(bar.window()));
}

TEST_F(BarWithForm, ChoosingAnEngineFromTheMenuShowsIt) {
    // Zero stands for "not found", as the assertion below relies on.
    PopupMenu::Item yahoo = 0;
    for (const auto item : bar.popMenu().Items()) {
        if (bar.popMenu().Name(item) == "Yahoo1") yahoo = item;
    }
    ASSERT_NE(yahoo, 0) << "no Yahoo item";
    // Sends the command a click on the item would send; the picture and the hint must both follow
    // to engine 1.
    SendMessageA(bar.window(), WM_COMMAND, static_cast<WPARAM>(yahoo), 0);
    EXPECT_EQ(bar.btnEngine().ImageIndex(), 1);
    EXPECT_EQ(bar.btnEngine().Hint(), EngineName(1) + std::string(HintSuffix));
    EXPECT_NE(bar.btnEngine().picture(), nullptr);
}

} // namespace
} // namespace quillet
