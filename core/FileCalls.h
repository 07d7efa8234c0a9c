#pragma once
// The few file calls the standard library lacks (creating a file with the protection it needs,
// flushing it to the disk, reading without blocking on a FIFO), for the atomic save and the
// whole-file read of AtomicFile. Defined once per OS, in platform/linux and platform/win, and
// chosen when linking.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace quillet::filecalls {

// A file opened by CreateReplacement; NoFile when none.
using FileHandle = std::intptr_t;
inline constexpr FileHandle NoFile = -1;

// What CreateReplacement made: an open file, or the error (std::errc::file_exists when the name
// was taken); `protectionLost` when the file's protected access list could not be given to it.
struct Replacement {
    FileHandle handle = NoFile;
    std::error_code error;
    bool protectionLost = false;
};

// Creates `temp` (a new name) to take the place of `file`, protected as `file` is before a byte
// is written: on Windows with its security descriptor, whose protected access list, when it cannot
// be applied, makes this fail rather than leave a less protected file; elsewhere readable by its
// owner only (its mode follows in KeepWhatTheOldFileHad). A missing `file` gives a new file
// private to its owner.
Replacement CreateReplacement(const std::filesystem::path& file, const std::filesystem::path& temp);
std::error_code WriteAll(FileHandle handle, std::string_view bytes);
// To the disk, not just to the system's cache.
std::error_code Flush(FileHandle handle);
std::error_code Close(FileHandle handle);

// The closed `temp` takes what `file` kept and that creation did not give it: the mode on POSIX,
// the attributes on Windows (where a read-only `file` is refused at once, as writing it would be).
// Nothing when `file` does not exist.
std::error_code KeepWhatTheOldFileHad(const std::filesystem::path& file, const std::filesystem::path& temp);
// Renames `temp` over `file`. Another program holding the file for a moment (Windows) is waited
// for briefly.
std::error_code PutInPlace(const std::filesystem::path& temp, const std::filesystem::path& file);
// Makes the rename itself durable where the system allows it; best effort.
void SyncFolder(const std::filesystem::path& folder);

// Opens a regular file for reading, never waiting on a FIFO nor opening a device; `size` is what
// it holds now (0 where the system does not say before reading). Throws
// std::filesystem::filesystem_error ("cannot open file", "not a regular file", and "file too
// large" when it already holds more than `maxBytes`).
std::FILE* OpenRegularFile(const std::filesystem::path& file, std::uintmax_t maxBytes, std::uintmax_t& size);

} // namespace quillet::filecalls
