#pragma once
// The activation token that came with a summons (a second start, a desktop shortcut) is kept
// here until the bar's window asks for the keyboard, which then hands it on to the window system.
#include <functional>

#include "platform/ActivationToken.h"

class QWindow;

namespace quillet {

// Kept until the next RequestActivation; a later one replaces it.
void OfferActivationToken(const ActivationToken& token);

// Asks for the keyboard for `window` (shown already) through `activate` (the toolkit's own
// request), with the token offered last, if any: under
// X11 the startup id goes on the window and its time stamps the request, so a window manager
// that prevents focus stealing sees whose request it is; under a Wayland platform plugin the
// xdg-activation token goes where the plugin takes it from.
void RequestActivation(QWindow& window, const std::function<void()>& activate);

} // namespace quillet
