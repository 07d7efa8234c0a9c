// The history reader on whatever history.dat may hold, then the arrow-key walk and the save.
//
// The parse is compared with a plain line splitter written from the file rules; the list must
// survive a save and a reload (trimmed to the 20 newest), and the arrow keys must stay inside it.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/History.h"
#include "core/LegacyText.h"
#include "tests/fuzz/ScratchFolder.h"

namespace {

using namespace quillet;

// CR, LF and CR LF each end a line; reading stops at a NUL; a final line end adds no entry; a
// line that is no UTF-8 comes from the earlier program's code page.
HistoryList ReferenceParse(std::string_view bytes) {
    const auto line = [](const std::string& text) { return LineToUtf8(text, LegacyCodePage()); };
    HistoryList lines;
    std::string current;
    bool open = false; // something (even an empty line) has started since the last line end
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\0') break;
        if (c == '\r' || c == '\n') {
            lines.push_back(line(current));
            current.clear();
            open = false;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            continue;
        }
        current.push_back(c);
        open = true;
    }
    if (open) lines.push_back(line(current));
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const HistoryList parsed = ParseHistory(bytes);
    QUILLET_FUZZ_CHECK(parsed == ReferenceParse(bytes));
    for (const std::string& entry : parsed) {
        QUILLET_FUZZ_CHECK(entry.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
    }
    QUILLET_FUZZ_CHECK(ParseHistory(SerializeHistory(parsed, parsed.size())) == parsed);

    const auto file = fuzz::ScratchFolder() / "history.dat";
    fuzz::PutFile(file, bytes);
    History history(file);
    history.LoadHistory();
    // The start keeps the newest entries only, as many as a save writes.
    const HistoryList kept(parsed.begin(),
                           parsed.begin() + static_cast<std::ptrdiff_t>(
                                                parsed.size() < SavedHistoryLimit ? parsed.size() : SavedHistoryLimit));
    QUILLET_FUZZ_CHECK(history.entries() == kept);
    QUILLET_FUZZ_CHECK(ParseHistory(bytes, SavedHistoryLimit) == kept);
    QUILLET_FUZZ_CHECK(history.historyCursor() == 0);

    // The input's bytes double as key presses: the cursor never leaves the list.
    const std::size_t presses = size < 64 ? size : 64;
    for (std::size_t i = 0; i < presses; ++i) {
        const int key = (data[i] & 1) != 0 ? KeyUp : KeyDown;
        const auto shown = history.RecallHistory(key, (data[i] & 6) != 0);
        if (!shown) continue;
        const int cursor = history.historyCursor();
        QUILLET_FUZZ_CHECK(cursor >= 0 && static_cast<std::size_t>(cursor) < kept.size());
        QUILLET_FUZZ_CHECK(*shown == kept[static_cast<std::size_t>(cursor)]);
    }
    if (size > 0 && (data[0] & 8) != 0) history.RecordSearch(std::string(bytes.substr(0, 16)));

    const HistoryList before = history.entries();
    history.SaveHistory();
    History reloaded(file);
    reloaded.LoadHistory();
    // Entries keep everything but line ends and what follows a NUL.
    HistoryList expected(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(
                                                               before.size() < SavedHistoryLimit ? before.size()
                                                                                                 : SavedHistoryLimit));
    QUILLET_FUZZ_CHECK(reloaded.entries() == ParseHistory(SerializeHistory(expected, expected.size())));
    return 0;
}
