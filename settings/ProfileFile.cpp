#include "settings/ProfileFile.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "core/AppError.h"
#include "core/AsciiCase.h"
#include "core/AtomicFile.h"
#include "core/Utf8Path.h"
#include "settings/ProfileEncoding.h"

namespace quillet {
namespace fs = std::filesystem;

namespace {

// Blanks around names and values: space, tab, VT, FF, CR and Ctrl-Z (a DOS end-of-file mark
// left at the end of old files).
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\x1A'; }

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

// FNV-1a over the lower-case bytes: equal for names that match.
std::uint64_t NameHash(std::string_view name) {
    std::uint64_t h = 14695981039346656037ull;
    for (char c : name) {
        h ^= static_cast<unsigned char>(LowerAscii(c));
        h *= 1099511628211ull;
    }
    return h;
}

std::string_view Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// A NUL ends a name or a value (the tail a crash often leaves is a run of NULs).
std::string_view UpToNul(std::string_view s) { return s.substr(0, s.find('\0')); }

// One line of the text: [begin, end) without its line end; `next` is where the following line
// starts (equal to `end` only for a last line without a line end).
struct Line {
    std::size_t begin;
    std::size_t end;
    std::size_t next;
};

Line LineAt(std::string_view text, std::size_t pos) {
    const std::size_t e = text.find_first_of("\r\n", pos);
    if (e == std::string_view::npos) return {pos, text.size(), text.size()};
    std::size_t next = e + 1;
    if (text[e] == '\r' && next < text.size() && text[next] == '\n') ++next;
    return {pos, e, next};
}

enum class LineKind { Other, Section, Key };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;
    bool hasValue = false;      // a key line without "=" names the key but gives it no value
    std::string_view value;     // trimmed, up to a NUL, still quoted
    std::size_t valueBegin = 0; // where the value sits in the line (with anything after a NUL), for replacing it
    std::size_t valueEnd = 0;
};

ParsedLine ParseLine(std::string_view line) {
    ParsedLine p;
    std::size_t first = 0;
    while (first < line.size() && IsBlank(line[first])) ++first;
    if (first == line.size() || line[first] == ';') return p;
    if (line[first] == '[') {
        // The name runs to the last "]" of the line: "[a]b]" is the section "a]b". Without a
        // closing bracket the line is read like any other, so "[a=1" is a key.
        const std::string_view content = Trim(line.substr(first));
        const std::size_t close = content.rfind(']');
        if (close != std::string_view::npos) {
            p.kind = LineKind::Section;
            p.name = UpToNul(Trim(content.substr(1, close - 1)));
            return p;
        }
    }
    const std::size_t eq = line.find('=', first);
    if (eq == std::string_view::npos) {
        // A bare name: the key is there without a value, and a write puts "=value" after it.
        const std::string_view content = Trim(line.substr(first));
        p.name = UpToNul(content);
        if (!p.name.empty()) {
            p.kind = LineKind::Key;
            p.valueBegin = p.valueEnd = first + content.size();
        }
        return p;
    }
    p.name = UpToNul(Trim(line.substr(first, eq - first)));
    if (p.name.empty()) return p;
    p.kind = LineKind::Key;
    p.hasValue = true;
    std::size_t vb = eq + 1;
    while (vb < line.size() && IsBlank(line[vb])) ++vb;
    std::size_t ve = line.size();
    while (ve > vb && IsBlank(line[ve - 1])) --ve;
    if (vb == ve) vb = ve = eq + 1; // nothing but blanks: a new value goes right after "="
    p.valueBegin = vb;
    p.valueEnd = ve;
    p.value = UpToNul(line.substr(vb, ve - vb));
    return p;
}

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

// The line end the file already uses, so that added lines match it.
std::string_view LineEndOf(std::string_view text) {
    const std::size_t e = text.find_first_of("\r\n");
    if (e == std::string_view::npos) return "\n";
    if (text[e] == '\n') return "\n";
    return e + 1 < text.size() && text[e + 1] == '\n' ? "\r\n" : "\r";
}

// The first section of that name: [bodyBegin, bodyEnd) runs from the line after its header to
// the next header or the end of the text.
struct SectionSpan {
    bool found = false;
    Line header{};
    std::size_t bodyBegin = 0;
    std::size_t bodyEnd = 0;
};

SectionSpan FindSectionSpan(std::string_view text, std::string_view section) {
    SectionSpan span;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const Line line = LineAt(text, pos);
        pos = line.next;
        if (!span.found) {
            const ParsedLine p = ParseLine(text.substr(line.begin, line.end - line.begin));
            if (p.kind == LineKind::Section && SameName(p.name, section)) {
                span.found = true;
                span.header = line;
                span.bodyBegin = line.next;
            }
            continue;
        }
        // Only headers matter here; a cheap look at the first non-blank avoids parsing the rest.
        std::size_t first = line.begin;
        while (first < line.end && IsBlank(text[first])) ++first;
        if (first < line.end && text[first] == '[' &&
            ParseLine(text.substr(line.begin, line.end - line.begin)).kind == LineKind::Section) {
            span.bodyEnd = line.begin;
            return span;
        }
    }
    span.bodyEnd = text.size();
    return span;
}

