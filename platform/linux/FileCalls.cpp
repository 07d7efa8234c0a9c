#include "core/FileCalls.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet::filecalls {
namespace fs = std::filesystem;

namespace {
std::error_code LastError() {
    return {errno != 0 ? errno : EIO, std::generic_category()};
}
} // namespace

// Created readable by the owner only: what it holds is as private as the file it replaces.
Replacement CreateReplacement(const fs::path&, const fs::path& temp) {
    int fd;
    do {
        errno = 0;
        fd = ::open(temp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return {NoFile, LastError(), false};
    return {fd, {}, false};
}

std::error_code WriteAll(FileHandle handle, std::string_view bytes) {
    const int fd = static_cast<int>(handle);
    while (!bytes.empty()) {
        errno = 0;
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n == 0 ? std::error_code{EIO, std::generic_category()} : LastError();
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

std::error_code Flush(FileHandle handle) {
    errno = 0;
    return ::fsync(static_cast<int>(handle)) == 0 ? std::error_code{} : LastError();
}

std::error_code Close(FileHandle handle) {
    errno = 0;
    return ::close(static_cast<int>(handle)) == 0 ? std::error_code{} : LastError();
}

// The replaced file keeps the mode its owner gave it; a new one stays private (0600).
std::error_code KeepWhatTheOldFileHad(const fs::path& file, const fs::path& temp) {
    std::error_code ec;
    const fs::file_status old = fs::status(file, ec);
    if (ec || !fs::is_regular_file(old)) return {};
    fs::permissions(temp, old.permissions() & fs::perms::all, fs::perm_options::replace, ec);
    return ec;
}

std::error_code PutInPlace(const fs::path& temp, const fs::path& file) {
    std::error_code ec;
    fs::rename(temp, file, ec);
    return ec;
}

void SyncFolder(const fs::path& folder) {
    // Some file systems refuse it, which is fine.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

std::FILE* OpenRegularFile(const fs::path& file, std::uintmax_t maxBytes, std::uintmax_t& size) {
    const auto notRegular = [&] {
        return fs::filesystem_error("not a regular file", file, std::make_error_code(std::errc::invalid_argument));
    };
    // Opened without waiting: a FIFO in the file's place would otherwise block until a writer
    // comes, and a device is never read at all.
    int fd;
    do {
        errno = 0;
        fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw fs::filesystem_error("cannot open file", file, LastError());
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const std::error_code ec = LastError();
        ::close(fd);
        throw fs::filesystem_error("cannot open file", file, ec);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw notRegular();
    }
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        ::close(fd);
        throw fs::filesystem_error("file too large", file, std::make_error_code(std::errc::file_too_large));
    }
    errno = 0;
    std::FILE* f = ::fdopen(fd, "rb");
    if (f == nullptr) {
        const std::error_code ec = LastError();
        ::close(fd);
        throw fs::filesystem_error("cannot open file", file, ec);
    }
    size = static_cast<std::uintmax_t>(st.st_size);
    return f;
}

} // namespace quillet::filecalls
