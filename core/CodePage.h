#pragma once
// Texts are UTF-8 inside. Files of the earlier 8-bit program hold bytes of a single- or
// double-byte code page instead; a CodePage turns such bytes into UTF-8.
#include <string>
#include <string_view>

namespace quillet {

class CodePage {
public:
    virtual ~CodePage() = default;
    // `bytes` of this code page as UTF-8.
    virtual std::string ToUtf8(std::string_view bytes) const = 0;
};

// Windows-1252 (Western), the same on every platform; its five unassigned bytes read as the C1
// controls of the same number, as Windows reads them.
const CodePage& Windows1252();

// The code page the earlier program wrote in here: the ANSI code page of the user's locale on
// Windows, Windows-1252 elsewhere (where such files come from a Windows copy). Chosen when linking.
const CodePage& LegacyCodePage();

} // namespace quillet
