// The bar's window: its design, and every event reaching the form in the order the form
// expects, keys included.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "FaceTestSupport.h"
#include "core/ScreenPlacement.h"
#include "forms/Layout.h"
#include "ui/win32/Dpi.h"
#include "ui/win32/MonitorPlacement.h"
#include "ui/win32/WinBar.h"

namespace quillet {
namespace {

// Drives a real WinBar with window messages and compares what comes out of it with the design and
// with a written log of calls. BarFixture attaches a Recorder, which notes most callbacks as text
// and can zero a key to consume it; tests compare the whole log, so an extra, missing or misplaced
// call fails. Messages that are sent have been handled when SendMessage returns, while posted ones
// need Drain or PumpWith before the log is read. Size checks go through ExpectLaidOutAt, which
// scales the layout tables to a DPI, and the font checks compare drawn pixels.
struct Recorder final : BarEvents {
    std::vector<std::string> calls;
    // Refuses by default, so a close reaches the form's question and the bar stays open until a
    // test sets this.
    bool allowClose = false;
    bool consumeEsc = true;
    bool consumeEnter = true;

    void FormKeyDown(int& key, ShiftState) override { calls.push_back("FormKeyDown " + std::to_string(key)); }
    void FormKeyPress(int& key) override {
        calls.push_back("FormKeyPress " + std::to_string(key));
        // Zeroing the key through the reference consumes the character: after a consumed 27 the
        // bar makes no edtSearchKeyPress call. The call is logged first, so the log keeps the
        // original key.
        if (key == 27 && consumeEsc) key = 0;
    }
    void FormKeyUp(int& key, ShiftState) override { calls.push_back("FormKeyUp " + std::to_string(key)); }
    void edtSearchKeyPress(int& key, ShiftState shift) override {
        calls.push_back("edtSearchKeyPress " + std::to_string(key) + (shift.shift ? " shift" : ""));
        // By now the form has already seen the key, so zeroing it here only keeps Enter out of the
        // box's text.
        if (key == 13 && consumeEnter) key = 0;
    }
    void edtSearchKeyUp(int& key, ShiftState) override { calls.push_back("edtSearchKeyUp " + std::to_string(key)); }
    void edtSearchClick() override { calls.push_back("edtSearchClick"); }
    // Counted apart: every typed character changes the text.
    void edtSearchChange() override { ++changes; }
    int changes = 0;
    void btnEngineClick() override { calls.push_back("btnEngineClick"); }
    void popMenuPopup() override { calls.push_back("popMenuPopup"); }
    void MenuItemClick(PopupMenu::Item item) override { calls.push_back("MenuItemClick " + std::to_string(item)); }
    void Timer1Timer() override { calls.push_back("Timer1Timer"); }
    bool FormCloseQuery() override {
        calls.push_back("FormCloseQuery");
        return allowClose;
    }
    void OnBarClosed() override { calls.push_back("OnBarClosed"); }
    bool QueryEndSession() override {
        calls.push_back("QueryEndSession");
        return true;
    }
    void EndSession(bool ending) override { calls.push_back(ending ? "EndSession true" : "EndSession false"); }
};

// The window's client area, every control and the font as the design has them at `dpi`.
void ExpectLaidOutAt(WinBar& bar, UINT dpi) {
    // The system draws the frame at the window's own DPI, which Wine keeps at the system's
    // whatever the bar is told: the client area is the design's where the two agree.
    if (WindowDpi(bar.window()) == dpi) {
        // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
        RECT client{};
        GetClientRect(bar.window(), &client);
        EXPECT_EQ(client.right, Scale(layout::Bar.clientWidth, dpi));
        EXPECT_EQ(client.bottom, Scale(layout::Bar.clientHeight, dpi));
    }
    for (const layout::Control& design : layout::BarControls) {
        // The table is taken to hold the edit and the engine button alone; a control of another
        // kind added to the design would be measured against the button.
        HWND control = design.kind == layout::Kind::Edit ? bar.edtSearch().window() : bar.btnEngine().window();
        const RECT bounds = test::BoundsInParent(control);
        EXPECT_EQ(bounds.left, Scale(design.x, dpi)) << design.name;
        EXPECT_EQ(bounds.top, Scale(design.y, dpi)) << design.name;
        EXPECT_EQ(bounds.right - bounds.left, Scale(design.width, dpi)) << design.name;
        EXPECT_EQ(bounds.bottom - bounds.top, Scale(design.height, dpi)) << design.name;
    }
    // A negative lfHeight asks for the character height without internal leading, which is what a
    // point size means. There are 72 points to an inch: 8 points at 96 DPI give MulDiv(8, 96, 72)
    // = 11, so -11.
    EXPECT_EQ(test::FontOf(bar.edtSearch().window()).lfHeight, -MulDiv(layout::Bar.fontPoints, static_cast<int>(dpi), 72));
}

// Gives each test a bar of its own with a recorder attached. The bar is made by the member's
// constructor, so a failure to make it can be reported only later, in SetUp, where the fatal
// assertion keeps the test body from running.
struct BarFixture : ::testing::Test {
    WinBar bar;
    Recorder events;

