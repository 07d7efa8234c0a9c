#include "core/History.h"

#include <system_error>

#include "core/AppError.h"
#include "core/AtomicFile.h"
#include "core/LegacyText.h"
#include "core/Utf8Path.h"

namespace quillet {
namespace fs = std::filesystem;

namespace {

std::string FullPath(const fs::path& file) {
    std::error_code ec;
    const fs::path full = fs::absolute(file, ec);
    return Utf8FromPath(ec ? file : full);
}

} // namespace

HistoryList ParseHistory(std::string_view bytes, std::size_t limit, const CodePage& legacy) {
    // Text after a NUL is never read.
    if (const std::size_t nul = bytes.find('\0'); nul != std::string_view::npos) bytes = bytes.substr(0, nul);

    HistoryList list;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < bytes.size() && list.size() < limit) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        list.push_back(LineToUtf8(bytes.substr(start, i - start), legacy, HistoryEntryLimit));
        ++i;
        if (c == '\r' && i < bytes.size() && bytes[i] == '\n') ++i; // CR LF is one line end
        start = i;
    }
    if (start < bytes.size() && list.size() < limit) list.push_back(LineToUtf8(bytes.substr(start), legacy, HistoryEntryLimit));
    return list;
}

std::string SerializeHistory(const HistoryList& list, std::size_t limit) {
    const std::size_t count = list.size() < limit ? list.size() : limit;
    std::size_t size = 0;
    for (std::size_t i = 0; i < count; ++i) size += list[i].size() + 2;
    std::string bytes;
    bytes.reserve(size);
    for (std::size_t i = 0; i < count; ++i) {
        // One entry per line, and reading stops at a NUL: a line break or a NUL inside a query
        // is stored as a space, so the entry reads back as one and the ones after it survive.
        const std::size_t from = bytes.size();
        bytes.append(list[i]);
        for (std::size_t j = from; j < bytes.size(); ++j) {
            if (bytes[j] == '\r' || bytes[j] == '\n' || bytes[j] == '\0') bytes[j] = ' ';
        }
        bytes.append("\r\n");
    }
    return bytes;
}

History::History(fs::path file) : file_(std::move(file)) {}

void History::LoadHistory() {
    list_.clear();
    cursor_ = 0;
    std::error_code ec;
    const fs::file_status status = fs::status(file_, ec);
    if (status.type() == fs::file_type::not_found) return;
    std::string bytes;
    try {
        bytes = ReadWholeFile(file_);
    } catch (const fs::filesystem_error&) {
        throw AppError("Cannot open file " + FullPath(file_));
    }
    // Only the newest entries are ever written back, so a file of millions of lines costs no
    // more than the few the bar keeps.
    list_ = ParseHistory(bytes, SavedHistoryLimit);
}

void History::RecordSearch(std::string text) {
    list_.insert(list_.begin(), std::move(text));
    cursor_ = -1;
}

std::optional<std::string> History::RecallHistory(int key, bool keepHistory) {
    if (!keepHistory || list_.empty()) return std::nullopt;
    const auto count = static_cast<long long>(list_.size());
    if (key == KeyDown) {
        long long next = static_cast<long long>(cursor_) + 1;
        if (next >= count || next < 0) next = 0; // wraps to the newest
        cursor_ = static_cast<int>(next);
    } else if (key == KeyUp) {
        long long next = static_cast<long long>(cursor_) - 1;
        if (next < 0) next = 0; // stops at the newest
        if (next >= count) next = count - 1;
        cursor_ = static_cast<int>(next);
    } else {
        return std::nullopt;
    }
    return list_[static_cast<std::size_t>(cursor_)];
}

void History::SaveHistory() noexcept {
    try {
        if (list_.size() > SavedHistoryLimit) list_.resize(SavedHistoryLimit);
        WriteFileAtomically(file_, SerializeHistory(list_, SavedHistoryLimit));
    } catch (...) {
        // Closing goes on whatever happened; the previous file stays whole.
    }
}

bool History::SaveRecentHistory() const noexcept {
    try {
        WriteFileAtomically(file_, SerializeHistory(list_, SavedHistoryLimit));
        return true;
    } catch (...) {
        return false;
    }
}

void History::ClearHistory() {
    list_.clear();
    try {
        WriteFileAtomically(file_, {});
    } catch (const fs::filesystem_error&) {
        throw AppError("Cannot create file " + FullPath(file_));
    }
}

} // namespace quillet
