#pragma once
// What the desktop says about where the user works, asked at a summon before the bar takes the
// keyboard. Each answer may be missing: the caller falls back to the pointer.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core/ScreenPlacement.h"

namespace quillet {

// The frame of the window that has the keyboard (the root window's _NET_ACTIVE_WINDOW), in the
// X server's own pixels and root coordinates; the frame a reparenting window manager draws around
// it included. None when the program does not run on X11, no window has the keyboard, the window
// manager does not say, or the window is `ownWindow` (the bar: where it is says nothing new).
std::optional<ScreenRect> ActiveX11WindowFrame(std::uintptr_t ownWindow);

inline constexpr std::chrono::milliseconds ActiveOutputAnswerBound{250};

// On a Wayland session, the name of the output the compositor reports as active (KWin does, over
// the session bus); none elsewhere, without an answer within `bound`, or when the session bus was
// set aside as silent.
std::optional<std::string> ActiveWaylandOutputName(std::chrono::milliseconds bound = ActiveOutputAnswerBound);

} // namespace quillet
