#include "core/FileProbe.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/Utf8Path.h"

namespace quillet {
namespace fs = std::filesystem;

namespace {

bool HasWildcard(std::string_view s) {
    return s.find_first_of("*?") != std::string_view::npos;
}

// "*" matches any run of characters, "?" exactly one; everything else literally, case-sensitive.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
    std::size_t p = 0, n = 0;
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool IsFolder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(fs::status(p, ec));
}

// The entry the system reached. Windows collapses ".." in the text before it looks at the disk;
// a POSIX kernel walks the path in order, links first, so "dir/link/../f" is the "f" beside the
// link's target, not "dir/f": there the folder is resolved through the file system. The entry
// itself is kept as it is: a link found is revealed as the link.
std::string FullPath(const fs::path& p) {
    std::error_code ec;
    fs::path full = fs::absolute(p, ec);
    if (ec) full = p;
    if constexpr (fs::path::preferred_separator == '\\') return Utf8FromPath(full.lexically_normal());
    const fs::path folder = fs::canonical(full.parent_path(), ec);
    if (!ec) return Utf8FromPath(folder / full.filename());
    return Utf8FromPath(full.lexically_normal());
}

std::optional<std::string> Probe(const std::string& text) {
    if (text.empty() || text.find('\0') != std::string::npos) return std::nullopt;

    const fs::path typed = PathFromUtf8(text);
    const fs::path last = typed.filename();
    if (last.empty()) return std::nullopt; // ends with a separator: a folder at best

    std::error_code ec;
    if (!HasWildcard(Utf8FromPath(last))) {
        // The listing holds the entry itself (a dangling link is still an entry).
        const fs::file_status own = fs::symlink_status(typed, ec);
        if (ec || !fs::exists(own) || IsFolder(typed)) return std::nullopt;
        return FullPath(typed);
    }

    const fs::path folder = typed.has_parent_path() ? typed.parent_path() : fs::path(".");
    const std::string pattern = Utf8FromPath(last);

    // A listing starts with the folder's own "." and ".." entries; they are folders, so a
    // pattern that takes them in (such as "*") never names a file.
    if (WildcardMatch(pattern, ".") || WildcardMatch(pattern, "..")) return std::nullopt;

    fs::directory_iterator it(folder, fs::directory_options::none, ec);
    const fs::directory_iterator end;
    while (!ec && it != end) {
        const fs::path& entry = it->path();
        if (WildcardMatch(pattern, Utf8FromPath(entry.filename()))) {
            if (IsFolder(entry)) return std::nullopt;
            return FullPath(entry);
        }
        it.increment(ec);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> DirectorySearchProbe::FindFile(const std::string& text) const {
    // Any text can be typed into the box: whatever the file system makes of it, the answer is
    // "no file" rather than an error.
    try {
        return Probe(text);
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace quillet
