#pragma once
// The bar's handlers work with the classic key model: a key-down and key-up carrying a
// virtual-key code, and a separate character for keys that type one. Qt delivers both in one
// key event; these two functions split it.
#include <QKeyEvent>

namespace quillet {

namespace vk {
inline constexpr int Return = 0x0D;
inline constexpr int Escape = 0x1B;
inline constexpr int Up = 0x26;
inline constexpr int Down = 0x28;
inline constexpr int A = 0x41;
inline constexpr int F1 = 0x70;
} // namespace vk

inline constexpr int CharEnter = 13;
inline constexpr int CharEsc = 27;

// The virtual-key code of the event's key; 0 for keys the bar never looks at.
int VirtualKey(const QKeyEvent& event);

// The character the key types, as the classic character message would carry it: Enter 13,
// Esc 27, Backspace 8, Ctrl+letter 1 to 26, else the typed text's first character.
// 0 when the key types nothing (arrows, Delete, Tab, F-keys, Alt+letter).
int KeyChar(const QKeyEvent& event);

} // namespace quillet
