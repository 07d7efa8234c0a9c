#pragma once
// How the bytes of a profile file become the text its lines are read from, and back. A file that
// starts with a byte order mark is Unicode: UTF-8 (EF BB BF), UTF-16 LE (FF FE, Notepad's
// "Unicode") or UTF-16 BE (FE FF); its text is held as UTF-8 and written back in the same
// encoding with its mark. Any other file is taken as it is, in the program's code page.
#include <string>
#include <string_view>

namespace quillet {

enum class ProfileEncoding { CodePage, Utf8, Utf16Le, Utf16Be };

struct ProfileText {
    ProfileEncoding encoding = ProfileEncoding::CodePage;
    std::string text; // the bytes, or for a Unicode file its text as UTF-8 without the mark
};

// A UTF-16 file of odd length has its last byte read as a unit of its own; a lone surrogate
// reads as U+FFFD.
ProfileText DecodeProfileText(std::string bytes);

// The file's bytes for `text`, with the mark of a Unicode encoding. Bytes that are not UTF-8
// are written to a UTF-16 file as U+FFFD.
std::string EncodeProfileText(std::string_view text, ProfileEncoding encoding);

} // namespace quillet
