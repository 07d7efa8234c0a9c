#pragma once
// Paths from the program's UTF-8 texts and back. A std::filesystem::path made from a narrow
// string is read in the system's narrow encoding (Latin-1 with libstdc++ on Windows), so every
// path of the bar is made here.
#include <filesystem>
#include <string>
#include <string_view>

namespace quillet {

// Where paths are bytes (Linux), the bytes are kept as they are: a folder named in another
// encoding (a Latin-1 "caf\xE9") is still that folder. Where paths are UTF-16 (Windows), bytes
// that are not UTF-8 (never typed, but a file may hold them) are taken as U+FFFD.
std::filesystem::path PathFromUtf8(std::string_view utf8);

// The path's bytes where paths are bytes; its UTF-8 form where they are UTF-16.
std::string Utf8FromPath(const std::filesystem::path& path);

} // namespace quillet
