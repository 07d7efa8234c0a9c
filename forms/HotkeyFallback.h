#pragma once
// Which combination the bar listens on: the one chosen in Options, or, when the system refuses it
// at start, the first free one of a short fixed list, for this run only. The settings keep the
// chosen one, tried first at every start, until another is confirmed in Options.
#include <array>
#include <optional>
#include <string>

namespace quillet {

struct Settings;

struct HotkeyCombo {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool win = false;
    int hotkeyIndex = 0; // 0 = A

    bool operator==(const HotkeyCombo&) const = default;
};

// The combination the settings hold.
HotkeyCombo ChosenHotkey(const Settings& settings);
// 'Ctrl + Alt + Shift + Win + S', as the caption and Options write it.
std::string HotkeyComboText(const HotkeyCombo& combo);

// Tried in this order when the chosen combination is refused at start. Windows 10 and 11 take
// every Win + letter, and read Ctrl + Alt as AltGr (Ctrl + Alt + S types a letter on several
// European layouts); GNOME, KDE Plasma and Xfce bind Super and Ctrl + Alt combinations of their
// own. Alt + Shift + letter is left free by all of them.
inline constexpr std::array<HotkeyCombo, 3> FallbackHotkeys{
    HotkeyCombo{.alt = true, .shift = true, .hotkeyIndex = 'S' - 'A'},
    HotkeyCombo{.alt = true, .shift = true, .hotkeyIndex = 'Q' - 'A'},
    HotkeyCombo{.alt = true, .shift = true, .hotkeyIndex = 'J' - 'A'},
};

// The walk from the chosen combination through the fallbacks.
class HotkeyFallback {
public:
    // `fallbacks`: false after Options, where the user is told of a refusal and chooses again.
    explicit HotkeyFallback(HotkeyCombo chosen = {}, bool fallbacks = false);

    const HotkeyCombo& Chosen() const { return chosen_; }
    // The combination being tried, or held; the chosen one when none is left.
    const HotkeyCombo& Current() const;
    // A fallback is being tried or held (not the chosen combination).
    bool OnFallback() const { return position_ >= 0 && !Exhausted(); }
    // Every combination was refused.
    bool Exhausted() const { return exhausted_; }
    // The current combination was refused: moves to the next one not yet tried. False when
    // there is none left (Exhausted from then on).
    bool Next();

private:
    HotkeyCombo chosen_;
    bool fallbacks_;
    int position_ = -1; // -1: the chosen combination; else an index into FallbackHotkeys
    bool exhausted_ = false;
};

// What the welcome step that names the hotkey says. `granted`: the trigger a desktop says it gave,
// when it names one; `registered`: the current combination is held (or still being asked for).
std::string HotkeyStepText(const HotkeyFallback& fallback, bool registered, const std::string& granted);

} // namespace quillet
