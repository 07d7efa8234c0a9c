// Files of the earlier program hold bytes of the ANSI code page of the user's locale.
#include <windows.h>

#include <string>
#include <string_view>

#include "core/CodePage.h"
#include "platform/win/Utf16.h"

namespace quillet {
namespace {

// The locale's ANSI code page. Where the system has been switched to UTF-8 for the "A"
// functions, the earlier program still wrote in the locale's own code page (and a line in UTF-8
// never gets here).
UINT EarlierProgramCodePage() {
    const UINT active = GetACP();
    if (active != CP_UTF8) return active;
    UINT locale = 0;
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                       reinterpret_cast<LPWSTR>(&locale), sizeof locale / sizeof(wchar_t)) > 0 &&
        locale != 0 && locale != CP_UTF8)
        return locale;
    return 1252;
}

class AnsiCodePage final : public CodePage {
public:
    std::string ToUtf8(std::string_view bytes) const override { return Utf8FromUtf16(WidenFrom(codePage_, bytes)); }

private:
    UINT codePage_ = EarlierProgramCodePage();
};

} // namespace

const CodePage& LegacyCodePage() {
    static const AnsiCodePage page;
    return page;
}

} // namespace quillet
