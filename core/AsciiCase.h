#pragma once
// Letter case of A-Z only: names in files and addresses compare so, whatever the user's locale.
#include <string>
#include <string_view>

namespace quillet {

constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = LowerAscii(c);
    return out;
}

} // namespace quillet
