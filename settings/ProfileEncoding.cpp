/*
 * Detects a file's encoding from its first bytes, turns the content into UTF-8 for the parser, and
 * turns edited text back into bytes. DecodeProfileText removes the mark and reports the encoding;
 * the caller keeps that value and passes it to EncodeProfileText, which puts the mark back. UTF-16
 * goes through the two converters here, one code point at a time, with U+FFFD standing in for what
 * cannot be decoded.
 */
#include "settings/ProfileEncoding.h"

#include <cstdint>
#include <utility>

#include "core/LegacyText.h"

namespace quillet {
namespace {

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LeMark = "\xFF\xFE";
constexpr std::string_view Utf16BeMark = "\xFE\xFF";
constexpr char32_t Replacement = 0xFFFD;

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string padded;
    // A zero byte completes the odd last unit, so a stray 41 reads as U+0041 in little endian but
    // as U+4100 in big endian.
    if (bytes.size() % 2 != 0) {
        padded = std::string(bytes) + '\0';
        bytes = padded;
    }
    auto unit = [&](std::size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[2 * i]);
        const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
        return bigEndian ? (char32_t(a) << 8 | b) : (char32_t(b) << 8 | a);
    };
    const std::size_t units = bytes.size() / 2;
    std::string out;
    out.reserve(units);
    for (std::size_t i = 0; i < units; ++i) {
        const char32_t u = unit(i);
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. A high surrogate without its
        // low half consumes one unit only, so the unit after it is still read.
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
            const char32_t low = unit(i + 1);
            if (low >= 0xDC00 && low < 0xE000) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        AppendUtf8(out, u >= 0xD800 && u < 0xE000 ? Replacement : u);
    }
    return out;
}

// The next code point of UTF-8 text at `i`, advancing `i`; a byte that starts no valid sequence
// gives U+FFFD and is skipped alone.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t length = 0;
    char32_t c = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if (lead >= 0xC2 && lead < 0xE0) {
        length = 2, c = lead & 0x1F, min = 0x80;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        length = 3, c = lead & 0x0F, min = 0x800;
    } else if (lead >= 0xF0 && lead < 0xF5) {
        length = 4, c = lead & 0x07, min = 0x10000;
    }
    // Length stays 0 for leads 80 to C1 and F5 to FF, which start no sequence; the size test keeps
    // the loop below from reading past the end.
    if (length == 0 || i + length > s.size()) {
        ++i;
        return Replacement;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return Replacement;
        }
        c = (c << 6) | (b & 0x3F);
    }
    // Refuses overlong forms, surrogates and values past Unicode: E0 80 80 decodes to 0, below its
    // min of 0x800, and ends up as three U+FFFD, one for each byte.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
        ++i;
        return Replacement;
    }
    i += length;
    return c;
}

std::string Utf8ToUtf16(std::string_view text, bool bigEndian) {
    std::string out;
    out.reserve(text.size() * 2);
    auto put = [&](char32_t u) {
        const auto hi = static_cast<char>(u >> 8);
        const auto lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    };
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = NextCodePoint(text, i);
        // U+1F600 less 0x10000 is F600: its upper bits, 3D, give D83D and its low ten bits, 200,
        // give DE00.
        if (c >= 0x10000) {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
    }
    return out;
}

} // namespace

ProfileText DecodeProfileText(std::string bytes, const CodePage& legacy) {
    const std::string_view b = bytes;
    if (b.starts_with(Utf8Mark)) return {ProfileEncoding::Utf8, bytes.substr(Utf8Mark.size())};
    if (b.starts_with(Utf16LeMark)) return {ProfileEncoding::Utf16Le, Utf16ToUtf8(b.substr(2), false)};
    if (b.starts_with(Utf16BeMark)) return {ProfileEncoding::Utf16Be, Utf16ToUtf8(b.substr(2), true)};
    if (IsValidUtf8(b)) return {ProfileEncoding::Plain, std::move(bytes)};
    return {ProfileEncoding::Plain, TextToUtf8(b, legacy)};
}

std::string EncodeProfileText(std::string_view text, ProfileEncoding encoding) {
    switch (encoding) {
    case ProfileEncoding::Utf8: return std::string(Utf8Mark) + std::string(text);
    case ProfileEncoding::Utf16Le: return std::string(Utf16LeMark) + Utf8ToUtf16(text, false);
    case ProfileEncoding::Utf16Be: return std::string(Utf16BeMark) + Utf8ToUtf16(text, true);
    case ProfileEncoding::Plain: break;
    }
    return std::string(text);
}

} // namespace quillet
