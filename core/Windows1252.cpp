/*
 * Converts Windows-1252 bytes to UTF-8, one code point per byte, behind the CodePage interface.
 * Callers share a single converter object without state.
 */
#include "core/CodePage.h"

#include "core/LegacyText.h"

namespace quillet {
namespace {

// 0x80-0x9F; the rest of the upper half is U+00A0-U+00FF.
constexpr char16_t HighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

class Windows1252Page final : public CodePage {
public:
    std::string ToUtf8(std::string_view bytes) const override {
        std::string out;
        out.reserve(bytes.size() * 2);
        for (const char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            // Byte 0x80 goes through the table to U+20AC, while 0xE9 is already its own code
            // point, U+00E9.
            const char32_t u = b >= 0x80 && b < 0xA0 ? HighControls[b - 0x80] : b;
            AppendUtf8(out, u);
        }
        return out;
    }
};

} // namespace

const CodePage& Windows1252() {
    // Built on the first call and kept until program exit, so the returned reference stays valid.
    static const Windows1252Page page;
    return page;
}

} // namespace quillet
