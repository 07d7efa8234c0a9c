#pragma once
// The clipboard's text for a summoned bar, fetched from the program that holds it within a short
// budget and no longer than the box can hold: a frozen owner never stalls the bar, and a huge
// clipboard is never read whole.
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace quillet {

// How long a summon waits for the clipboard's owner to answer before it leaves the box empty: far
// more than any live program needs, and short enough to go unnoticed. Also the longest the bar is
// kept busy at a time by what arrives on the clipboard connection.
inline constexpr std::chrono::milliseconds ClipboardAnswerBudget{300};

class ClipboardReader {
public:
    virtual ~ClipboardReader() = default;
    // Asks the clipboard's owner for its text, without waiting. Call first on the summon, so the
    // answer travels while the window is being shown. At most `maxBytes` of it are wanted.
    virtual void Ask(std::size_t maxBytes) = 0;
    // The answer to the last Ask, in UTF-8: leading characters up to 32 (blanks, controls) are
    // skipped, then at most `maxBytes` bytes are taken, cut at a whole character. Empty when there
    // is no text, or the owner has not given it all (or `maxBytes` of it) within `budget`.
    // nullopt when the clipboard cannot be reached this way (no X display): the toolkit decides.
    virtual std::optional<std::string> Text(std::chrono::milliseconds budget) = 0;
};

std::unique_ptr<ClipboardReader> CreateClipboardReader();

} // namespace quillet
