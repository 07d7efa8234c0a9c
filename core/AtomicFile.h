#pragma once
#include <filesystem>
#include <string_view>

namespace quillet {

// Replaces `file` with `bytes` so that a crash or a full disk leaves either the old or the new
// file, never a partial one: a temporary file in the same folder, flushed, then renamed over.
// Throws std::filesystem::filesystem_error when any step fails (the temporary file is removed).
void WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// Whole-file read; throws std::filesystem::filesystem_error when the file cannot be read.
std::string ReadWholeFile(const std::filesystem::path& file);

} // namespace quillet
