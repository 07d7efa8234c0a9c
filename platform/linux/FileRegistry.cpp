/*
 * Answers key and value lookups from a text file laid out in [key] sections with typed values.
 * Each lookup loads and parses the file into a map that lives only for that call, so calls share
 * nothing but the path. Load() checks the opened descriptor, reads it whole and hands the text to
 * ParseRegistryText(), which has ParseValue() turn each entry's data into a typed value. Keys pass
 * through NormalizeRegistryKey() and names through LowerAscii() both when stored and when looked
 * up; a change to the folding must reach both sides or lookups miss.
 */
#include "platform/linux/FileRegistry.h"

#include "core/AsciiCase.h"
#include "platform/linux/ConfigHome.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace quillet {

namespace {

std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (LowerAscii(s[i]) != LowerAscii(prefix[i])) return false;
    }
    return true;
}

// Decimal, or hexadecimal after 0x: "0x1F" gives 31. A sign, trailing characters, a bare "0x" or a
// value above 4294967295 gives nullopt.
std::optional<std::uint32_t> ParseNumber(std::string_view text) {
    text = Trim(text);
    int base = 10;
    if (StartsWithNoCase(text, "0x")) {
        text.remove_prefix(2);
        base = 16;
    }
    if (text.empty()) return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::vector<std::uint8_t>> ParseBytes(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ',' || c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        std::uint8_t byte = 0;
        const auto [end, error] = std::from_chars(text.data() + i, text.data() + std::min(i + 2, text.size()), byte, 16);
        // Exactly two hex digits must be used up, so "0a,ff" gives 10 and 255, while "0a,f" fails
        // the whole value instead of yielding a short byte.
        if (error != std::errc() || end != text.data() + i + 2) return std::nullopt;
        bytes.push_back(byte);
        i += 2;
    }
    return bytes;
}

// "type:data" -> the value; nullopt for an unknown type or data that does not fit it.
std::optional<RegValue> ParseValue(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string type = LowerAscii(Trim(text.substr(0, colon)));
    std::string_view data = text.substr(colon + 1);
    // Only the carriage return of a CRLF line end goes; blanks before it belong to a string value.
    if (!data.empty() && data.back() == '\r') data.remove_suffix(1);
    RegValue value;
    if (type == "sz" || type == "expand_sz") {
        value.type = type == "sz" ? RegValueType::String : RegValueType::ExpandString;
        value.text = std::string(data); // verbatim: no trimming, no expansion
        return value;
    }
    if (type == "dword") {
        const auto number = ParseNumber(data);
        if (!number) return std::nullopt;
        value.type = RegValueType::Integer;
        value.number = *number;
        return value;
    }
    if (type == "hex") {
        auto bytes = ParseBytes(data);
        if (!bytes) return std::nullopt;
        value.type = RegValueType::Binary;
        value.bytes = std::move(*bytes);
        return value;
    }
    return std::nullopt;
}

bool TrustedOwnerAndMode(const struct stat& st) {
    if (st.st_uid != geteuid() && st.st_uid != 0) return false;
    // Another account that can write the file could point the desktop search at its own server.
    if (st.st_mode & S_IWOTH) return false;
    // Group write passes only for the process's own effective group: mode 0664 is accepted with
    // that group and refused with another.
    if ((st.st_mode & S_IWGRP) && st.st_gid != getegid()) return false;
    return true;
}

} // namespace

std::string NormalizeRegistryKey(std::string_view key) {
    key = Trim(key);
    for (std::string_view root : {"HKEY_CURRENT_USER\\", "HKCU\\"}) {
        if (StartsWithNoCase(key, root)) {
            key.remove_prefix(root.size());
            break;
        }
    }
    std::string out;
    std::size_t start = 0;
    // Empty parts are dropped, which removes leading, trailing and doubled backslashes:
    // "HKCU\Software\\Google\" becomes "software\google". The root alone becomes an empty string.
    while (start <= key.size()) {
        std::size_t end = key.find('\\', start);
        if (end == std::string_view::npos) end = key.size();
        const std::string_view part = key.substr(start, end - start);
        if (!part.empty()) {
            if (!out.empty()) out += '\\';
            out += LowerAscii(part);
        }
        start = end + 1;
    }
    return out;
}

