#include "ui/win32/WinMessageBoxes.h"

#include "platform/win/Utf16.h"

namespace quillet {

UINT MessageBoxFlags(BoxIcon icon, BoxButtons buttons) {
    UINT flags = MB_TASKMODAL | MB_TOPMOST | MB_SETFOREGROUND;
    flags |= buttons == BoxButtons::OkCancel ? MB_OKCANCEL : MB_OK;
    switch (icon) {
    case BoxIcon::None: break;
    case BoxIcon::Information: flags |= MB_ICONINFORMATION; break;
    case BoxIcon::Question: flags |= MB_ICONQUESTION; break;
    case BoxIcon::Warning: flags |= MB_ICONWARNING; break;
    case BoxIcon::Error: flags |= MB_ICONERROR; break;
    }
    return flags;
}

BoxResult WinMessageBoxes::Show(const std::string& text, const std::string& caption, BoxIcon icon,
                                BoxButtons buttons) {
    const int pressed = MessageBoxW(nullptr, Utf16FromUtf8(text).c_str(), Utf16FromUtf8(caption).c_str(), MessageBoxFlags(icon, buttons));
    // Closing the box (Esc, its close button) counts as Cancel; a box with OK alone only says OK.
    if (pressed == IDOK) return BoxResult::Ok;
    return buttons == BoxButtons::Ok ? BoxResult::Ok : BoxResult::Cancel;
}

} // namespace quillet