    void SetUp() override {
        ASSERT_NE(bar.window(), nullptr) << "the bar window was not made";
        bar.Attach(&events);
    }
    void TearDown() override {
        // `events` is declared after `bar` and so is destroyed before it; detaching here keeps the
        // bar's own destruction from calling a recorder that is gone.
        bar.Attach(nullptr);
        MSG quit;
        PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE); // a close's WM_QUIT, not the suite's
    }

    // Handles every message queued now, and those they post, through the bar's loop step.
    void Drain() {
        // The registered number is unique among registered messages and lies outside the system's
        // and the controls' ranges, so the marker cannot be confused with a message under test.
        const UINT marker = RegisterWindowMessageA("QuilletBarTestMarker");
        // Posted messages are taken out in the order they were posted, so once the marker arrives,
        // the ones posted before it have been through the bar.
        PostThreadMessageA(GetCurrentThreadId(), marker, 0, 0);
        bool seen = false;
        test::PumpWith(
            [&](MSG& msg) {
                // A thread message has no window. The marker is swallowed here and the bar never
                // sees it.
                if (msg.hwnd == nullptr && msg.message == marker) seen = true;
                else bar.ProcessMessage(msg);
            },
            [&] { return seen; });
    }
};

TEST_F(BarFixture, IsAnAlwaysOnTopToolWindowWithoutSystemMenu) {
    const LONG_PTR style = GetWindowLongPtrA(bar.window(), GWL_STYLE);
    const LONG_PTR exStyle = GetWindowLongPtrA(bar.window(), GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME together. Testing for non-zero would also
    // pass for a window with just a border, hence the comparison with the whole mask.
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_FALSE(style & WS_SYSMENU);
    EXPECT_FALSE(style & WS_THICKFRAME);

    ExpectLaidOutAt(bar, bar.dpi());
    EXPECT_STREQ(test::FontOf(bar.edtSearch().window()).lfFaceName, "Microsoft Sans Serif");
    EXPECT_EQ(bar.Caption(), " Quillet");
}

// A DPI change as Windows sends it when the bar has been moved to a monitor of another scale:
// the suggested rectangle at a corner of that monitor.
struct DpiChangeCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // and underscores.
    const char* name;
    bool userDragging;    // inside WM_ENTERSIZEMOVE .. WM_EXITSIZEMOVE
    bool expectCentred;   // else at the suggested corner
};

class BarDpiChange : public BarFixture, public ::testing::WithParamInterface<DpiChangeCase> {};

// Plays the system's side of a DPI change by hand: asks the bar for its size, then sends
// WM_DPICHANGED, inside a move loop or not. The final rectangle, the placements seen on the way
// and the layout are then checked against sizes computed here.
TEST_P(BarDpiChange, TakesTheNewSizeAndPlaceInOneStep) {
    const DpiChangeCase& c = GetParam();
    const std::vector<Monitor> monitors = DesktopMonitors();
    ASSERT_FALSE(monitors.empty()) << "Wine reports no monitor";
    const Monitor& monitor = monitors.front();
    // One and a half times the present DPI, for example 96 to 144, so the old and the new sizes
    // cannot be mistaken for each other.
    const UINT dpi = bar.dpi() * 3 / 2;
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(bar.window(), GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(bar.window(), GWL_EXSTYLE));
    const SIZE outer = WindowSizeForClient(layout::Bar.clientWidth, layout::Bar.clientHeight, style, exStyle, dpi);

    // Asked first, the bar gives its own size at the new DPI for the system's suggestion.
    RECT before{};
    GetWindowRect(bar.window(), &before);
    // Goes in holding the present outer size and is overwritten by the bar. Since that differs
    // from the expected size, the checks below cannot pass on an answer left untouched.
    SIZE asked{before.right - before.left, before.bottom - before.top};
    EXPECT_TRUE(SendMessageW(bar.window(), DpiScaledSizeMessage, dpi, reinterpret_cast<LPARAM>(&asked)));
    EXPECT_EQ(asked.cx, outer.cx);
    EXPECT_EQ(asked.cy, outer.cy);

    // Ten pixels in from the work area's corner, a place that differs from the centred one as long
    // as the bar is well smaller than the monitor. This is what tells the two cases apart.
    const int left = monitor.workArea.left + 10;
    const int top = monitor.workArea.top + 10;
    RECT suggested{left, top, left + outer.cx, top + outer.cy};
    if (c.userDragging) SendMessageW(bar.window(), WM_ENTERSIZEMOVE, 0, 0);
    // Made after the move loop has been entered, so that it sees placements from the DPI change
    // onwards. It still watches during WM_EXITSIZEMOVE, so a late jump at the end of a drag would
    // be caught too.
    test::PlacementRecorder recorder(bar.window());
    // The low and high words carry the horizontal and vertical DPI, which Windows gives as equal.
    SendMessageW(bar.window(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    if (c.userDragging) SendMessageW(bar.window(), WM_EXITSIZEMOVE, 0, 0);

    RECT after{};
    GetWindowRect(bar.window(), &after);
    const ScreenPoint corner = c.expectCentred ? CentredOn(monitor, outer.cx, outer.cy) : ScreenPoint{left, top};
    EXPECT_EQ(after.left, corner.x);
    EXPECT_EQ(after.top, corner.y);
    EXPECT_EQ(after.right - after.left, outer.cx);
    EXPECT_EQ(after.bottom - after.top, outer.cy);
    // Never shown half way: the new size at the old place, or the suggested corner first.
    ASSERT_FALSE(recorder.placements().empty());
    for (const RECT& seen : recorder.placements())
        EXPECT_TRUE(EqualRect(&seen, &before) || EqualRect(&seen, &after))
            << "seen at (" << seen.left << ", " << seen.top << ")-(" << seen.right << ", " << seen.bottom << ")";
    EXPECT_EQ(bar.dpi(), dpi);
    ExpectLaidOutAt(bar, dpi);
}

INSTANTIATE_TEST_SUITE_P(Cases, BarDpiChange,
                         ::testing::Values(DpiChangeCase{"MovedThereByTheBar", false, true},
                                           DpiChangeCase{"DraggedThereByTheUser", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Draws `text` with `font` on white and returns the pixels.
std::vector<COLORREF> Drawn(HFONT font, const std::wstring& text) {
    constexpr int Size = 48;
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    // The negative height puts the top row first. At 32 bits a pixel the rows need no padding, so
    // the picture is one run of 48 * 48 = 2304 values that can be copied and compared whole.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), Size, -Size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    const HGDIOBJ oldFont = SelectObject(dc, font);
    RECT all{0, 0, Size, Size};
    // Every picture starts from the same white, so two of them can differ only by what the font
    // drew.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ExtTextOutW(dc, 2, 2, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
    // GDI may hold drawing calls back in a batch. Reading the bits directly goes round GDI, so the
    // batch has to be finished first.
    GdiFlush();
    const auto* pixels = static_cast<const COLORREF*>(bits);
    // Copied out before the cleanup, because the bits belong to the bitmap and go with it.
    std::vector<COLORREF> drawn(pixels, pixels + Size * Size);
    // The caller's font and the bitmap are taken out of the device context first: an object still
    // selected cannot be properly deleted, and the caller may delete its font right after this.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return drawn;
}

// Whether `font` draws `letter` as a letter rather than the box of a character it lacks (a
// private-use character, which no font draws).
bool DrawsLetter(HFONT font, const std::wstring& letter) {
    return Drawn(font, letter) != Drawn(font, L"\uE000");
}

// Works in two halves. The first shows, on a font known to lack Cyrillic, that DrawsLetter can
// answer both yes and no; the second puts the same question to the font the search box really
// uses, once for each script.
TEST_F(BarFixture, TheBoxDrawsEveryScriptWithATrueTypeFace) {
    // The prefix has "MS Sans Serif" as Windows has it, a bitmap font of Western letters only:
    // what the box would draw with, were the design's face taken as it is.
    LOGFONTW design{};
    design.lfHeight = -MulDiv(8, static_cast<int>(bar.dpi()), 72);
    design.lfCharSet = DEFAULT_CHARSET;
    lstrcpyW(design.lfFaceName, L"MS Sans Serif");
    HFONT designFont = CreateFontIndirectW(&design);
    EXPECT_TRUE(DrawsLetter(designFont, L"A"));
    // Without this the second half would prove little: if the plain face drew Cyrillic here, a box
    // that used it unchanged could pass as well.
    EXPECT_FALSE(DrawsLetter(designFont, L"\u0416")) << "the test bed's MS Sans Serif is not the bitmap font";
    DeleteObject(designFont);

    // The font stays the box's property, so unlike designFont it is not deleted here. Null would
    // mean that the box draws with the system font.
    const auto font = reinterpret_cast<HFONT>(SendMessageW(bar.edtSearch().window(), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    // The metrics describe the font selected at the moment of the call, so they are read before
    // the old one is put back.
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_TRUE(metrics.tmPitchAndFamily & TMPF_TRUETYPE);
    const std::pair<const char*, std::wstring> letters[] = {
        {"Latin", L"A"}, {"Cyrillic", L"\u0416"}, {"Greek", L"\u03A9"}, {"CJK", L"\u4E2D"}, {"Kana", L"\u3042"},
    };
    for (const auto& [script, letter] : letters) EXPECT_TRUE(DrawsLetter(font, letter)) << script;
}

TEST_F(BarFixture, ShowsCentredAndHidesAndTakesItsCaption) {
    EXPECT_FALSE(IsWindowVisible(bar.window()));
    bar.ShowCentred();
    EXPECT_TRUE(IsWindowVisible(bar.window()));
    RECT bounds{};
    GetWindowRect(bar.window(), &bounds);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // The sum of the edges is twice the centre, which avoids halving. One pixel is allowed for odd
    // remainders: a bar 321 wide on a screen of 1024 sits at 351 to 672, a sum of 1023.
    EXPECT_LE(std::abs((bounds.left + bounds.right) - screenWidth), 1);
    EXPECT_LE(std::abs((bounds.top + bounds.bottom) - screenHeight), 1);
    EXPECT_EQ(GetFocus(), bar.edtSearch().window()) << "the box has the focus";

    bar.SetCaption(" Quillet (Win + S)");
    EXPECT_EQ(bar.Caption(), " Quillet (Win + S)");
    bar.Hide();
    EXPECT_FALSE(IsWindowVisible(bar.window()));
    bar.Show();
    bar.Restore();
    bar.BringToFront();
    EXPECT_TRUE(IsWindowVisible(bar.window()));
    // Hiding, showing, restoring and raising the bar must not cost it its place above other
    // windows.
    EXPECT_TRUE(GetWindowLongPtrA(bar.window(), GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(BarFixture, TypedKeysReachTheFormThenTheBox) {
    bar.ShowCentred();
    HWND box = bar.edtSearch().window();
    // A key that types nothing, then a character, then the key's release.
    PostMessageA(box, WM_KEYDOWN, VK_HOME, 0x01470001);
    PostMessageA(box, WM_CHAR, 'q', 0x00100001);
    PostMessageA(box, WM_KEYUP, VK_HOME, 0xC1470001);
    Drain();
    // 36 is VK_HOME and 113 is the character 'q': key-down and key-up calls carry a key code,
    // key-press calls a character. In each pair the form's call comes before the box's.
    EXPECT_EQ(events.calls, (std::vector<std::string>{"FormKeyDown 36", "FormKeyPress 113", "edtSearchKeyPress 113",
                                                      "FormKeyUp 36", "edtSearchKeyUp 36"}));
    EXPECT_EQ(bar.edtSearch().Text(), "q");
}

TEST_F(BarFixture, EveryChangeOfTheTextIsReported) {
    bar.ShowCentred();
    HWND box = bar.edtSearch().window();
    // Counted from here, so changes made while the bar was set up and shown do not matter.
    const int before = events.changes;
    bar.edtSearch().SetText("w tokyo");
    // Read without pumping: the report has to come during SetText itself, not from a message
    // handled later.
    EXPECT_EQ(events.changes, before + 1) << "a text set by the form";
    PostMessageA(box, WM_CHAR, 'q', 0x00100001);
    Drain();
    EXPECT_EQ(events.changes, before + 2) << "a typed character";
}

TEST_F(BarFixture, ConsumedCharactersNeverReachTheBox) {
    bar.ShowCentred();
    HWND box = bar.edtSearch().window();
    bar.edtSearch().SetText("kept");
    // The two characters are stopped at different stages: 27 by the form's key press, before the
    // box's handler is called, and 13 by the box's handler. Neither may alter the text.
    PostMessageA(box, WM_CHAR, 27, 1);
    PostMessageA(box, WM_CHAR, 13, 1);
    Drain();
    EXPECT_EQ(events.calls,
              (std::vector<std::string>{"FormKeyPress 27", "FormKeyPress 13", "edtSearchKeyPress 13"}));
    EXPECT_EQ(bar.edtSearch().Text(), "kept");
}

// Uses SendInput because a posted message does not change the keyboard state, and Shift is read
// from that state while Enter is handled.
TEST_F(BarFixture, RealKeyInputCarriesShift) {
    bar.ShowCentred();
    ASSERT_EQ(GetFocus(), bar.edtSearch().window()) << "the box did not get the focus";
    INPUT keys[4] = {};
    // Enter is pressed and released while Shift is down, so the shift state has to be seen at the
    // middle of the sequence.
    const WORD sequence[4][2] = {{VK_SHIFT, 0}, {VK_RETURN, 0}, {VK_RETURN, KEYEVENTF_KEYUP}, {VK_SHIFT, KEYEVENTF_KEYUP}};
    for (int i = 0; i < 4; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = sequence[i][0];
        keys[i].ki.dwFlags = sequence[i][1];
    }
    ASSERT_EQ(SendInput(4, keys, sizeof(INPUT)), 4u) << "SendInput failed: " << GetLastError();
    // Injected input comes by another way than posted messages, so a posted marker could overtake
    // it. The pump runs instead until the release of Shift, key code 16, has been logged.
    test::PumpWith([&](MSG& msg) { bar.ProcessMessage(msg); },
                   [&] {
                       for (const auto& call : events.calls) {
                           if (call == "FormKeyUp 16") return true;
                       }
                       return false;
                   });
    // Shift types no character, so 16 has no key-press calls.
    const std::vector<std::string> expected{"FormKeyDown 16", "FormKeyDown 13", "FormKeyPress 13",
                                            "edtSearchKeyPress 13 shift", "FormKeyUp 13", "edtSearchKeyUp 13",
                                            "FormKeyUp 16", "edtSearchKeyUp 16"};
    EXPECT_EQ(events.calls, expected);
}

TEST_F(BarFixture, AClickIntoTheBoxIsReported) {
    bar.ShowCentred();
    HWND box = bar.edtSearch().window();
    PostMessageA(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 5));
    PostMessageA(box, WM_LBUTTONUP, 0, MAKELPARAM(10, 5));
    // A button-up alone is no click: at x = -40 it lies left of the box, so the three messages
    // must give one call.
    PostMessageA(box, WM_LBUTTONUP, 0, MAKELPARAM(-40, 5)); // released elsewhere
    Drain();
    EXPECT_EQ(events.calls, std::vector<std::string>{"edtSearchClick"});
}

TEST_F(BarFixture, ACloseAsksTheFormAndOnlyAnAllowedOneEndsTheLoop) {
    SendMessageA(bar.window(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(bar.closed());
    EXPECT_EQ(events.calls, std::vector<std::string>{"FormCloseQuery"});

    events.allowClose = true;
    // Posted to the box, which has the focus in normal use, and not to the bar: the loop must
    // report the key, 115, to the form and still turn it into a close of the bar.
    PostMessageA(bar.edtSearch().window(), WM_SYSKEYDOWN, VK_F4, 0x20000001); // Alt+F4
    MSG msg{};
    bool quit = false;
    test::PumpWith(
        [&](MSG& m) {
            if (m.message == WM_QUIT) quit = true;
            else bar.ProcessMessage(m);
        },
        [&] { return quit || bar.closed(); });
    // The refused close left one call in the log, so the whole list shows that the form is asked
    // anew each time and that OnBarClosed follows only the allowed close.
    EXPECT_TRUE(bar.closed());
    EXPECT_EQ(events.calls, (std::vector<std::string>{"FormCloseQuery", "FormKeyDown 115", "FormCloseQuery", "OnBarClosed"}));
    // The pump may stop as soon as the bar is closed, with WM_QUIT still queued, so either sight
    // of it counts. It is left in the queue for TearDown to remove.
    EXPECT_TRUE(quit || PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "the loop is told to end";

    bar.Close(); // once closed, no second history save
    EXPECT_EQ(events.calls.size(), 4u);
}

TEST_F(BarFixture, TheEndOfTheSessionReachesTheForm) {
    int finished = 0;
    bar.onSessionEnd = [&] { ++finished; };
    // The TRUE is the recorder's own answer passed back to the system.
    EXPECT_EQ(SendMessageA(bar.window(), WM_QUERYENDSESSION, 0, 0), TRUE);
    SendMessageA(bar.window(), WM_ENDSESSION, FALSE, 0); // called off
    EXPECT_EQ(finished, 0);
    SendMessageA(bar.window(), WM_ENDSESSION, TRUE, 0);
    EXPECT_EQ(finished, 1);
    // The form hears of both outcomes, while onSessionEnd ran for the real end alone.
    EXPECT_EQ(events.calls, (std::vector<std::string>{"QueryEndSession", "EndSession false", "EndSession true"}));
}

TEST_F(BarFixture, MenuTimerAndButtonEventsReachTheForm) {
    // The item's number is also its menu command identifier, which is why it can be sent as
    // WM_COMMAND below.
    const auto item = bar.popMenu().Add(MenuItemFields{"Google1", "Google", "", 0, true});
    SendMessageA(bar.window(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(bar.popMenu().handle()), 0);
    SendMessageA(bar.window(), WM_COMMAND, static_cast<WPARAM>(item), 0);
    SendMessageA(bar.window(), WM_COMMAND, 999, 0); // no such item
    bar.Timer1().SetInterval(5);
    bar.Timer1().SetEnabled(true);
    // The first two calls were logged while the messages were being sent, so the third is the
    // timer's first tick. The timer is stopped straight after, before another tick can be handled.
    test::PumpWith([&](MSG& msg) { bar.ProcessMessage(msg); }, [&] { return events.calls.size() >= 3; });
    bar.Timer1().SetEnabled(false);
    EXPECT_EQ(events.calls, (std::vector<std::string>{"popMenuPopup", "MenuItemClick " + std::to_string(item), "Timer1Timer"}));

    events.calls.clear();
    bar.btnEngine().onClick(); // what a press on the button runs before its menu
    EXPECT_EQ(events.calls, std::vector<std::string>{"btnEngineClick"});
}

} // namespace
} // namespace quillet
