#include "settings/CodePage.h"

namespace quillet {

// Linux: the locale's code page, UTF-8 on every supported system.
const CodePage& ProgramCodePage() { return Utf8CodePage(); }

} // namespace quillet
