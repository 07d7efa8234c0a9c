/*
 * Walks from the chosen combination to the fixed fallbacks as the system refuses them, and words
 * the welcome step for wherever the walk stands. The caller registers Current, and calls Next only
 * after a refusal.
 */
#include "forms/HotkeyFallback.h"

#include "core/Settings.h"
#include "forms/stools.h"

namespace quillet {

HotkeyCombo ChosenHotkey(const Settings& settings)
{
    return HotkeyCombo{settings.Ctrl, settings.Alt, settings.Shift, settings.Win, settings.hotkeyIndex};
}

std::string HotkeyComboText(const HotkeyCombo& combo)
{
    return HotkeyText(combo.ctrl, combo.alt, combo.shift, combo.win, combo.hotkeyIndex);
}

HotkeyFallback::HotkeyFallback(HotkeyCombo chosen, bool fallbacks) : chosen_(chosen), fallbacks_(fallbacks) {}

const HotkeyCombo& HotkeyFallback::Current() const
{
    // Once exhausted, position_ may be past the end of the list, so it must not be used as an
    // index.
    if (position_ < 0 || exhausted_)
        return chosen_;
    return FallbackHotkeys[static_cast<std::size_t>(position_)];
}

bool HotkeyFallback::Next()
{
    if (exhausted_)
        return false;
    // Without fallbacks the first refusal ends the walk. With them, a chosen Alt + Shift + S goes
    // straight to Alt + Shift + Q.
    if (fallbacks_) {
        // A fallback the user chose already was refused as the chosen one: not asked twice.
        while (++position_ < static_cast<int>(FallbackHotkeys.size())) {
            if (!(FallbackHotkeys[static_cast<std::size_t>(position_)] == chosen_))
                return true;
        }
    }
    exhausted_ = true;
    return false;
}

std::string HotkeyStepText(const HotkeyFallback& fallback, bool registered, const std::string& granted)
{
    const std::string chosen = HotkeyComboText(fallback.Chosen());
    if (fallback.Exhausted() || !registered)
        return "Your hotkey (" + chosen + ") is taken by another program: press F1, Options to choose another.";
    if (fallback.OnFallback()) {
        // The desktop's own wording wins, as it may have granted another trigger than was asked
        // for.
        const std::string used = granted.empty() ? HotkeyComboText(fallback.Current()) : granted;
        return chosen + " is taken by another program: Quillet uses " + used +
               " instead. Press F1, Options to choose another.";
    }
    return "Your hotkey is: (" + (granted.empty() ? chosen : granted) + ")";
}

} // namespace quillet
