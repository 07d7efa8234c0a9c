#pragma once
// Reading text that may come from the earlier 8-bit program: a line that is valid UTF-8 is UTF-8
// (the bar's own files, and ASCII), any other line is in that program's code page. Deciding line
// by line keeps a file readable that the bar has already added UTF-8 lines to.
#include <string>
#include <string_view>

#include "core/CodePage.h"

namespace quillet {

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates or values beyond
// U+10FFFF.
bool IsValidUtf8(std::string_view bytes);

// One line (without its line end) as UTF-8.
std::string LineToUtf8(std::string_view line, const CodePage& legacy);

// The same, cut to at most `maxUnits` UTF-16 units on a character boundary. A long line costs no
// more than what is kept of it.
std::string LineToUtf8(std::string_view line, const CodePage& legacy, std::size_t maxUnits);

// The longest start of `utf8` (valid UTF-8) that is at most `maxUnits` UTF-16 units, never
// cutting a character (one outside the Basic Multilingual Plane is two units).
std::string_view CutToUtf16Units(std::string_view utf8, std::size_t maxUnits);

// Every line of `text` as UTF-8, line ends (CR LF, LF, CR) kept as they are.
std::string TextToUtf8(std::string_view text, const CodePage& legacy);

// Appends code point `c` as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

} // namespace quillet
