#pragma once
// The bar's handlers work with the classic key model: a key-down and key-up carrying a
// virtual-key code, and a separate character for keys that type one. Qt delivers both in one
// key event; these two functions split it.
#include <QKeyEvent>

#include "forms/Keys.h"

namespace quillet {

// The virtual-key code of the event's key; 0 for keys the bar never looks at.
int VirtualKey(const QKeyEvent& event);

// The character the key types, as the classic character message would carry it: Enter 13,
// Esc 27, Backspace 8, Ctrl+letter 1 to 26, else the typed text's first character.
// 0 when the key types nothing (arrows, Delete, Tab, F-keys, Alt+letter).
int KeyChar(const QKeyEvent& event);

// The modifiers of the event, and whether a mouse button is held right now.
ShiftState KeyShiftState(const QKeyEvent& event);

} // namespace quillet
