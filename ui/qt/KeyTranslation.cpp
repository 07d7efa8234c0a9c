/*
 * Splits a Qt key event into a virtual-key code, a typed character and a modifier state, each
 * worked out from the event alone except for the mouse buttons. Zero means no code or no
 * character, which lets callers use it as a "nothing here" mark.
 */
#include "ui/qt/KeyTranslation.h"

#include <QGuiApplication>

namespace quillet {

int VirtualKey(const QKeyEvent& event)
{
    const int key = event.key();
    // Both numberings run A to Z without gaps, so the distance from A carries over: C is 0x41 + 2
    // = 0x43. Digits and F-keys work the same way.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return vk::A + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return 0x30 + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return vk::F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab: return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::Return;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Escape: return vk::Escape;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_Meta:
    case Qt::Key_Super_L: return 0x5B;
    case Qt::Key_Super_R: return 0x5C;
    default: return 0;
    }
}

int KeyChar(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    const bool alt = mods.testFlag(Qt::AltModifier);
    // Alt+key goes to menu accelerators, never into the text; Ctrl+Alt is AltGr and types.
    if (alt && !ctrl)
        return 0;
    const int key = event.key();
    // Named keys are settled before the event's text is looked at, so their result does not depend
    // on what text Qt attaches to them.
    switch (key) {
    case Qt::Key_Escape: return CharEsc;
    case Qt::Key_Return:
    case Qt::Key_Enter: return ctrl ? 10 : CharEnter;
    case Qt::Key_Backspace: return ctrl ? 127 : 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete: return 0;
    default: break;
    }
    // Ctrl+C gives 1 + 2 = 3; Ctrl with any other key left here types nothing. AltGr combinations
    // skip this block and use their text.
    if (ctrl && !alt) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return 1 + (key - Qt::Key_A);
        return 0;
    }
    const QString text = event.text();
    if (text.isEmpty())
        return 0;
    // One UTF-16 unit: for a character outside the basic plane this is just its first half.
    const char16_t c = text.at(0).unicode();
    if (c == 127)
        return 0;
    return c;
}

ShiftState KeyShiftState(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers mods = event.modifiers();
    ShiftState state;
    state.shift = mods.testFlag(Qt::ShiftModifier);
    state.ctrl = mods.testFlag(Qt::ControlModifier);
    state.alt = mods.testFlag(Qt::AltModifier);
    // A key event does not carry the mouse buttons, so the application is asked.
    state.mouseButton = QGuiApplication::mouseButtons() != Qt::NoButton;
    return state;
}

} // namespace quillet
