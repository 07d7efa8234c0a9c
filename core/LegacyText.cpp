/*
 * Decides whether bytes are UTF-8 and converts those that are not through the given code page.
 * Whole texts are checked once and split into lines only when that check fails, so one old line
 * does not change how its neighbours are read. The length-limited form converts first and then
 * cuts by UTF-16 units, relying on the text being valid UTF-8 by then.
 */
#include "core/LegacyText.h"

namespace quillet {

bool IsValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t c = 0;
        // Smallest code point that needs this many bytes. E0 80 80 decodes to 0, below 0x800, and
        // is refused as overlong.
        char32_t min = 0;
        if (lead >= 0xC2 && lead < 0xE0) {
            length = 2, c = lead & 0x1F, min = 0x80;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            length = 3, c = lead & 0x0F, min = 0x800;
        } else if (lead >= 0xF0 && lead < 0xF5) {
            length = 4, c = lead & 0x07, min = 0x10000;
        } else {
            return false;
        }
        // Must come before the continuation bytes are read, as a sequence cut off by the end of
        // the text would be read past it.
        if (i + length > bytes.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto b = static_cast<unsigned char>(bytes[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            c = (c << 6) | (b & 0x3F);
        }
        // The lead byte alone cannot rule these out: ED A0 80 gives the surrogate 0xD800, and F4
        // 90 80 80 gives 0x110000.
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return false;
        i += length;
    }
    return true;
}

std::string LineToUtf8(std::string_view line, const CodePage& legacy) {
    return IsValidUtf8(line) ? std::string(line) : legacy.ToUtf8(line);
}

std::string_view CutToUtf16Units(std::string_view utf8, std::size_t maxUnits) {
    std::size_t i = 0;
    std::size_t units = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // A four-byte character is a surrogate pair in UTF-16. With maxUnits 2, "a" followed by
        // one such character would need 3 units, so only "a" is kept.
        const std::size_t width = length == 4 ? 2 : 1;
        if (units + width > maxUnits || i + length > utf8.size()) break;
        units += width;
        i += length;
    }
    return utf8.substr(0, i);
}

// Validity is judged on the full line, since cutting first could split a character and make UTF-8
// look like legacy text. For legacy text with maxUnits 10, a line of 100 bytes is shortened to 44
// before conversion. Comparing with size / 4 also keeps 4 * (maxUnits + 1) from overflowing.
std::string LineToUtf8(std::string_view line, const CodePage& legacy, std::size_t maxUnits) {
    if (IsValidUtf8(line)) return std::string(CutToUtf16Units(line, maxUnits));
    // No code page takes more than four bytes for a character, which is at least one unit: the
    // rest of the line is never reached.
    if (maxUnits < line.size() / 4) line = line.substr(0, 4 * (maxUnits + 1));
    const std::string text = legacy.ToUtf8(line);
    return std::string(CutToUtf16Units(text, maxUnits));
}

std::string TextToUtf8(std::string_view text, const CodePage& legacy) {
    // Most files are all UTF-8 (or ASCII): then nothing is copied line by line.
    if (IsValidUtf8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        out += LineToUtf8(text.substr(start, end - start), legacy);
        // Steps over CR, LF or CR LF as one line end; at the end of the text next equals end and
        // nothing is appended.
        std::size_t next = end;
        if (next < text.size() && text[next] == '\r') ++next;
        if (next < text.size() && text[next] == '\n') ++next;
        out.append(text.substr(end, next - end));
        start = next;
    }
    return out;
}

// The caller must pass a valid code point, as none is refused here. U+20AC takes the three-byte
// branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace quillet
