#pragma once
#include <string>
#include <string_view>

namespace quillet {

// Left-to-right, non-overlapping, case-sensitive replace-all. The scan walks `source`, so a
// replacement that itself contains `pattern` is inserted unchanged. An empty pattern replaces nothing.
std::string ReplaceText(std::string_view pattern, std::string_view replacement, std::string_view source);

} // namespace quillet
