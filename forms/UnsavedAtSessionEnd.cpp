/*
 * Keeps the list of things that could not be saved, and mirrors it in a marker file that outlives
 * the process. Failed and Saved change the list and rewrite the marker through Store; TakeNotice,
 * in a later run, reads the markers back, removes them and makes one sentence of their lines.
 */
#include "forms/UnsavedAtSessionEnd.h"

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <utility>

#include "core/AtomicFile.h"

namespace quillet {
namespace fs = std::filesystem;

namespace {
// A few names: anything bigger is not a marker of ours.
constexpr std::uintmax_t MaxMarkerSize = 16 << 10;

// Accepts both line endings and skips empty lines: "a\r\n\nb" gives "a" and "b", the last one
// without needing a line end.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}
} // namespace

UnsavedAtSessionEnd::UnsavedAtSessionEnd(std::vector<fs::path> folders)
{
    for (fs::path& folder : folders) {
        fs::path marker = std::move(folder) / UnsavedMarkerName;
        // Settings and history often share a folder, which must then count as one marker.
        if (std::find(markers_.begin(), markers_.end(), marker) == markers_.end())
            markers_.push_back(std::move(marker));
    }
}

void UnsavedAtSessionEnd::Failed(const std::string& what)
{
    // A name already listed is in the marker too, so nothing is written again.
    if (std::find(failed_.begin(), failed_.end(), what) != failed_.end())
        return;
    failed_.push_back(what);
    Store();
}

void UnsavedAtSessionEnd::Saved(const std::string& what)
{
    const auto it = std::find(failed_.begin(), failed_.end(), what);
    if (it == failed_.end())
        return;
    failed_.erase(it);
    Store();
}

// Rewrites the whole marker from failed_. File errors stay inside, so callers need not handle
// them.
void UnsavedAtSessionEnd::Store()
{
    std::string text;
    for (const std::string& what : failed_)
        text += what + "\n";
    bool stored = false;
    for (const fs::path& marker : markers_) {
        std::error_code ignored;
        if (stored || text.empty()) {
            // One marker only, and none once everything was saved.
            fs::remove(marker, ignored);
            continue;
        }
        try {
            WriteFileAtomically(marker, text);
            stored = true;
        } catch (const std::exception&) {
            // The user's folder cannot be written: the next folder, if any.
        }
    }
}

std::string UnsavedAtSessionEnd::TakeNotice()
{
    std::vector<std::string> told;
    for (const fs::path& marker : markers_) {
        std::error_code ec;
        // Looks at the entry itself, so a link that points nowhere is still found.
        if (!fs::exists(fs::symlink_status(marker, ec)))
            continue;
        try {
            for (std::string& what : Lines(ReadWholeFile(marker, MaxMarkerSize))) {
                if (std::find(told.begin(), told.end(), what) == told.end())
                    told.push_back(std::move(what));
            }
        } catch (const std::exception&) {
            // Not one of ours (a folder, a huge file): left alone.
            continue;
        }
        // Reached only after a successful read.
        fs::remove(marker, ec);
    }
    if (told.empty())
        return {};
    std::string names;
    for (std::size_t n = 0; n < told.size(); ++n) {
        // Three names read "a, b and c", two read "a and b".
        if (n > 0)
            names += n + 1 == told.size() ? " and " : ", ";
        names += told[n];
    }
    return "Quillet could not save " + names + " when the last session ended.";
}

} // namespace quillet
