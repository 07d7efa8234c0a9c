#pragma once
// The program's texts are bytes in the system code page (UTF-8 on Linux, the ANSI code page on
// Windows). Profile files written as Unicode (with a byte order mark) meet them through UTF-8.
#include <string>
#include <string_view>

namespace quillet {

class CodePage {
public:
    virtual ~CodePage() = default;
    // A text of the program as UTF-8.
    virtual std::string ToUtf8(std::string_view text) const = 0;
    // UTF-8 as a text of the program; what the code page cannot hold becomes "?".
    virtual std::string FromUtf8(std::string_view utf8) const = 0;
};

// UTF-8 itself: both ways keep the bytes.
const CodePage& Utf8CodePage();

// The code page of the platform the program is built for (chosen when linking).
const CodePage& ProgramCodePage();

} // namespace quillet
