#pragma once
// Whether the program holding the clipboard answers, asked before the bar reads the clipboard: the
// toolkit waits seconds for an owner that does not (a frozen program), and a summoned bar must come
// up at once.
#include <chrono>
#include <memory>

namespace quillet {

class ClipboardProbe {
public:
    virtual ~ClipboardProbe() = default;
    // Asks the clipboard's owner for what it offers, without waiting. Call before anything else
    // on the summon, so the answer travels while the window is being shown.
    virtual void Ask() = 0;
    // True once the owner has answered the last Ask (or there is no owner, or no way to ask);
    // false when `budget` runs out first.
    virtual bool Answered(std::chrono::milliseconds budget) = 0;
};

std::unique_ptr<ClipboardProbe> CreateClipboardProbe();

} // namespace quillet
