#pragma once
// The one crossing between the program's UTF-8 texts and the UTF-16 of the "W" functions.
#include <windows.h>

#include <string>
#include <string_view>

namespace quillet {

// Bytes in `codePage` as UTF-16; what is not valid there becomes U+FFFD.
std::wstring WidenFrom(UINT codePage, std::string_view text);
// UTF-16 in `codePage`; a lone surrogate becomes U+FFFD (or the code page's default character).
std::string NarrowTo(UINT codePage, std::wstring_view text);

inline std::wstring Utf16FromUtf8(std::string_view utf8) { return WidenFrom(CP_UTF8, utf8); }
inline std::string Utf8FromUtf16(std::wstring_view utf16) { return NarrowTo(CP_UTF8, utf16); }

} // namespace quillet