void CheckWritableNames(std::string_view section, std::string_view key) {
    auto bad = [](std::string_view s, std::string_view forbidden) {
        return s.empty() || s != Trim(s) || s.find_first_of(forbidden) != std::string_view::npos;
    };
    if (bad(section, std::string_view("\r\n\0", 3)) || bad(key, std::string_view("=\r\n\0", 4)) ||
        key.front() == ';' || key.front() == '[') {
        throw std::invalid_argument("profile section or key name cannot be written: [" + std::string(section) +
                                    "] " + std::string(key));
    }
}

// The text to put after "=" so that reading gives `value` back.
// A NUL would end the value on reading: what follows it is not written.
std::string EncodeValue(std::string_view value) {
    std::string v(UpToNul(value));
    std::replace(v.begin(), v.end(), '\r', ' ');
    std::replace(v.begin(), v.end(), '\n', ' ');
    if (Trim(v) != std::string_view(v) || Unquote(v).size() != v.size()) return '"' + v + '"';
    return v;
}

// `text` with key=value set in the first section of that name.
std::string WithValue(std::string_view text, std::string_view section, std::string_view key, std::string_view value) {
    const std::string_view eol = LineEndOf(text);
    const std::string keyLine = std::string(key) + "=" + std::string(value);
    const SectionSpan span = FindSectionSpan(text, section);
    std::string out;
    if (!span.found) {
        out.reserve(text.size() + section.size() + keyLine.size() + 8);
        out = text;
        if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += eol;
        out += '[';
        out += section;
        out += ']';
        out += eol;
        out += keyLine;
        out += eol;
        return out;
    }
    Line last = span.header; // the section's last line with content: the new key goes after it
    for (std::size_t pos = span.bodyBegin; pos < span.bodyEnd;) {
        const Line line = LineAt(text, pos);
        pos = line.next;
        const ParsedLine p = ParseLine(text.substr(line.begin, line.end - line.begin));
        if (p.kind == LineKind::Key && SameName(p.name, key)) {
            out.reserve(text.size() + value.size());
            out.append(text.substr(0, line.begin + p.valueBegin));
            if (!p.hasValue) out += '=';
            out.append(value);
            out.append(text.substr(line.begin + p.valueEnd));
            return out;
        }
        if (!Trim(text.substr(line.begin, line.end - line.begin)).empty()) last = line;
    }
    out.reserve(text.size() + keyLine.size() + 4);
    if (last.next > last.end) {
        out.append(text.substr(0, last.next));
        out += keyLine;
        out += eol;
        out.append(text.substr(last.next));
    } else { // the last line of the file, without a line end
        out = text;
        out += eol;
        out += keyLine;
        out += eol;
    }
    return out;
}

} // namespace

// Hexadecimal values take the 32 bits as written, so 0x80000000..0xFFFFFFFF come back negative,
// as the classic reader gives them; more than 32 bits are refused.
std::optional<std::int32_t> ParseProfileInteger(std::string_view text) {
    auto hex = [](std::string_view digits) -> std::optional<std::int32_t> {
        if (digits.empty()) return std::nullopt;
        std::uint64_t v = 0;
        for (char c : digits) {
            unsigned d;
            if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
            else return std::nullopt;
            v = v * 16 + d;
            if (v > 0xFFFFFFFFull) return std::nullopt;
        }
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    };
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return hex(text.substr(2));

    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) return hex(text.substr(i + 1));

    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return std::nullopt;
    const std::int64_t limit = negative ? 2147483648ll : 2147483647ll;
    std::int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        v = v * 10 + (text[i] - '0');
        if (v > limit) return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -v : v);
}

