// The dialogs built from their design tables: every control where the design puts it, the
// looks, the events by control name, key preview, the spin box's typed text, the modal loop.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "FaceTestSupport.h"
#include "core/ScreenPlacement.h"
#include "forms/Layout.h"
#include "ui/win32/Dpi.h"
#include "ui/win32/MonitorPlacement.h"
#include "ui/win32/WinDialog.h"

namespace quillet {
namespace {

using layout::Kind;

// Records the dialog's events; what it does on each is up to the test.
struct Events final : DialogEvents {
    // The events in the order they came, as "click chkCtrl" or "key 122". Tests compare the whole
    // list, so an event too many fails as surely as a missing one.
    std::vector<std::string> seen;
    std::function<void(std::string_view)> onClick;
    // Gets the key by reference: setting it to 0 consumes the character, and the control does not
    // receive it.
    std::function<void(int&)> onKey;
    // Needed to let the close box end the dialog; while it is null a close is recorded and nothing
    // more.
    WinDialog* dialog = nullptr;

    void Click(std::string_view control) override {
        // Recorded before the callback runs, so the click that closes the dialog is in the list
        // too.
        seen.push_back("click " + std::string(control));
        if (onClick) onClick(control);
    }
    void Change(std::string_view control) override { seen.push_back("change " + std::string(control)); }
    void KeyPress(int& key) override {
        seen.push_back("key " + std::to_string(key));
        if (onKey) onKey(key);
    }
    void CloseBox() override {
        seen.push_back("close box");
        if (dialog) dialog->Close(ModalResult::Cancel);
    }
};

// The position of a design control in the dialog's area at 96 DPI, its containers added.
POINT DesignOrigin(std::span<const layout::Control> controls, const layout::Control& design) {
    // A design position is relative to the control's parent, so the parents' origins are added up.
    // For instance, a box at (16, 20) in a group at (8, 100) stands at (24, 120).
    POINT origin{design.x, design.y};
    for (const layout::Control& container : controls) {
        // A control without a parent matches no name here, which ends the recursion. Names must be
        // unique in the table, or a container would be added twice.
        if (container.name == design.parent) {
            const POINT outer = DesignOrigin(controls, container);
            origin.x += outer.x;
            origin.y += outer.y;
        }
    }
    return origin;
}

// The owner is declared before the dialog because the dialog is built on its handle. It is also
// destroyed after it, which matters because Windows destroys owned windows together with their
// owner.
struct OptionsDialog : ::testing::Test {
    test::HostWindow owner;
    WinDialog dialog{layout::Options, layout::OptionsControls, owner.get(), true};
    Events events;

    void SetUp() override {
        // A fatal failure in SetUp keeps the test's body from running, so the tests below can use
        // the dialog without checking it again.
        ASSERT_NE(dialog.window(), nullptr) << "the dialog window was not made";
        events.dialog = &dialog;
    }

    HWND Control(const char* name) const { return dialog.Control(name); }

