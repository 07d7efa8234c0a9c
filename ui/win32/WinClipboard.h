#pragma once
// The clipboard's text (CF_UNICODETEXT, given as UTF-8), read on a thread of its own: a program
// that renders its clipboard data late and does not answer would otherwise freeze the bar. While
// a window of the asking thread owns the clipboard, it is read on that thread instead.
#include <chrono>
#include <memory>
#include <string>

#include "forms/Controls.h"

namespace quillet {

class WinClipboard final : public ClipboardSource {
public:
    explicit WinClipboard(std::chrono::milliseconds budget = std::chrono::milliseconds(300));
    ~WinClipboard() override;
    WinClipboard(const WinClipboard&) = delete;
    WinClipboard& operator=(const WinClipboard&) = delete;

    // Starts a read unless one is still under way. While a read given up by an earlier summon
    // still waits, the clipboard is not read.
    void Ask() override;
    // What the read gave (at most what the search box holds), or nothing after the budget; an
    // answer that comes after the budget is dropped.
    std::string Text() override;

    struct Read; // shared with the reading thread

private:
    std::chrono::milliseconds budget_;
    std::chrono::milliseconds left_; // of the budget, for this summon's reading thread
    std::shared_ptr<Read> read_; // this summon's
    std::shared_ptr<Read> late_; // given up, perhaps still waiting
};

// Reads CF_UNICODETEXT now, on the calling thread: OpenClipboard is tried again while another
// program holds it, until `openBudget` has passed. At most `maxUnits` UTF-16 units, never cut
// inside a character.
std::string ReadClipboardText(std::chrono::milliseconds openBudget, std::size_t maxUnits);

} // namespace quillet
