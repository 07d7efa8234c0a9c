#pragma once
// The classic key model the handlers work with: key-down and key-up carry a virtual-key code, a
// key that types something also sends a character. Faces translate their own key events to it.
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

// Modifiers and mouse buttons held while a key event happened.
struct ShiftState {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool mouseButton = false; // any mouse button
};

} // namespace quillet
