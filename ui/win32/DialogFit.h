#pragma once
// What a dialog's control needs to show its text whole in the font it was given, and group
// boxes that paint their inside with the dialog's colour.
#include <windows.h>

#include "forms/Layout.h"

namespace quillet {

// The smallest size at which `control` (of `kind`, drawing with `font`) shows all of its current
// text: the text's extent, plus a check box's box and gap, a button's or group caption's margins.
// A word-wrapped label is measured at `wrapWidth`. Kinds that size themselves give {0, 0}.
SIZE TextNeed(HWND control, layout::Kind kind, HFONT font, bool wordWrap, int wrapWidth, UINT dpi);

// The group box fills its inside with the dialog's colour before it draws its frame: a dialog
// that clips its children never paints there. It goes to the bottom of the order and clips its
// siblings, so the controls inside it stay on top.
void PaintGroupInside(HWND groupBox);

} // namespace quillet
