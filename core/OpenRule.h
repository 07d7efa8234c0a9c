#pragma once
// The one rule for what the bar may hand to the desktop's opener (xdg-open, ShellExecute).
#include <optional>
#include <string>
#include <string_view>

namespace quillet {

// The exact text to hand to the opener for `target`, or nullopt when it must not be opened.
// - Blanks and control characters around the text are dropped.
// - http and https addresses pass; a text with no scheme ("www.example.com", "host:8080/x") gets
//   "http://" in front.
// - Local paths ("/...", "~...", "./...", "\\host\share", "//host"), "file:" and every other
//   scheme (ftp, mailto, javascript, smb, "C:\...") are refused: the opener would start a local
//   program, mount a share or compose a mail from them.
// - Every byte below 0x20 and 0x7F left inside is written as %XX, so a line break can never split
//   the address into something the opener reads as a second, local target.
std::optional<std::string> AddressToOpen(std::string_view target);

} // namespace quillet
