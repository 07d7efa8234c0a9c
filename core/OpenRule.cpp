#include "core/OpenRule.h"

#include "core/AsciiCase.h"

namespace quillet {

namespace {

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsControl(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

std::string_view TrimBlanksAndControls(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || IsControl(c); };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// A tab becomes "%09". A "%" already present is copied as it is, so existing escapes are not
// encoded twice.
std::string EncodeControls(std::string_view s) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (const char c : s) {
        if (IsControl(c)) {
            const auto u = static_cast<unsigned char>(c);
            out += '%';
            out += Hex[u >> 4];
            out += Hex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::optional<std::string> AddressToOpen(std::string_view target) {
    const std::string_view t = TrimBlanksAndControls(target);
    // Has to precede the front() calls below, which need a non-empty view.
    if (t.empty()) return std::nullopt;
    // Local paths, home-relative paths and shares ("\\host", "//host").
    if (t.front() == '/' || t.front() == '~' || t.front() == '.' || t.front() == '\\') return std::nullopt;

    std::size_t i = 0;
    if (IsAlpha(t[0])) {
        while (i < t.size() && (IsAlpha(t[i]) || IsDigit(t[i]) || t[i] == '+' || t[i] == '-' || t[i] == '.')) ++i;
    }
    if (i > 0 && i < t.size() && t[i] == ':') {
        std::string scheme;
        for (const char c : t.substr(0, i)) scheme += LowerAscii(c);
        if (scheme == "http" || scheme == "https") return EncodeControls(t);
        // "host:8080/path" is a host and a port, not a scheme.
        const std::string_view rest = t.substr(i + 1);
        if (rest.empty() || !IsDigit(rest.front())) return std::nullopt;
    }
    return "http://" + EncodeControls(t);
}

} // namespace quillet
