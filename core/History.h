#pragma once
// Past queries, newest first, kept in history.dat between runs.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/CodePage.h"

namespace quillet {

using HistoryList = std::vector<std::string>;

// Virtual-key codes the recall acts on.
inline constexpr int KeyUp = 0x26;
inline constexpr int KeyDown = 0x28;

inline constexpr std::size_t SavedHistoryLimit = 20;
// The longest entry read, in UTF-16 units: what the search box holds.
inline constexpr std::size_t HistoryEntryLimit = 32767;

class History {
public:
    explicit History(std::filesystem::path file);

    // Starts an empty list and reads the file when it exists; historyCursor = 0.
    // CR, LF and CR LF each end a line, a NUL ends reading, a final line end adds no entry.
    // Only the first SavedHistoryLimit lines are kept, as many as a save ever writes.
    // Throws AppError "Cannot open file <path>" when the file exists but cannot be read.
    void LoadHistory();

    // Inserts at the front; historyCursor = -1.
    void RecordSearch(std::string text);

    // Up/Down walk the list (Down wraps to the newest, Up stops at it). Returns the entry to show,
    // to be put into the box fully selected; nullopt when nothing is to change.
    std::optional<std::string> RecallHistory(int key, bool keepHistory);

    // Trims to the 20 newest and replaces the file atomically; any failure is swallowed.
    void SaveHistory() noexcept;

    // After a search: the 20 newest replace the file atomically, in the same format, so a crash
    // or a lost display keeps them; the list in memory stays whole for this run's recall.
    // Returns false when the file could not be written (the previous one stays whole).
    bool SaveRecentHistory() const noexcept;

    // Empties the list and writes an empty file at once; historyCursor is left as it is.
    // Throws AppError "Cannot create file <path>" when the file cannot be written.
    void ClearHistory();

    const HistoryList& entries() const { return list_; }
    int historyCursor() const { return cursor_; }
    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    HistoryList list_;
    int cursor_ = 0;
};

// The file format, exposed for tests and fuzzing. CR, LF and NUL inside an entry are written as
// spaces: the file stays one entry per line, as every reader of it expects. Entries are UTF-8: a
// line that is not was written by the earlier 8-bit program and is read from `legacy`.
// `limit`: the most entries kept, the first ones of the file (the newest). Each is cut to
// HistoryEntryLimit units: the rest could not be shown, and kept it could make the file grow past
// what is read back (a line of the earlier program may take three times its size as UTF-8).
HistoryList ParseHistory(std::string_view bytes, std::size_t limit = static_cast<std::size_t>(-1),
                         const CodePage& legacy = LegacyCodePage());
std::string SerializeHistory(const HistoryList& list, std::size_t limit);

} // namespace quillet
