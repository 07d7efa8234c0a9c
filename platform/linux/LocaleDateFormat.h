#pragma once
#include <string_view>

#include "settings/ShortDate.h"

namespace quillet {

// A locale's date pattern (nl_langinfo(D_FMT)) in the %d %m %y %Y terms the settings file uses:
// "%e" and padding flags read as "%d", "%D" and "%F" are spelled out. Anything else ("%x", "%b",
// an era year) gives the default "%m/%d/%y".
ShortDateFormat ShortDateFormatFromLocale(std::string_view localePattern);

} // namespace quillet
