#include "platform/win/LocaleDate.h"

#include <windows.h>

#include <string>

#include "platform/Desktop.h"
#include "platform/win/Utf16.h"

namespace quillet {
namespace {

// Literal text, as UTF-8 like every text of the program.
bool AppendLiteral(std::string& out, std::wstring_view text) {
    if (text.empty()) return true;
    const std::string bytes = Utf8FromUtf16(text);
    if (bytes.empty()) return false;
    for (const char c : bytes) {
        if (c == '%') out += '%';
        out += c;
    }
    return true;
}

} // namespace

ShortDateFormat ShortDateFormatFromPicture(std::wstring_view picture) {
    std::string pattern;
    std::wstring pendingLiteral; // since the last field
    std::wstring heldLiteral;    // before a left-out field: used only if a kept field follows
    bool afterDropped = false;
    bool ok = true;

    auto keepField = [&](const char* field) {
        ok = ok && AppendLiteral(pattern, afterDropped ? heldLiteral : pendingLiteral);
        pendingLiteral.clear();
        heldLiteral.clear();
        afterDropped = false;
        pattern += field;
    };
    // A day name or era leaves with the separator after it ("dddd, d.M."), or, at the end,
    // with the one before it ("d.M.yyyy gg").
    auto dropField = [&] {
        if (!afterDropped) heldLiteral = pattern.empty() ? std::wstring() : pendingLiteral;
        pendingLiteral.clear();
        afterDropped = true;
    };

    for (std::size_t i = 0; i < picture.size();) {
        const wchar_t c = picture[i];
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c) ++run;

        if (c == L'd') {
            if (run <= 2) keepField("%d");
            else dropField();
        } else if (c == L'M') {
            keepField("%m");
        } else if (c == L'y') {
            keepField(run <= 2 ? "%y" : "%Y");
        } else if (c == L'g') {
            dropField();
        } else if (c == L'\'' && run >= 2) {
            // '' stands for one quote, inside quoted text or not.
            pendingLiteral.append(run / 2, L'\'');
            i += run - run % 2;
            continue;
        } else if (c == L'\'') {
            // Quoted text up to the closing quote.
            std::size_t j = i + 1;
            while (j < picture.size()) {
                if (picture[j] == L'\'') {
                    if (j + 1 < picture.size() && picture[j + 1] == L'\'') {
                        pendingLiteral += L'\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                pendingLiteral += picture[j++];
            }
            i = j + 1;
            continue;
        } else {
            pendingLiteral.append(run, c);
        }
        i += run;
    }
    if (!afterDropped) ok = ok && AppendLiteral(pattern, pendingLiteral);

    ShortDateFormat format;
    if (ok) {
        ShortDateFormat candidate{pattern};
        if (candidate.usable()) format = candidate;
    }
    return format;
}

ShortDateFormat ShortDateFormatForLocale(const wchar_t* localeName) {
    const wchar_t* name = localeName ? localeName : LOCALE_NAME_USER_DEFAULT;
    const int size = GetLocaleInfoEx(name, LOCALE_SSHORTDATE, nullptr, 0);
    if (size <= 0) return {};
    std::wstring picture(static_cast<std::size_t>(size), L'\0');
    if (GetLocaleInfoEx(name, LOCALE_SSHORTDATE, picture.data(), size) <= 0) return {};
    picture.resize(picture.find(L'\0'));
    return ShortDateFormatFromPicture(picture);
}

ShortDateFormat LocaleShortDateFormat() {
    return ShortDateFormatForLocale(nullptr);
}

} // namespace quillet
