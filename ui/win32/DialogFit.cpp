/*
 * Measures the room a control's current text takes and gives group boxes a filled background.
 * Measuring puts nothing on the screen: DrawTextW reports the extent in the given font, and the
 * margins of the control's kind are added at the window's DPI. The group box part works through a
 * window subclass that lasts until the box is destroyed. The two parts share no state.
 */
#include "ui/win32/DialogFit.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "ui/win32/Dpi.h"

namespace quillet {
namespace {

using layout::Kind;

constexpr UINT_PTR GroupSubclassId = 0x4750;
constexpr int CheckBoxGlyph = 13; // the box, at 96 DPI
constexpr int CheckBoxGap = 6;    // between the box and the text, the focus frame included
constexpr int ButtonMargin = 16;  // the text's room inside a push button, both sides
constexpr int ButtonBorder = 8;
constexpr int GroupCaptionMargin = 20; // the frame's corner before the caption and after it

// One place more than the reported length holds the terminator. The second resize cuts to the
// count really copied: "OK" gets 3 places and ends with 2, and a failed read gives an empty
// string.
std::wstring CurrentText(HWND control) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

LRESULT CALLBACK GroupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == WM_ERASEBKGND) {
        RECT inside{};
        GetClientRect(window, &inside);
        FillRect(reinterpret_cast<HDC>(wParam), &inside, GetSysColorBrush(COLOR_BTNFACE));
        // A nonzero answer says the background is done, so the default erasing is skipped.
        return TRUE;
    }
    if (message == WM_NCDESTROY) RemoveWindowSubclass(window, &GroupProc, GroupSubclassId);
    return DefSubclassProc(window, message, wParam, lParam);
}

} // namespace

SIZE TextNeed(HWND control, Kind kind, HFONT font, bool wordWrap, int wrapWidth, UINT dpi) {
    if (kind != Kind::Label && kind != Kind::LinkLabel && kind != Kind::CheckBox && kind != Kind::Button &&
        kind != Kind::Group)
        return SIZE{0, 0};
    const std::wstring text = CurrentText(control);
    HDC dc = GetDC(control);
    if (!dc) return SIZE{0, 0};
    HGDIOBJ previous = SelectObject(dc, font);
    UINT format = DT_CALCRECT;
    const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
    // With SS_NOPREFIX an ampersand is drawn as itself, so it has to be measured as one too.
    if ((kind == Kind::Label || kind == Kind::LinkLabel) && (style & SS_NOPREFIX)) format |= DT_NOPREFIX;
    RECT bounds{0, 0, wordWrap ? wrapWidth : 0, 0};
    format |= wordWrap ? DT_WORDBREAK : DT_SINGLELINE;
    // A space stands in for empty text so the line height is still measured; the width is put back
    // to 0 below.
    DrawTextW(dc, text.empty() ? L" " : text.c_str(), -1, &bounds, format);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    SIZE need{text.empty() ? 0 : bounds.right - bounds.left, bounds.bottom - bounds.top};
    switch (kind) {
    case Kind::CheckBox:
        // At 192 DPI the box and gap add (13 + 6) * 2 = 38 pixels of width, and a text lower than
        // 26 is raised to the box's height.
        need.cx += Scale(CheckBoxGlyph + CheckBoxGap, dpi);
        need.cy = std::max<LONG>(need.cy, Scale(CheckBoxGlyph, dpi));
        break;
    case Kind::Button:
        need.cx += Scale(ButtonMargin, dpi);
        need.cy += Scale(ButtonBorder, dpi);
        break;
    case Kind::Group:
        need.cx += Scale(GroupCaptionMargin, dpi);
        need.cy = 0; // its height is its contents'
        break;
    default: break;
    }
    if (wordWrap) need.cx = 0; // it wraps within the width it was given
    return need;
}

void PaintGroupInside(HWND groupBox) {
    SetWindowLongPtrW(groupBox, GWL_STYLE, GetWindowLongPtrW(groupBox, GWL_STYLE) | WS_CLIPSIBLINGS);
    SetWindowPos(groupBox, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Calling again with the same procedure and id does not stack a second subclass.
    SetWindowSubclass(groupBox, &GroupProc, GroupSubclassId, 0);
}

} // namespace quillet
