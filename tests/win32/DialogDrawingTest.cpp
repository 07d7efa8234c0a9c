// The dialogs drawn whole at any font and DPI: every caption at least as large as its text in the
// font it actually got, inside its group and the dialog, and the groups' inside painted with
// the dialog's colour (the dialog clips its children, so it never paints there itself).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "FaceTestSupport.h"
#include "forms/Layout.h"
#include "ui/win32/Dpi.h"
#include "ui/win32/WinDialog.h"

namespace quillet {
namespace {

using layout::Kind;

// One run of the drawing test: a design and its controls, with the font, size and DPI to lay over
// it. The two "design's own" marks, null and 0, leave that field of the form as it is.
struct DrawingCase {
    const char* name;
    const layout::Form* form;
    std::span<const layout::Control> controls;
    const char* fontFace; // null: the design's
    int points;           // 0: the design's
    UINT dpi;
};

// GoogleTest finds this function through the argument's namespace and uses it to print the
// parameter; without it a failing case would be shown as raw bytes.
void PrintTo(const DrawingCase& c, std::ostream* os) {
    *os << c.name;
}

std::wstring TextOf(HWND window) {
    // One character more than the length, because GetWindowTextW counts the terminating null in
    // the size it is given but not in the count it returns. The resize below then cuts the spare
    // off, so an empty caption ends as "".
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The text as drawn: "&&" is one "&", a single "&" underlines the next letter and takes no room.
std::wstring Shown(const std::wstring& text, bool prefixes) {
    if (!prefixes) return text;
    std::wstring out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Steps over the marker and copies whatever follows it: "Shi&ft" gives "Shift" and "A &&
        // B" gives "A & B". An "&" at the very end marks nothing and is kept.
        if (text[i] == L'&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// The extent of the control's text in the font the control was given.
SIZE TextExtent(HWND control, bool prefixes) {
    const std::wstring text = Shown(TextOf(control), prefixes);
    HDC dc = GetDC(control);
    // The DC comes with a default font, so the control's own must be selected before measuring; it
    // is taken out again before the DC goes back.
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    // Measures the text as one line, whatever its length, which is why the test measures wrapped
    // labels separately with DrawTextW.
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return size;
}

std::string FaceOf(HWND control) {
    HDC dc = GetDC(control);
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    char face[LF_FACESIZE] = {};
    // Asks for the face GDI really selected. When the wanted font is not installed GDI substitutes
    // another, and the name in the log then tells which font the figures hold for.
    GetTextFaceA(dc, sizeof face, face);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return face;
}

// Touching edges count as inside. Both rectangles must be in the same coordinates, here those of
// the dialog's client area.
bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

std::string Describe(const RECT& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

class DialogDrawing : public ::testing::TestWithParam<DrawingCase> {};

TEST_P(DialogDrawing, EveryCaptionFitsAndTheGroupsArePaintedInside) {
    const DrawingCase& c = GetParam();
    // A copy, since c.form points at the design that the other cases share.
    layout::Form form = *c.form;
    if (c.fontFace) form.fontFace = c.fontFace;
    if (c.points) form.fontPoints = c.points;
    test::HostWindow owner;
    WinDialog dialog(form, c.controls, owner.get(), true);
    ASSERT_NE(dialog.window(), nullptr);
    // The dialog starts at the DPI of the machine, so the case's DPI is brought about with the
    // message Windows sends on a change. Windows gives the same DPI for both axes, hence the
    // doubled value.
    if (dialog.dpi() != c.dpi) {
        RECT suggested{0, 0, 100, 100};
        SendMessageW(dialog.window(), WM_DPICHANGED, MAKEWPARAM(c.dpi, c.dpi), reinterpret_cast<LPARAM>(&suggested));
    }
    const UINT dpi = dialog.dpi();
    ASSERT_EQ(dpi, c.dpi);
    // The longest text the hotkey line shows, set after the layout as the form does.
    if (c.form == &layout::Options)
        dialog.LabelNamed("lblHotkey").SetText("Ctrl + Alt + Shift + Win + W (taken by another program)");

    RECT client{};
    GetClientRect(dialog.window(), &client);
    std::printf("[ %s ] font %s, client %ldx%ld (design %dx%d at %u DPI)\n", c.name,
                FaceOf(dialog.Control(c.controls.back().name)).c_str(), client.right, client.bottom,
                Scale(form.clientWidth, dpi), Scale(form.clientHeight, dpi), dpi);

    for (const layout::Control& design : c.controls) {
        HWND control = dialog.Control(design.name);
        // A design entry may have no window of its own, such as the About header, which the dialog
        // paints itself.
        if (!control) continue;
        const Kind kind = design.kind;
        if (kind != Kind::Label && kind != Kind::LinkLabel && kind != Kind::CheckBox && kind != Kind::Button &&
            kind != Kind::Group)
            continue;
        SCOPED_TRACE(std::string(design.name));
        const RECT bounds = dialog.ControlBounds(design.name);
        // Check boxes, buttons and groups show "&" as an underline; labels unless they draw it.
        const bool labelKind = kind == Kind::Label || kind == Kind::LinkLabel;
        // SS_NOPREFIX is a style bit of static controls and the same bit means something else on a
        // button, so the style is read for labels alone.
        const bool prefixes = !labelKind || !(GetWindowLongPtrW(control, GWL_STYLE) & SS_NOPREFIX);
        const SIZE text = TextExtent(control, prefixes);
        const LONG width = bounds.right - bounds.left;
        const LONG height = bounds.bottom - bounds.top;
        if (design.style & layout::WordWrap) {
            // Wrapped within its width: all its lines in its height.
            HDC dc = GetDC(control);
            HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
            const std::wstring all = TextOf(control);
            // The width is fixed and the height starts at 0; DT_CALCRECT draws nothing and moves
            // the bottom down to the end of the last line, so need.bottom is the height the text
            // needs.
            RECT need{0, 0, width, 0};
            DrawTextW(dc, all.c_str(), -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
            SelectObject(dc, previous);
            ReleaseDC(control, dc);
            EXPECT_GE(height, need.bottom) << "its lines";
        } else if (kind == Kind::CheckBox) {
            // The square takes 13 design pixels beside the text, so at 192 DPI the box must be 26
            // pixels wider than its caption.
            EXPECT_GE(width, text.cx + Scale(13, dpi)) << "the box and the text";
            EXPECT_GE(height, text.cy);
        } else if (kind == Kind::Group) {
            // The height is not compared: the caption sits in the frame's top line and the height
            // belongs to the controls inside.
            EXPECT_GE(width, text.cx + Scale(16, dpi)) << "the caption within the frame";
        } else {
            EXPECT_GE(width, text.cx);
            EXPECT_GE(height, text.cy);
        }
        EXPECT_TRUE(Inside(bounds, client)) << Describe(bounds) << " in the client area " << Describe(client);
        if (!design.parent.empty()) {
            // A parent without a window has no bounds to compare with, and the check against the
            // client area has to do.
            if (dialog.Control(design.parent)) {
                const RECT frame = dialog.ControlBounds(design.parent);
                EXPECT_TRUE(Inside(bounds, frame)) << Describe(bounds) << " in " << design.parent << " " << Describe(frame);
            }
        }
    }

    // Shown and drawn; every point of a group's inside that no control covers has the dialog's
    // colour.
    ShowWindow(dialog.window(), SW_SHOWNOACTIVATE);
    UpdateWindow(dialog.window());
    // Lets the paint messages still waiting be handled before pixels are read. The end condition
    // is false at every call, so the limit of 300 is what ends the pump.
    test::PumpWith([](MSG& m) { DispatchMessageW(&m); }, [] { return false; }, 300);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    for (const layout::Control& design : c.controls) {
        if (design.kind != Kind::Group) continue;
        SCOPED_TRACE(std::string(design.name));
        HWND group = dialog.Control(design.name);
        ASSERT_NE(group, nullptr);
        const RECT frame = dialog.ControlBounds(design.name);
        std::vector<RECT> covered;
        for (const layout::Control& other : c.controls) {
            HWND w = dialog.Control(other.name);
            // The group itself must stay out of the list, or it would cover all of its own inside
            // and leave no point to check.
            if (!w || w == group) continue;
            covered.push_back(dialog.ControlBounds(other.name));
            // The arrows are a window of their own beside the edit, so the spin box's bounds leave
            // them out. GetWindowRect gives screen coordinates, and mapping two points converts
            // both corners.
            if (other.kind == Kind::SpinBox) {
                RECT arrows{};
                GetWindowRect(dialog.SpinBoxNamed(other.name).upDown(), &arrows);
                MapWindowPoints(HWND_DESKTOP, dialog.window(), reinterpret_cast<POINT*>(&arrows), 2);
                covered.push_back(arrows);
            }
        }
        HDC groupDc = GetDC(group);
        int checked = 0, wrong = 0;
        // Keeps the sampled points clear of the frame's left, right and bottom lines.
        const int inset = Scale(10, dpi);
        // Below the caption, which the frame's top line runs through.
        const LONG below = frame.top + TextExtent(group, true).cy + Scale(4, dpi);
        // The step grows with the DPI, 4 pixels at 96 and 8 at 192, so the number of points stays
        // about the same.
        for (LONG y = below; y < frame.bottom - inset; y += Scale(4, dpi)) {
            for (LONG x = frame.left + inset; x < frame.right - inset; x += Scale(4, dpi)) {
                bool underControl = false;
                for (const RECT& r : covered) {
                    // A margin of 2 pixels round each control: with r.right at 100 the point at
                    // 101 still counts as covered and the one at 102 is checked.
                    if (x >= r.left - 2 && x < r.right + 2 && y >= r.top - 2 && y < r.bottom + 2) underControl = true;
                }
                if (underControl) continue;
                // The grid runs in the dialog's coordinates while the DC starts at the group's
                // corner, so the frame's corner is taken off.
                const COLORREF pixel = GetPixel(groupDc, x - frame.left, y - frame.top);
                // GetPixel fails for a point outside the clipping region, for instance off the
                // screen. Such a point says nothing about the colour and is not counted.
                if (pixel == CLR_INVALID) continue;
                ++checked;
                // Every wrong point is counted, but just the first three are reported one by one,
                // so a group painted wrongly all over does not flood the log.
                if (pixel != face && ++wrong <= 3)
                    ADD_FAILURE() << "at (" << x << ", " << y << ") the colour " << std::hex << pixel;
            }
        }
        ReleaseDC(group, groupDc);
        // Without this a group whose points were all unreadable or covered would pass with 0
        // wrong.
        EXPECT_GT(checked, 0) << "no point of the inside could be read";
        EXPECT_EQ(wrong, 0) << "points of the inside not in the dialog's colour, of " << checked;
    }
}

// The lambda makes each case's name part of the test's name, so the names must be unique and hold
// no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Faces, DialogDrawing,
    ::testing::Values(DrawingCase{"OptionsAsDesigned", &layout::Options, layout::OptionsControls, nullptr, 0, 96},
                      DrawingCase{"OptionsAt144Dpi", &layout::Options, layout::OptionsControls, nullptr, 0, 144},
                      DrawingCase{"OptionsInALargerWiderFont", &layout::Options, layout::OptionsControls,
                                  "Courier New", 11, 96},
                      DrawingCase{"OptionsAt192DpiInALargerFont", &layout::Options, layout::OptionsControls,
                                  "Verdana", 10, 192},
                      DrawingCase{"AboutAsDesigned", &layout::About, layout::AboutControls, nullptr, 0, 96},
                      DrawingCase{"AboutInALargerWiderFont", &layout::About, layout::AboutControls, "Courier New",
                                  11, 120}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quillet
