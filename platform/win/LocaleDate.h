#pragma once
// The locale's short date picture ("dd.MM.yyyy") turned into the bar's date pattern ("%d.%m.%Y").
#include <string_view>

#include "settings/ShortDate.h"

namespace quillet {

// d/dd day, M/MM month (MMM/MMMM month names are written as numbers), y/yy two-digit year,
// yyy and longer four digits, '...' quoted literal text ('' is a quote). Day names and eras are
// left out together with the separator after them. A picture that gives no usable pattern yields
// the default format; literal text is kept as UTF-8.
ShortDateFormat ShortDateFormatFromPicture(std::wstring_view picture);

// The short date picture of a named locale ("de-DE"), or of the user's when `localeName` is null.
ShortDateFormat ShortDateFormatForLocale(const wchar_t* localeName);

} // namespace quillet
