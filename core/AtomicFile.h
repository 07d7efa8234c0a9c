#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace quillet {

// Replaces `file` with `bytes` so that a crash or a full disk leaves either the old or the new
// file, never a partial one: a temporary file in the same folder, flushed, then renamed over.
// The file keeps the mode it had (on Windows its attributes, and its access list, which the new
// file holds from its creation: a protected one it cannot hold keeps the old file; a read-only
// file there is refused); a new file is readable and writable by its owner only.
// Throws std::filesystem::filesystem_error when any step fails (the temporary file is removed),
// and, leaving the file alone, when `bytes` are more than MaxReadFileSize: it would not be read.
void WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// The most a file of ours is read to: far above what the bar writes (20 history entries, a few
// settings), low enough that a runaway file cannot take the memory.
inline constexpr std::uintmax_t MaxReadFileSize = std::uintmax_t{128} << 20;

// Whole-file read of a regular file, never waiting on a FIFO or reading a device; throws
// std::filesystem::filesystem_error when it cannot be read, is not a regular file or holds more
// than `maxBytes`.
std::string ReadWholeFile(const std::filesystem::path& file, std::uintmax_t maxBytes = MaxReadFileSize);

} // namespace quillet
