#pragma once
// The token a started program is given so that the window it shows may take the keyboard: the
// xdg-activation token of a Wayland compositor, or the X11 startup notification id.
#include <cstdint>
#include <string>

namespace quillet {

struct ActivationToken {
    enum class Kind : std::uint8_t { None = 0, XdgActivation = 1, StartupId = 2 };
    Kind kind = Kind::None;
    std::string value;

    bool empty() const { return kind == Kind::None || value.empty(); }
    friend bool operator==(const ActivationToken&, const ActivationToken&) = default;
};

// Longest token carried; real ones are a few dozen characters.
inline constexpr std::size_t MaxActivationTokenSize = 512;

// Printable ASCII only, 1 to MaxActivationTokenSize characters: anything else is no token of ours
// and would only end up in a window property or the environment.
bool IsWellFormedActivationToken(const std::string& value);

} // namespace quillet