    // Posts `text` as typed characters to `window`.
    static void Type(HWND window, const std::string& text) {
        // Posted and not sent: the characters must come through the dialog's own message loop,
        // where the form sees them before the control does.
        for (const char c : text) PostMessageA(window, WM_CHAR, static_cast<unsigned char>(c), 1);
    }
    static void PressKey(HWND window, WPARAM key) {
        PostMessageA(window, WM_KEYDOWN, key, 1);
        PostMessageA(window, WM_KEYUP, key, 0xC0000001);
    }
};

TEST_F(OptionsDialog, HasEveryControlOfTheDesignWithItsCaptionPlaceAndSize) {
    const UINT dpi = dialog.dpi();
    char caption[64] = {};
    GetWindowTextA(dialog.window(), caption, sizeof caption);
    EXPECT_STREQ(caption, "Options");
    // The design's sizes are the least; a wider font grows them (see DialogDrawingTest).
    RECT client{};
    GetClientRect(dialog.window(), &client);
    EXPECT_GE(client.right, Scale(288, dpi));
    EXPECT_GE(client.bottom, Scale(421, dpi));

    for (const layout::Control& design : layout::OptionsControls) {
        SCOPED_TRACE(std::string(design.name));
        HWND control = dialog.Control(design.name);
        ASSERT_NE(control, nullptr);
        const POINT origin = DesignOrigin(layout::OptionsControls, design);
        const RECT bounds = test::BoundsInParent(control);
        // Only a control after one that grew on its row moves, and only to the right.
        EXPECT_GE(bounds.left, Scale(origin.x, dpi));
        EXPECT_EQ(bounds.top, Scale(origin.y, dpi));
        // The height of a combo box is up to the system and an AutoSize control follows its text,
        // so the design's size does not bind them. The caption check further down is skipped for
        // them as well.
        if (design.kind == Kind::ComboBox || (design.style & layout::AutoSize)) continue;
        // This width must match exactly, while the other controls may be wider than their design.
        if (design.kind == Kind::SpinBox) {
            // The edit and its up-down control share the design's width.
            RECT arrows{};
            GetWindowRect(dialog.SpinBoxNamed(design.name).upDown(), &arrows);
            // The two rectangles are in different coordinates, which does no harm as just their
            // widths are used.
            EXPECT_EQ(bounds.right - bounds.left + arrows.right - arrows.left, Scale(design.width, dpi));
        } else {
            EXPECT_GE(bounds.right - bounds.left, Scale(design.width, dpi));
        }
        EXPECT_GE(bounds.bottom - bounds.top, Scale(design.height, dpi));
        char text[128] = {};
        GetWindowTextA(control, text, sizeof text);
        // The spin box's edit holds its number, not a caption.
        if (design.kind != Kind::SpinBox) {
            EXPECT_EQ(std::string(text), std::string(design.caption));
        }
    }
}

TEST_F(OptionsDialog, UsesTheKindsAndLooksOfTheDesign) {
    EXPECT_EQ(test::ClassOf(Control("groupBox2")), "Button");
    // The button types are values and not single flags, so the type bits are masked out and
    // compared as a whole.
    EXPECT_EQ(GetWindowLongPtrA(Control("groupBox2"), GWL_STYLE) & BS_TYPEMASK, BS_GROUPBOX);
    EXPECT_EQ(GetWindowLongPtrA(Control("chkCtrl"), GWL_STYLE) & BS_TYPEMASK, BS_AUTOCHECKBOX);
    EXPECT_EQ(GetWindowLongPtrA(Control("btnOK"), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(GetWindowLongPtrA(Control("btnCancel"), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    EXPECT_EQ(test::ClassOf(Control("cboKey")), "ComboBox");
    // CBS_DROPDOWNLIST is 3, the bits of CBS_SIMPLE (1) and CBS_DROPDOWN (2) together. Testing
    // with the constant alone would also accept an editable combo box.
    EXPECT_EQ(GetWindowLongPtrA(Control("cboKey"), GWL_STYLE) & 3, CBS_DROPDOWNLIST);
    EXPECT_FALSE(IsWindowEnabled(Control("Label6"))) << "drawn grey";
    EXPECT_TRUE(GetWindowLongPtrA(dialog.window(), GWL_STYLE) & WS_SYSMENU) << "a close button";
    // The answer carries the button's identifier in its low word and a marker that there is one in
    // its high word.
    EXPECT_EQ(LOWORD(SendMessageA(dialog.window(), DM_GETDEFID, 0, 0)), GetDlgCtrlID(Control("btnOK")));

    const LOGFONTA font = test::FontOf(Control("chkCtrl"));
    EXPECT_STREQ(font.lfFaceName, "Tahoma");
    // A negative height asks for the size of the characters without the leading. At 96 DPI, 8
    // points are 8 * 96 / 72 = 10.67, which MulDiv rounds to 11, so lfHeight is -11.
    EXPECT_EQ(font.lfHeight, -MulDiv(8, static_cast<int>(dialog.dpi()), 72));
    const LOGFONTA link = test::FontOf(Control("lnkClearHistory"));
    EXPECT_TRUE(link.lfUnderline);

    // Text colours as the design gives them.
    HDC dc = CreateCompatibleDC(nullptr);
    struct ColourRow {
        const char* name;
        COLORREF colour;
    };
    for (const ColourRow& row : {ColourRow{"lblHotkey", RGB(0, 0, 255)}, ColourRow{"lnkClearHistory", RGB(0, 0, 255)},
                                 ColourRow{"lnkEditCustomEngines", RGB(0, 0, 255)},
                                 ColourRow{"lblSearches", RGB(103, 103, 103)},
                                 ColourRow{"lblTimeSaved", RGB(103, 103, 103)}}) {
        // Puts a colour no row expects into the DC. If the dialog set none, the check would
        // otherwise find the blue left by the row before and pass.
        SetTextColor(dc, RGB(1, 2, 3));
        // A static control sends this message to its parent before it paints. Sending it by hand
        // shows the colour the dialog answers with, without drawing anything.
        SendMessageA(dialog.window(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(Control(row.name)));
        EXPECT_EQ(GetTextColor(dc), row.colour) << row.name;
    }
    DeleteDC(dc);
}

TEST_F(OptionsDialog, StandsAtItsFixedPlaceWhenTheScreenHasRoom) {
    RECT bounds{};
    GetWindowRect(dialog.window(), &bounds);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoA(MonitorFromWindow(dialog.window(), MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    const LONG width = bounds.right - bounds.left;
    const LONG height = bounds.bottom - bounds.top;
    // Its design place is an offset from the work area of the owner's monitor, at the dialog's DPI.
    const LONG left = work.left + Scale(layout::Options.left, dialog.dpi());
    const LONG top = work.top + Scale(layout::Options.top, dialog.dpi());
    // Which branch applies depends on the screen of the machine, so both outcomes are accepted,
    // each with its own rule.
    if (left + width <= work.right && top + height <= work.bottom) {
        EXPECT_EQ(bounds.left, left);
        EXPECT_EQ(bounds.top, top);
    } else {
        // A small screen: moved in, all of it visible.
        EXPECT_GE(bounds.left, work.left);
        EXPECT_GE(bounds.top, work.top);
        EXPECT_LE(bounds.right, work.right);
        EXPECT_LE(bounds.bottom, work.bottom);
    }
}

// Work areas of monitors of every size and place (one need not exist: a hidden window goes
// anywhere), given as what the dialog's own size leaves over.
struct WorkAreaCase {
    const char* name;
    int left, top;
    // Negative values make the area smaller than the dialog: -60 is an area 60 pixels too short
    // for it.
    int spareWidth, spareHeight; // the area's size less the dialog's
    bool designFits;             // the design offset leaves room for the whole dialog
};

// OptionsDialog already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class OptionsPlacedInside : public OptionsDialog, public ::testing::WithParamInterface<WorkAreaCase> {};

TEST_P(OptionsPlacedInside, AtItsScaledDesignOffsetOrMovedIn) {
    const WorkAreaCase& c = GetParam();
    RECT bounds{};
    GetWindowRect(dialog.window(), &bounds);
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    const int offsetX = Scale(layout::Options.left, dialog.dpi());
    const int offsetY = Scale(layout::Options.top, dialog.dpi());
    // The roomy cases leave the design offset and a margin; the others are smaller than it.
    const int spareWidth = c.designFits ? offsetX + c.spareWidth : c.spareWidth;
    // A spare of 0 in a roomy case makes the dialog end exactly on the area's edge, which must
    // still count as fitting.
    const int spareHeight = c.designFits ? offsetY + c.spareHeight : c.spareHeight;
    // The area is built from the dialog's measured size, so the cases hold at any DPI and with any
    // font.
    const ScreenRect work{c.left, c.top, width + spareWidth, height + spareHeight};

    dialog.PlaceInside(work);
    GetWindowRect(dialog.window(), &bounds);
    EXPECT_EQ(bounds.right - bounds.left, width) << "placed, not resized";
    EXPECT_EQ(bounds.bottom - bounds.top, height);
    if (c.designFits) {
        EXPECT_EQ(bounds.left, work.left + offsetX);
        EXPECT_EQ(bounds.top, work.top + offsetY);
    }
    // Whole inside the area where it can be; else from its top-left, OK and Cancel as far up as
    // they can be.
    EXPECT_EQ(bounds.left, spareWidth < 0 ? work.left : std::min(work.left + offsetX, work.right() - width));
    // In "TallerThanTheArea" the area starts at 0 and is 60 pixels shorter than the dialog, so
    // work.bottom() - height is -60. The minimum alone would put the title bar above the area; the
    // test for a negative spare gives 0 instead.
    EXPECT_EQ(bounds.top, spareHeight < 0 ? work.top : std::min(work.top + offsetY, work.bottom() - height));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsPlacedInside,
    ::testing::Values(WorkAreaCase{"Roomy", 0, 0, 40, 40, true},
                      WorkAreaCase{"RoomyOnAMonitorToTheRight", 1280, 0, 0, 0, true},
                      WorkAreaCase{"RoomyBelowATopPanel", -1024, 30, 10, 10, true},
                      WorkAreaCase{"NarrowerThanTheOffset", 1280, 0, 50, 200, false},
                      WorkAreaCase{"TallerThanTheArea", 0, 0, 50, -60, false},
                      WorkAreaCase{"LargerThanTheArea", 1280, 24, -30, -90, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A DPI change as Windows sends it when the dialog was dragged to a monitor of another scale:
// the corner that keeps it there, and a size scaled in proportion.
struct DialogDpiCase {
    const char* name;
    // Counted back from the far edge: 40 puts the dialog's left edge 40 pixels before the right
    // end of the work area, so nearly all of it would hang outside.
    int fromRight, fromBottom; // the suggested corner, from the work area's bottom-right (0: from top-left + 20)
    bool userDragging;
};

class OptionsDpiChange : public OptionsDialog, public ::testing::WithParamInterface<DialogDpiCase> {};

TEST_P(OptionsDpiChange, LaysOutAgainAndTakesItsPlaceInOneStep) {
    const DialogDpiCase& c = GetParam();
    const std::vector<Monitor> monitors = DesktopMonitors();
    ASSERT_FALSE(monitors.empty()) << "Wine reports no monitor";
    const ScreenRect& work = monitors.front().workArea;
    // A quarter more than the present DPI, 96 becoming 120, so the change is a real one whatever
    // the machine's scale.
    const UINT dpi = dialog.dpi() * 5 / 4;
    RECT before{};
    // Taken before the message, both to work out the suggested size and to recognise the old
    // placement among the recorded ones.
    GetWindowRect(dialog.window(), &before);
    const int left = c.fromRight ? work.right() - c.fromRight : work.left + 20;
    const int top = c.fromBottom ? work.bottom() - c.fromBottom : work.top + 20;
    // The dialog is held to the suggested corner alone. Its size is read back afterwards, since a
    // layout at the new DPI need not come to exactly 5/4 of the old window.
    RECT suggested{left, top, left + MulDiv(before.right - before.left, 5, 4), top + MulDiv(before.bottom - before.top, 5, 4)};

    // Windows brackets a drag with these two messages. Between them the dialog must stay at the
    // suggested corner, even partly off the work area, or it would jump away from under the mouse.
    if (c.userDragging) SendMessageW(dialog.window(), WM_ENTERSIZEMOVE, 0, 0);
    // Made after the drag has begun and just before the DPI message, so what it records comes from
    // the change and what follows it.
    test::PlacementRecorder recorder(dialog.window());
    SendMessageW(dialog.window(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    if (c.userDragging) SendMessageW(dialog.window(), WM_EXITSIZEMOVE, 0, 0);

    ASSERT_EQ(dialog.dpi(), dpi);
    EXPECT_EQ(test::FontOf(Control("chkCtrl")).lfHeight, -MulDiv(8, static_cast<int>(dpi), 72));
    const RECT ok = dialog.ControlBounds("btnOK");
    const POINT okOrigin = DesignOrigin(layout::OptionsControls, *std::find_if(layout::OptionsControls.begin(), layout::OptionsControls.end(),
                                                                                [](const auto& d) { return d.name == "btnOK"; }));
    // The vertical place is compared exactly because a wider font moves controls to the right and
    // not down.
    EXPECT_EQ(ok.top, Scale(okOrigin.y, dpi)) << "the controls laid out at the new DPI";
    RECT client{};
    GetClientRect(dialog.window(), &client);
    EXPECT_GE(client.right, Scale(layout::Options.clientWidth, dpi));
    EXPECT_GE(client.bottom, Scale(layout::Options.clientHeight, dpi));
    EXPECT_GE(client.bottom, ok.bottom) << "OK is inside the dialog";

    RECT after{};
    GetWindowRect(dialog.window(), &after);
    const int width = after.right - after.left;
    const int height = after.bottom - after.top;
    // The corner is kept in two cases: during a drag, and when the whole dialog fits there at its
    // new size.
    if (c.userDragging || (left + width <= work.right() && top + height <= work.bottom())) {
        EXPECT_EQ(after.left, left);
        EXPECT_EQ(after.top, top);
    } else {
        // The upper limit is applied first and the lower one last. In an area from 0 to 1024 with
        // left at 984, a dialog 400 wide moves to 624. One 1100 wide would get -76, and the outer
        // max brings it back to 0.
        EXPECT_EQ(after.left, std::max(work.left, std::min(left, work.right() - width)));
        EXPECT_EQ(after.top, std::max(work.top, std::min(top, work.bottom() - height)));
    }
    // Never shown half way: the new size at the old place, or the new place at the old size.
    ASSERT_FALSE(recorder.placements().empty());
    // Moving and resizing in two steps would record a rectangle that equals neither the old nor
    // the new placement.
    for (const RECT& seen : recorder.placements())
        EXPECT_TRUE(EqualRect(&seen, &before) || EqualRect(&seen, &after))
            << "seen at (" << seen.left << ", " << seen.top << ")-(" << seen.right << ", " << seen.bottom << ")";
}

INSTANTIATE_TEST_SUITE_P(Cases, OptionsDpiChange,
                         ::testing::Values(DialogDpiCase{"WhereTheSystemSuggests", 0, 0, false},
                                           DialogDpiCase{"PastTheBottomRightMovedIn", 40, 40, false},
                                           DialogDpiCase{"DraggedThereByTheUser", 40, 40, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OptionsDialog, CheckBoxesAndListReportByName) {
    WinCheckBox& ctrl = dialog.CheckBoxNamed("chkCtrl");
    // Leaves the box ticked, so the posted click further down unticks it and the final check
    // expects false.
    ctrl.SetChecked(true);
    EXPECT_TRUE(ctrl.Checked());
    EXPECT_TRUE(events.seen.empty()) << "setting a box reports no click";

    WinComboBox& key = dialog.ComboBoxNamed("cboKey");
    std::vector<std::string> letters;
    for (char c = 'A'; c <= 'Z'; ++c) letters.emplace_back(1, c);
    key.SetItems(letters);
    // Filling the list chooses nothing; the form has to set an index itself.
    EXPECT_EQ(key.ItemIndex(), -1);
    EXPECT_EQ(key.Text(), "");
    // The indexes start at 0 with "A", so 18 is "S".
    key.SetItemIndex(18);
    EXPECT_EQ(key.ItemIndex(), 18);
    EXPECT_EQ(key.Text(), "S");

    events.onClick = [&](std::string_view control) {
        if (control == "btnOK") dialog.Close(ModalResult::Ok);
    };
    PostMessageA(Control("chkCtrl"), BM_CLICK, 0, 0);
    // The Down key moves the choice in the closed list from 18 to 19, "T". The single "change
    // cboKey" in the list at the end comes from this key, so SetItemIndex reported nothing.
    PressKey(Control("cboKey"), VK_DOWN); // the user's choice: one letter on
    PostMessageA(Control("btnOK"), BM_CLICK, 0, 0);
    EXPECT_EQ(dialog.ShowModal(events), ModalResult::Ok);
    EXPECT_FALSE(ctrl.Checked());
    EXPECT_EQ(key.Text(), "T");
    EXPECT_EQ(events.seen, (std::vector<std::string>{"click chkCtrl", "change cboKey", "click btnOK"}));
}

// The key goes to chkRunOnStartup and not to the box that owns the letter, so the dialog has to
// find the accelerator. Bit 29 of the lParam marks Alt as held down.
TEST_F(OptionsDialog, AcceleratorsClickTheirCheckBox) {
    events.onClick = [&](std::string_view control) {
        // The click reported under this name is what ends the loop, so the return of ShowModal
        // already shows that the letter reached the right box.
        if (control == "chkShift") dialog.Close(ModalResult::Ok);
    };
    // Alt+F: "Shi&ft".
    PostMessageA(Control("chkRunOnStartup"), WM_SYSCHAR, 'f', 0x20000001);
    EXPECT_EQ(dialog.ShowModal(events), ModalResult::Ok);
    EXPECT_TRUE(dialog.CheckBoxNamed("chkShift").Checked());
}

TEST_F(OptionsDialog, TabAndTheLabelsAcceleratorMoveTheFocusInDesignOrder) {
    std::vector<HWND> focused;
    // Noted after each key has been handled: a click on OK, made last, ends the run.
    struct Probe final : DialogEvents {
        // Pointers, because a local class cannot use the test's own local variables.
        std::vector<HWND>* focused;
        WinDialog* dialog;
        void Click(std::string_view) override { dialog->Close(ModalResult::Ok); }
        void Change(std::string_view) override {}
        void KeyPress(int& key) override {
            // '!' is a marker queued behind each key. When it arrives the key before it has been
            // handled, so the focus is where that key left it.
            if (key == '!') {
                focused->push_back(GetFocus());
                // Consumes the marker, so the focused control does not get it as input.
                key = 0;
            }
        }
        void CloseBox() override {}
    } probe;
    probe.focused = &focused;
    probe.dialog = &dialog;
    // GetFocus reports a window of this thread while it holds the keyboard focus, so the dialog is
    // shown and brought to the front before the keys are queued.
    ShowWindow(dialog.window(), SW_SHOW);
    SetForegroundWindow(dialog.window());
    SetFocus(Control("chkRunOnStartup"));
    auto note = [&] { PostMessageA(Control("chkRunOnStartup"), WM_CHAR, '!', 1); };
    PressKey(Control("chkRunOnStartup"), VK_TAB);
    note();
    // The accelerator belongs to a label, which cannot take the focus itself; it passes to the
    // next control in the design's order, the combo box.
    PostMessageA(Control("chkUseClipboard"), WM_SYSCHAR, 'k', 0x20000001); // Alt+K: "&Key:"
    note();
    PostMessageA(Control("btnOK"), BM_CLICK, 0, 0);
    EXPECT_EQ(dialog.ShowModal(probe), ModalResult::Ok);
    EXPECT_EQ(focused, (std::vector<HWND>{Control("chkUseClipboard"), Control("cboKey")}));
}

// The focus leaves the dialog with the activation. The dialog must put it back on the control that
// had it, or the user's keys would go nowhere after a message box.
TEST_F(OptionsDialog, TheFocusComesBackToItsControlWithTheActivation) {
    ShowWindow(owner.get(), SW_SHOW);
    ShowWindow(dialog.window(), SW_SHOW);
    SetForegroundWindow(dialog.window());
    SetFocus(Control("chkAlt"));
    ASSERT_EQ(GetFocus(), Control("chkAlt")) << "the check box did not take the focus";
    SetForegroundWindow(owner.get()); // a message box, another program
    // Makes sure the focus really went away; otherwise the last check would pass without anything
    // having been restored.
    ASSERT_NE(GetFocus(), Control("chkAlt"));
    SetForegroundWindow(dialog.window());
    EXPECT_EQ(GetFocus(), Control("chkAlt"));
}

TEST_F(OptionsDialog, EveryCharacterReachesTheFormFirst) {
    events.onKey = [&](int& key) {
        if (key == 'z') key = 0; // consumed: the edit never sees it
        if (key == 27) {
            key = 0;
            dialog.Close(ModalResult::Cancel);
        }
    };
    HWND spin = Control("spinTimePerSearch");
    dialog.SpinBoxNamed("spinTimePerSearch").SetValue(5);
    // Puts the caret behind the "5". With 'z' consumed the '1' lands there and the text becomes
    // "51"; from the start of the field it would be "15".
    SendMessageA(spin, EM_SETSEL, 1, 1);
    Type(spin, "z1");
    // A check box has no use for a letter, yet the form must hear of it, since its key preview
    // covers the whole dialog.
    Type(Control("chkAlt"), "q");
    PressKey(Control("chkAlt"), VK_ESCAPE);
    EXPECT_EQ(dialog.ShowModal(events), ModalResult::Cancel);
    EXPECT_EQ(dialog.SpinBoxNamed("spinTimePerSearch").Text(), "51");
    // The codes are those of 'z', '1', 'q' and Esc. The consumed 'z' is in the list because an
    // event is recorded before onKey is asked.
    EXPECT_EQ(events.seen, (std::vector<std::string>{"key 122", "key 49", "key 113", "key 27"}));
}

TEST_F(OptionsDialog, TheSpinBoxKeepsWhatWasTypedWhenEnterConfirms) {
    WinSpinBox& spin = dialog.SpinBoxNamed("spinTimePerSearch");
    struct Row {
        const char* typed;
        const char* kept;
    };
    // "150" and "-5" lie outside the range of 0 to 99 and stay as typed, because the focus has not
    // left the box. In "1a2b" the letters are refused on the way in, which leaves "12".
    for (const Row& row : {Row{"150", "150"}, Row{"-5", "-5"}, Row{"1a2b", "12"}, Row{"", ""}, Row{"7.5", "7.5"}}) {
        std::string atOk;
        events.onClick = [&](std::string_view control) {
            if (control != "btnOK") return;
            // Read inside the click, before the dialog closes, as this is the moment when a form
            // would take the value.
            atOk = spin.Text();
            dialog.Close(ModalResult::Ok);
        };
        // Gives each row the same start, so what the row before typed cannot be mistaken for this
        // row's result.
        spin.SetValue(42);
        ShowWindow(dialog.window(), SW_SHOW);
        SetFocus(spin.edit());
        SendMessageA(spin.edit(), EM_SETSEL, 0, -1);
        // Empties the field first: the typed text would otherwise join the 42, and the empty row
        // would not test an empty field.
        SendMessageA(spin.edit(), WM_CLEAR, 0, 0);
        // '.' stands for the decimal separator of the test machine's locale.
        char separator[4] = {};
        GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, sizeof separator);
        std::string typed = row.typed;
        std::string kept = row.kept;
        // Both strings are changed alike: with a comma as the separator, "7.5" is typed as "7,5"
        // and expected back as "7,5".
        for (std::string* text : {&typed, &kept}) {
            for (char& c : *text) {
                if (c == '.') c = separator[0];
            }
        }
        Type(spin.edit(), typed);
        PressKey(spin.edit(), VK_RETURN);
        EXPECT_EQ(dialog.ShowModal(events), ModalResult::Ok) << row.typed;
        EXPECT_EQ(atOk, kept) << "typed " << row.typed;
    }
}

TEST_F(OptionsDialog, TheSpinBoxPullsANumberIntoRangeWhenItLosesTheFocus) {
    WinSpinBox& spin = dialog.SpinBoxNamed("spinTimePerSearch");
    ShowWindow(dialog.window(), SW_SHOW);
    SetForegroundWindow(dialog.window());
    struct Row {
        const char* text;
        const char* after;
    };
    // Numbers outside 0 to 99 go to the nearest limit. "+7" is in range and keeps its sign, so
    // text that needs no correction is not rewritten; "" and "-" are no numbers and stay.
    for (const Row& row : {Row{"150", "99"}, Row{"-5", "0"}, Row{"+7", "+7"}, Row{"42", "42"}, Row{"", ""}, Row{"-", "-"}}) {
        // Writes the text straight into the edit, because SetValue would already pull the number
        // into range.
        SetWindowTextA(spin.edit(), row.text);
        SetFocus(spin.edit());
        ASSERT_EQ(GetFocus(), spin.edit()) << "the spin box did not get the focus";
        // Moving the focus to another control is what sets off the correction.
        SetFocus(Control("chkCtrl"));
        EXPECT_EQ(spin.Text(), row.after) << "typed " << row.text;
    }
    // Unlike typed text, a value set by the program is limited at once, without any change of
    // focus.
    spin.SetValue(250);
    EXPECT_EQ(spin.Text(), "99") << "a value set is always in range";
    spin.SetValue(-3);
    EXPECT_EQ(spin.Text(), "0");
}

TEST_F(OptionsDialog, TheSpinBoxArrowsStepWithinRange) {
    WinSpinBox& spin = dialog.SpinBoxNamed("spinTimePerSearch");
    struct Row {
        const char* from;
        int delta;
        const char* to;
    };
    // A number out of range is brought in before the step: 150 becomes 99 and one down gives 98,
    // not 149. An empty field counts as 0, so one up gives 1, and at either limit the number
    // stays.
    for (const Row& row : {Row{"5", 1, "6"}, Row{"5", -1, "4"}, Row{"99", 1, "99"}, Row{"0", -1, "0"},
                           Row{"150", -1, "98"}, Row{"", 1, "1"}}) {
        SetWindowTextA(spin.edit(), row.from);
        // Builds the notice an up-down control sends to its parent before it moves. Sending it by
        // hand tests the step without finding the arrows with the mouse.
        NMUPDOWN change{};
        change.hdr.hwndFrom = spin.upDown();
        change.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(spin.upDown()));
        change.hdr.code = UDN_DELTAPOS;
        change.iDelta = row.delta;
        // A nonzero answer forbids the up-down control to change its own position, so the text
        // written by the dialog is the one source of the number.
        EXPECT_TRUE(SendMessageA(dialog.window(), WM_NOTIFY, change.hdr.idFrom, reinterpret_cast<LPARAM>(&change)));
        EXPECT_EQ(spin.Text(), row.to) << row.from << " by " << row.delta;
    }
}

TEST(SpinBoxRules, NumbersAndTypedCharacters) {
    EXPECT_EQ(SpinNumber("42"), 42);
    // Spaces round the number and a leading sign are accepted; a sign alone is not a number.
    EXPECT_EQ(SpinNumber(" -5 "), -5);
    EXPECT_EQ(SpinNumber("+150"), 150);
    EXPECT_EQ(SpinNumber(""), std::nullopt);
    EXPECT_EQ(SpinNumber("-"), std::nullopt);
    // A fraction is no number here, although the separator may be typed; the spin box keeps such
    // text as it stands.
    EXPECT_EQ(SpinNumber("1.5"), std::nullopt);
    EXPECT_EQ(SpinNumber("--1"), std::nullopt);
    // Larger than an int can hold, so the answer is "no number" and not a wrapped value.
    EXPECT_EQ(SpinNumber("99999999999"), std::nullopt);
    // 8 is Backspace, and 3, 22 and 24 are what Ctrl+C, Ctrl+V and Ctrl+X send as characters;
    // refusing them would break correcting and the clipboard in the field.
    for (const int c : {int{'0'}, int{'9'}, int{'+'}, int{'-'}, int{','}, 8, 3, 22, 24}) EXPECT_TRUE(SpinAcceptsCharacter(c, ',')) << c;
    // '.' is refused because the separator passed in is a comma; with '.' passed in instead it
    // would be the one to type.
    for (const int c : {int{'a'}, int{' '}, int{'.'}, 13, int{'e'}, 0xE9}) EXPECT_FALSE(SpinAcceptsCharacter(c, ',')) << c;
}

TEST_F(OptionsDialog, LabelsFollowTheirText) {
    WinLabel& hotkey = dialog.LabelNamed("lblHotkey");
    hotkey.SetText("Win + S");
    EXPECT_EQ(hotkey.Text(), "Win + S");
    const RECT shortText = test::BoundsInParent(hotkey.window());
    hotkey.SetText("Ctrl + Alt + Shift + Win + Z");
    const RECT longText = test::BoundsInParent(hotkey.window());
    EXPECT_GT(longText.right - longText.left, shortText.right - shortText.left) << "the width follows the text";
    // The label grows to the right from a fixed left edge, so its start stays in line.
    EXPECT_EQ(longText.left, shortText.left);

    WinLabel& fixed = dialog.LabelNamed("Label1");
    const RECT before = test::BoundsInParent(fixed.window());
    // A text of one letter would shrink a label that follows its text, so an unchanged width shows
    // that this one does not.
    fixed.SetText("x");
    const RECT after = test::BoundsInParent(fixed.window());
    EXPECT_EQ(after.right - after.left, before.right - before.left) << "a plain label keeps its size";
}

TEST_F(OptionsDialog, LinksReportTheirClick) {
    events.onClick = [&](std::string_view control) {
        // The first link's click must leave the dialog running, so that the second one is reported
        // too; only the second ends the loop.
        if (control == "lnkEditCustomEngines") dialog.Close(ModalResult::Cancel);
    };
    HWND link = Control("lnkClearHistory");
    // A click needs both the press and the release over the link; the point is in the link's own
    // coordinates.
    PostMessageA(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    PostMessageA(link, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    HWND other = Control("lnkEditCustomEngines");
    PostMessageA(other, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    PostMessageA(other, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    dialog.ShowModal(events);
    EXPECT_EQ(events.seen, (std::vector<std::string>{"click lnkClearHistory", "click lnkEditCustomEngines"}));

    // The hand cursor over a link.
    SendMessageA(dialog.window(), WM_SETCURSOR, reinterpret_cast<WPARAM>(link), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // The system's cursors are shared, so loading the hand again gives the same handle and the two
    // can be compared.
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_HAND));
}

TEST_F(OptionsDialog, RunsModallyOverItsOwner) {
    ShowWindow(owner.get(), SW_SHOW);
    // Starts as true, so a false at the end proves that the handler ran and found the owner
    // disabled.
    bool ownerEnabledInside = true;
    events.onClick = [&](std::string_view) {
        ownerEnabledInside = IsWindowEnabled(owner.get()) != 0;
        // The button clicked is Cancel but the dialog is closed with Ok: the result of ShowModal
        // is what Close was given, not something derived from the button.
        dialog.Close(ModalResult::Ok);
    };
    EXPECT_EQ(GetWindow(dialog.window(), GW_OWNER), owner.get());
    PostMessageA(Control("btnCancel"), BM_CLICK, 0, 0);
    EXPECT_EQ(dialog.ShowModal(events), ModalResult::Ok);
    EXPECT_FALSE(ownerEnabledInside);
    // If the owner stayed disabled, the program's window would take no more input after the
    // dialog.
    EXPECT_TRUE(IsWindowEnabled(owner.get()));
    // The window is hidden and not destroyed, so the same dialog can be run again.
    EXPECT_FALSE(IsWindowVisible(dialog.window()));
}

TEST_F(OptionsDialog, TheCloseBoxAndTheEndOfTheProgramEndItAsCancel) {
    PostMessageA(dialog.window(), WM_CLOSE, 0, 0);
    // The first of two runs of the same dialog; the second, below, ends by another way and needs
    // the loop to start afresh.
    EXPECT_EQ(dialog.ShowModal(events), ModalResult::Cancel);
    EXPECT_EQ(events.seen, std::vector<std::string>{"close box"});

    // The modal loop takes WM_QUIT from the queue and must end. It also has to post the message
    // again, or the program's main loop would wait on and the program would not end.
    PostQuitMessage(3);
    EXPECT_EQ(dialog.ShowModal(events), ModalResult::Cancel);
    MSG quit{};
    ASSERT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "WM_QUIT is kept for the outer loop";
    // The exit code must survive the second posting, not just the message itself.
    EXPECT_EQ(quit.wParam, 3u);
}

// Made without an owner, so the dialog must also work when there is no window to disable or to
// stand over.
struct AboutDialog : ::testing::Test {
    WinDialog dialog{layout::About, layout::AboutControls, nullptr, false};
};

TEST_F(AboutDialog, HasItsHeaderLinksAndNoCloseButton) {
    ASSERT_NE(dialog.window(), nullptr);
    EXPECT_FALSE(GetWindowLongPtrA(dialog.window(), GWL_STYLE) & WS_SYSMENU);
    RECT client{};
    GetClientRect(dialog.window(), &client);
    EXPECT_GE(client.right, Scale(307, dialog.dpi()));
    EXPECT_GE(client.bottom, Scale(187, dialog.dpi()));

    WinLabel& version = dialog.LabelNamed("lblAppVersion");
    version.SetText("Quillet 1.3");
    const LOGFONTA big = test::FontOf(version.window());
    EXPECT_EQ(big.lfWeight, FW_BOLD);
    // 10 points at 96 DPI are 13.33 pixels, which rounds to 13 and gives a height of -13.
    EXPECT_EQ(big.lfHeight, -MulDiv(10, static_cast<int>(dialog.dpi()), 72));
    EXPECT_GT(test::BoundsInParent(version.window()).right, Scale(36, dialog.dpi())) << "sized to its text";

    // On the dark grey header: light yellow on (103, 103, 103).
    HDC dc = CreateCompatibleDC(nullptr);
    // The answer must set the background too: the label lies on the dark header, and the usual
    // dialog colour would show as a light box round the text.
    SendMessageA(dialog.window(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(version.window()));
    EXPECT_EQ(GetTextColor(dc), RGB(255, 255, 128));
    EXPECT_EQ(GetBkColor(dc), RGB(103, 103, 103));
    DeleteDC(dc);

    const LOGFONTA link = test::FontOf(dialog.Control("Label1"));
    EXPECT_TRUE(link.lfUnderline);
    EXPECT_EQ(link.lfWeight, FW_BOLD);
    char text[128] = {};
    GetWindowTextA(dialog.Control("Label2"), text, sizeof text);
    EXPECT_STREQ(text, layout::ProductPageAddress);
    EXPECT_NE(dialog.Control("Image3"), nullptr) << "the donation picture button";
    // The panel is in the design table but has no window, so code that walks the table must expect
    // null from Control for such an entry.
    EXPECT_EQ(dialog.Control("Panel1"), nullptr) << "the header is painted by the dialog";
}

TEST_F(AboutDialog, EnterPressesOkAndThePictureButtonClicks) {
    Events events;
    events.dialog = &dialog;
    // The picture's click is merely recorded and the loop goes on, so Enter is still handled after
    // it.
    events.onClick = [&](std::string_view control) {
        if (control == "btnOK") dialog.Close(ModalResult::Ok);
    };
    HWND picture = dialog.Control("Image3");
    PostMessageA(picture, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    PostMessageA(picture, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    // The key-down is enough, as Enter presses the default button on its way through the loop.
    PostMessageA(dialog.Control("btnOK"), WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_EQ(dialog.ShowModal(events), ModalResult::Ok);
    // There is no "key 13" in the list: Enter is turned into the button's click and does not reach
    // the form as a character, unlike Esc in the Options tests.
    EXPECT_EQ(events.seen, (std::vector<std::string>{"click Image3", "click btnOK"}));
}

} // namespace
} // namespace quillet
