#pragma once
// How the bytes of a profile file become the UTF-8 text its lines are read from, and back. A file
// that starts with a byte order mark is Unicode: UTF-8 (EF BB BF), UTF-16 LE (FF FE, Notepad's
// "Unicode") or UTF-16 BE (FE FF), written back in the same encoding with its mark. Any other
// file is plain: a line that is valid UTF-8 is UTF-8, any other line was written by the earlier
// 8-bit program in its code page; it is written back as UTF-8.
#include <string>
#include <string_view>

#include "core/CodePage.h"

namespace quillet {

enum class ProfileEncoding { Plain, Utf8, Utf16Le, Utf16Be };

struct ProfileText {
    ProfileEncoding encoding = ProfileEncoding::Plain;
    std::string text; // UTF-8, without a mark
};

// A UTF-16 file of odd length has its last byte read as a unit of its own; a lone surrogate
// reads as U+FFFD. The lines of a plain file that are not UTF-8 are read from `legacy`.
ProfileText DecodeProfileText(std::string bytes, const CodePage& legacy = LegacyCodePage());

// The file's bytes for `text`, with the mark of a Unicode encoding. Bytes that are not UTF-8
// are written to a UTF-16 file as U+FFFD.
std::string EncodeProfileText(std::string_view text, ProfileEncoding encoding);

} // namespace quillet
