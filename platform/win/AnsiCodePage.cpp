// The program's texts on Windows are in the ANSI code page, as the "A" functions take them.
#include <windows.h>

#include <string>
#include <string_view>

#include "settings/CodePage.h"

namespace quillet {
namespace {

std::wstring Widen(UINT codePage, std::string_view text) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

std::string Narrow(UINT codePage, std::wstring_view wide) {
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string text(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n, nullptr, nullptr);
    return text;
}

class AnsiCodePage final : public CodePage {
public:
    std::string ToUtf8(std::string_view text) const override { return Narrow(CP_UTF8, Widen(CP_ACP, text)); }
    // Invalid UTF-8 becomes U+FFFD, and what the ANSI code page lacks its default character "?".
    std::string FromUtf8(std::string_view utf8) const override { return Narrow(CP_ACP, Widen(CP_UTF8, utf8)); }
};

} // namespace

const CodePage& ProgramCodePage() {
    static const AnsiCodePage page;
    return page;
}

} // namespace quillet