RegistryContent ParseRegistryText(std::string_view text) {
    RegistryContent content;
    // A UTF-8 byte order mark would otherwise hide the "[" of a header on the first line.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::map<std::string, RegValue>* current = nullptr;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        if (end == std::string_view::npos) end = text.size();
        const std::string_view raw = text.substr(0, end);
        // The last line may lack a newline; then end + 1 lies past the text and must be capped.
        text.remove_prefix(std::min(end + 1, text.size()));

        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        if (line.front() == '[') {
            // A header without its closing bracket leaves no current key, so the entries below it
            // are skipped instead of landing in the previous key.
            current = nullptr;
            if (line.back() != ']') continue;
            current = &content.keys[NormalizeRegistryKey(line.substr(1, line.size() - 2))];
            continue;
        }
        // Split on the raw line, at the first "=", so data keeps its trailing blanks and any
        // further "=": "A = sz:x=1 " stores "x=1 " under "a".
        const std::size_t eq = raw.find('=');
        if (!current || eq == std::string_view::npos) continue;
        std::string name = std::string(Trim(raw.substr(0, eq)));
        if (name == "@") name.clear(); // the key's default value
        std::string_view rest = raw.substr(eq + 1);
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
        // A repeated name takes the later value, but data that does not parse leaves the earlier
        // one in place.
        if (auto value = ParseValue(rest)) (*current)[LowerAscii(name)] = std::move(*value);
    }
    return content;
}

std::filesystem::path DefaultRegistryFile() { return ConfigHome() / "quillet" / "registry.ini"; }

RegistryContent FileRegistryReader::Load() const {
    // Non-blocking open: a FIFO in the file's place must not hang the bar.
    const int fd = ::open(file_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {};
    struct stat st {};
    std::string bytes;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) <= MaxFileSize
        && TrustedOwnerAndMode(st);
    if (ok) {
        // One byte more than the limit, so a file that grew after fstat shows up as got >
        // MaxFileSize instead of being cut off unnoticed.
        bytes.resize(MaxFileSize + 1);
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            // A read error discards what was already read; half a file is never parsed.
            if (n < 0) ok = false;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
        // Grown past the limit since fstat, or not text at all.
        if (got > MaxFileSize || bytes.find('\0') != std::string::npos) ok = false;
    }
    ::close(fd);
    return ok ? ParseRegistryText(bytes) : RegistryContent{};
}

bool FileRegistryReader::KeyExists(const std::string& key) const {
    const std::string wanted = NormalizeRegistryKey(key);
    const RegistryContent content = Load();
    if (wanted.empty()) return true; // the root itself
    // A key exists when it is listed or when one of its subkeys is.
    for (const auto& [path, values] : content.keys) {
        // The backslash check keeps siblings apart: "software" is found through "software\google"
        // but not through "software2".
        if (path == wanted || (path.size() > wanted.size() && path.compare(0, wanted.size(), wanted) == 0
                               && path[wanted.size()] == '\\')) {
            return true;
        }
    }
    return false;
}

std::optional<RegValue> FileRegistryReader::ReadValue(const std::string& key, const std::string& name) const {
    const RegistryContent content = Load();
    const auto k = content.keys.find(NormalizeRegistryKey(key));
    if (k == content.keys.end()) return std::nullopt;
    // An empty name finds the key's default value, since "@" is stored under the empty name.
    const auto v = k->second.find(LowerAscii(name));
    if (v == k->second.end()) return std::nullopt;
    return v->second;
}

} // namespace quillet