ProfileFile::ProfileFile(fs::path file) : ProfileFile(std::move(file), LegacyCodePage()) {}

ProfileFile::ProfileFile(fs::path file, const CodePage& legacy) : file_(std::move(file)), legacy_(&legacy) {
    std::string text;
    try {
        text = ReadWholeFile(file_);
    } catch (const std::system_error&) {
        // Missing or unreadable: every key reads as its default.
    }
    Adopt(std::move(text));
}

ProfileText ProfileFile::Decode(std::string bytes) const { return DecodeProfileText(std::move(bytes), *legacy_); }

void ProfileFile::Adopt(std::string bytes) { Adopt(Decode(std::move(bytes))); }

void ProfileFile::Adopt(ProfileText text) {
    encoding_ = text.encoding;
    text_ = std::move(text.text);
    sections_.clear();
}

// A name asked for is taken like one in the file: without blanks around it, up to a NUL.
std::string ProfileFile::AskedName(const std::string& name) const {
    return std::string(Trim(UpToNul(name)));
}

const ProfileFile::SectionIndex& ProfileFile::FindSection(const std::string& section) const {
    const std::string lower = LowerAscii(section);
    if (auto it = sections_.find(lower); it != sections_.end()) return it->second;

    SectionIndex index;
    const SectionSpan span = FindSectionSpan(text_, section);
    if (span.found) {
        index.found = true;
        index.bodyBegin = span.bodyBegin;
        index.bodyEnd = span.bodyEnd;
        index.indexedEnd = span.bodyEnd;
        const std::string_view text = text_;
        // Only a name's first line counts, so repeats are not kept: a section of millions of
        // lines costs what its different names do, up to SectionIndexLimit of them. The names
        // seen are kept as views into the text, so a repeat is not parsed a second time.
        std::unordered_multimap<std::uint64_t, std::string_view> seen;
        for (std::size_t pos = span.bodyBegin; pos < span.bodyEnd;) {
            const Line line = LineAt(text, pos);
            pos = line.next;
            const ParsedLine p = ParseLine(text.substr(line.begin, line.end - line.begin));
            if (p.kind != LineKind::Key) continue;
            const std::uint64_t h = NameHash(p.name);
            const auto [first, last] = seen.equal_range(h);
            if (std::any_of(first, last, [&](const auto& e) { return SameName(e.second, p.name); })) continue;
            if (index.firstLines.size() == SectionIndexLimit) {
                index.indexedEnd = line.begin;
                break;
            }
            seen.emplace(h, p.name);
            index.keys.push_back({h, line.begin});
            index.firstLines.push_back(line.begin);
        }
        // Line starts are unique, so this order is total: by hash, then by place in the file.
        std::sort(index.keys.begin(), index.keys.end(), [](const KeyRef& a, const KeyRef& b) {
            return a.hash != b.hash ? a.hash < b.hash : a.line < b.line;
        });
    }
    return sections_.emplace(lower, std::move(index)).first->second;
}

std::optional<std::string_view> ProfileFile::FindValue(const std::string& section, const std::string& key) const {
    const SectionIndex& index = FindSection(section);
    if (!index.found) return std::nullopt;
    const std::uint64_t h = NameHash(key);
    auto it = std::lower_bound(index.keys.begin(), index.keys.end(), h,
                               [](const KeyRef& k, std::uint64_t value) { return k.hash < value; });
    const std::string_view text = text_;
    for (; it != index.keys.end() && it->hash == h; ++it) {
        const Line line = LineAt(text, it->line);
        const ParsedLine p = ParseLine(text.substr(line.begin, line.end - line.begin));
        if (SameName(p.name, key)) return p.hasValue ? std::optional(p.value) : std::nullopt;
    }
    // Not among the indexed names: its first line, if any, lies beyond them.
    for (std::size_t pos = index.indexedEnd; pos < index.bodyEnd;) {
        const Line line = LineAt(text, pos);
        pos = line.next;
        const ParsedLine p = ParseLine(text.substr(line.begin, line.end - line.begin));
        if (p.kind == LineKind::Key && SameName(p.name, key)) return p.hasValue ? std::optional(p.value) : std::nullopt;
    }
    return std::nullopt;
}

