#pragma once
#include <string>
#include <string_view>

namespace quillet {

// Bytes outside A-Z a-z 0-9 and -._~/:@!$'()*,; become %XX (upper-case hex); space is %20.
std::string PercentEncodeQuery(std::string_view text);

} // namespace quillet
