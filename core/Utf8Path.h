#pragma once
// Paths from the program's UTF-8 texts and back. A std::filesystem::path made from a narrow
// string is read in the system's narrow encoding (Latin-1 with libstdc++ on Windows), so every
// path of the bar is made here.
#include <filesystem>
#include <string>
#include <string_view>

namespace quillet {

// Bytes that are not UTF-8 (never typed, but a file may hold them) are taken as U+FFFD.
std::filesystem::path PathFromUtf8(std::string_view utf8);

std::string Utf8FromPath(const std::filesystem::path& path);

} // namespace quillet