std::string ProfileFile::ReadString(const std::string& section, const std::string& key,
                                    const std::string& def) const {
    const std::optional<std::string_view> raw = FindValue(AskedName(section), AskedName(key));
    if (!raw) return def;
    std::string value(Unquote(*raw));
    if (value.size() > ProfileValueLimit) {
        // Never half a letter: the cut goes before a character that does not fit whole.
        std::size_t end = ProfileValueLimit;
        while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) --end;
        value.resize(end);
    }
    return value;
}

std::int32_t ProfileFile::ReadInteger(const std::string& section, const std::string& key, std::int32_t def) const {
    return ParseProfileInteger(ReadString(section, key, {})).value_or(def);
}

bool ProfileFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

std::chrono::year_month_day ProfileFile::ReadDate(const std::string& section, const std::string& key,
                                                  std::chrono::year_month_day def,
                                                  const ShortDateFormat& format) const {
    const std::string text = ReadString(section, key, {});
    if (text.empty()) return def;
    return ParseShortDate(text, format).value_or(def);
}

std::vector<std::string> ProfileFile::ReadSectionKeys(const std::string& section) const {
    std::vector<std::string> names;
    const SectionIndex& index = FindSection(AskedName(section));
    if (!index.found) return names;
    std::size_t used = 0;
    const std::string_view text = text_;
    for (const std::size_t lineBegin : index.firstLines) {
        const Line line = LineAt(text, lineBegin);
        const ParsedLine p = ParseLine(text.substr(line.begin, line.end - line.begin));
        // The first line of a name decides, as for reading: a bare name hides a later value.
        if (!p.hasValue) continue;
        std::string name(p.name);
        if (used + name.size() + 1 > SectionKeysLimit) break;
        used += name.size() + 1;
        names.push_back(std::move(name));
    }
    return names;
}

std::string ProfileFile::FullPath() const {
    std::error_code ec;
    const fs::path absolute = fs::absolute(file_, ec);
    return Utf8FromPath(ec ? file_ : absolute);
}

// The file as it is now; one that exists but cannot be read is not to be overwritten.
std::string ProfileFile::ReadCurrent() const {
    std::error_code ec;
    const bool exists = fs::exists(file_, ec);
    if (ec) throw AppError("Unable to write to " + FullPath());
    if (!exists) return {};
    try {
        return ReadWholeFile(file_);
    } catch (const std::system_error&) {
        throw AppError("Unable to write to " + FullPath());
    }
}

void ProfileFile::Store(ProfileText updated) {
    std::string bytes = EncodeProfileText(updated.text, updated.encoding);
    try {
        WriteFileAtomically(file_, bytes);
    } catch (const std::system_error&) {
        throw AppError("Unable to write to " + FullPath());
    }
    // Read back from the bytes written: what UTF-16 cannot hold reads as it will from the file.
    Adopt(std::move(bytes));
}

void ProfileFile::SetValue(ProfileText& text, const std::string& section, const std::string& key,
                           const std::string& value) const {
    text.text = WithValue(text.text, section, key, EncodeValue(UpToNul(value)));
}

void ProfileFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    CheckWritableNames(section, key);
    if (batching_) {
        if (!pending_) pending_ = Decode(ReadCurrent());
        SetValue(*pending_, section, key, value);
        return;
    }
    ProfileText text = Decode(ReadCurrent());
    SetValue(text, section, key, value);
    Store(std::move(text));
}

void ProfileFile::BeginBatch() {
    batching_ = true;
    pending_.reset();
}

void ProfileFile::CommitBatch() {
    std::optional<ProfileText> pending = std::move(pending_);
    DiscardBatch();
    if (pending) Store(std::move(*pending));
}

void ProfileFile::DiscardBatch() {
    batching_ = false;
    pending_.reset();
}

void ProfileFile::WriteInteger(const std::string& section, const std::string& key, std::int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void ProfileFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void ProfileFile::WriteDate(const std::string& section, const std::string& key, std::chrono::year_month_day value,
                            const ShortDateFormat& format) {
    WriteString(section, key, FormatShortDate(value, format));
}

} // namespace quillet
