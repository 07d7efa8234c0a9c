// The program's texts on Windows are in the ANSI code page, as the "A" functions take them.
#include <windows.h>

#include <string>
#include <string_view>

#include "platform/win/Utf16.h"
#include "settings/CodePage.h"

namespace quillet {
namespace {

class AnsiCodePage final : public CodePage {
public:
    std::string ToUtf8(std::string_view text) const override { return Utf8FromUtf16(WidenFrom(CP_ACP, text)); }
    // Invalid UTF-8 becomes U+FFFD, and what the ANSI code page lacks its default character "?".
    std::string FromUtf8(std::string_view utf8) const override { return NarrowTo(CP_ACP, Utf16FromUtf8(utf8)); }
};

} // namespace

const CodePage& ProgramCodePage() {
    static const AnsiCodePage page;
    return page;
}

} // namespace quillet
