/*
 * Percent-encodes a text byte by byte, so a multi-byte UTF-8 character becomes several %XX groups.
 * KeptAsIs decides which bytes pass unchanged.
 */
#include "core/UrlEncoding.h"

namespace quillet {

namespace {

bool KeptAsIs(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
    case '-': case '.': case '_': case '~': case '/': case ':': case '@': case '!':
    case '$': case '\'': case '(': case ')': case '*': case ',': case ';':
        return true;
    default:
        return false;
    }
}

} // namespace

std::string PercentEncodeQuery(std::string_view text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Unsigned, so that bytes from 0x80 up shift to a table index of 0 to 15: 0xE9 becomes
        // "%E9".
        const auto c = static_cast<unsigned char>(ch);
        if (KeptAsIs(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(Hex[c >> 4]);
            out.push_back(Hex[c & 0x0F]);
        }
    }
    return out;
}

} // namespace quillet
