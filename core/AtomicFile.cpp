#include "core/AtomicFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>

#include "core/Utf8Path.h"

// The standard library has no way to flush a file to the disk; the few calls below are the only
// OS-level calls of this folder and are kept to this file.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <aclapi.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quillet {
namespace fs = std::filesystem;

namespace {

std::error_code LastError() {
    return {errno != 0 ? errno : EIO, std::generic_category()};
}

// A name nobody else picks: random bits, a per-process counter and the clock.
std::string UniqueSuffix() {
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937_64 rng{[] {
        std::random_device rd;
        return (static_cast<std::uint64_t>(rd()) << 32) ^ rd() ^
               static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }()};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%016llx-%u", static_cast<unsigned long long>(rng()),
                  counter.fetch_add(1, std::memory_order_relaxed));
    return buf;
}

#ifdef _WIN32
int OpenNew(const fs::path& p) {
    return _wopen(p.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
}
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const unsigned chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<unsigned>(bytes.size());
        const int n = _write(fd, bytes.data(), chunk);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}
bool SyncFile(int fd) { return _commit(fd) == 0; }
int CloseFile(int fd) { return _close(fd); }
void SyncFolder(const fs::path&) {} // rename on NTFS is journalled; no folder handle to flush

// Another handle on the file (a virus scanner, an indexer, an editor reading it, another save)
// refuses the replace for a moment, as a sharing violation or, while that handle is being closed,
// as access denied. A read-only file is a refusal for good and is never retried.
bool PassingRefusal(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}

// The old file's security descriptor (its access list, protected from inheritance or not) and
// attributes go to the new one before it takes the old one's place. Best effort: a file system
// without them still gets the save.
void TakeOver(const fs::path& file, DWORD attributes, const fs::path& temp) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                              nullptr, &descriptor) == ERROR_SUCCESS) {
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        const bool isProtected = GetSecurityDescriptorControl(descriptor, &control, &revision) && (control & SE_DACL_PROTECTED) != 0;
        std::wstring name = temp.wstring();
        SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION |
                                  (isProtected ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION),
                              nullptr, nullptr, dacl, nullptr);
        LocalFree(descriptor);
    }
    constexpr DWORD Kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                           FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE;
    if ((attributes & Kept) != 0) SetFileAttributesW(temp.c_str(), attributes & Kept);
}

// Puts `temp` in the place of `file`, which keeps its security descriptor and attributes, as the
// mode is kept elsewhere; a read-only file is refused, as writing it would be.
std::error_code PutInPlace(const fs::path& temp, const fs::path& file) {
    const DWORD old = GetFileAttributesW(file.c_str());
    const bool replaced = old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_DIRECTORY) == 0;
    if (replaced && (old & FILE_ATTRIBUTE_READONLY) != 0) return {ERROR_ACCESS_DENIED, std::system_category()};
    if (replaced) TakeOver(file, old, temp);
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(temp.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
        const DWORD error = GetLastError();
        if (!PassingRefusal(error) || attempt == 50) return {static_cast<int>(error), std::system_category()};
        // Made read-only meanwhile: that refusal stays.
        const DWORD now = GetFileAttributesW(file.c_str());
        if (now != INVALID_FILE_ATTRIBUTES && (now & FILE_ATTRIBUTE_READONLY) != 0) return {static_cast<int>(error), std::system_category()};
        Sleep(10);
    }
}
#else
// Created readable by the owner only: what it holds is as private as the file it replaces.
int OpenNew(const fs::path& p) {
    int fd;
    do {
        fd = ::open(p.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}
bool SyncFile(int fd) { return ::fsync(fd) == 0; }
int CloseFile(int fd) { return ::close(fd); }
void SyncFolder(const fs::path& folder) {
    // Best effort: makes the rename itself durable; some file systems refuse it, which is fine.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}
#endif

fs::path TempPrefix(const fs::path& name) { return PathFromUtf8("." + Utf8FromPath(name) + ".tmp-"); }

// A save killed between creating its temporary file and the rename leaves the file behind; the
// next save clears those. Only old ones: a fresh one may be another writer's, still at work.
void RemoveStaleTemps(const fs::path& folder, const fs::path& name) {
    constexpr auto StaleAfter = std::chrono::minutes(1);
    const std::string prefix = Utf8FromPath(TempPrefix(name));
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = Utf8FromPath(it->path().filename());
        if (entry.compare(0, prefix.size(), prefix) != 0) continue;
        std::error_code ignored;
        const auto written = fs::last_write_time(it->path(), ignored);
        if (!ignored && now - written > StaleAfter) fs::remove(it->path(), ignored);
    }
}

} // namespace

void WriteFileAtomically(const fs::path& file, std::string_view bytes) {
    // A file that would not be read back would lose everything in it from the next start on:
    // the old one is kept instead.
    if (bytes.size() > MaxReadFileSize) {
        throw fs::filesystem_error("file too large", file, std::make_error_code(std::errc::file_too_large));
    }
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    const fs::path name = file.filename();
    if (name.empty() || name == "." || name == "..") {
        throw fs::filesystem_error("cannot replace file", file,
                                   std::make_error_code(std::errc::is_a_directory));
    }

    fs::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = folder / PathFromUtf8(Utf8FromPath(TempPrefix(name)) + UniqueSuffix());
        errno = 0;
        fd = OpenNew(temp);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        throw fs::filesystem_error("cannot create temporary file", file, temp, LastError());
    }

    auto fail = [&](const char* what, std::error_code ec, bool open) {
        if (open) CloseFile(fd);
        std::error_code ignored;
        fs::remove(temp, ignored);
        throw fs::filesystem_error(what, file, temp, ec);
    };

    errno = 0;
    if (!WriteAll(fd, bytes)) fail("cannot write temporary file", LastError(), true);
    errno = 0;
    if (!SyncFile(fd)) fail("cannot flush temporary file", LastError(), true);
    errno = 0;
    if (CloseFile(fd) != 0) fail("cannot close temporary file", LastError(), false);

    std::error_code ec;
#ifndef _WIN32
    // The replaced file keeps the mode its owner gave it; a new one stays private (0600).
    const fs::file_status old = fs::status(file, ec);
    if (!ec && fs::is_regular_file(old)) {
        fs::permissions(temp, old.permissions() & fs::perms::all, fs::perm_options::replace, ec);
        if (ec) fail("cannot set the mode of the temporary file", ec, false);
    }
    ec.clear();
#endif
#ifdef _WIN32
    ec = PutInPlace(temp, file);
#else
    fs::rename(temp, file, ec);
#endif
    if (ec) fail("cannot replace file", ec, false);

    SyncFolder(folder);
    RemoveStaleTemps(folder, name);
}

std::string ReadWholeFile(const fs::path& file, std::uintmax_t maxBytes) {
    const auto notRegular = [&] {
        return fs::filesystem_error("not a regular file", file, std::make_error_code(std::errc::invalid_argument));
    };
    errno = 0;
#ifdef _WIN32
    std::error_code statusError;
    if (!fs::is_regular_file(fs::status(file, statusError))) {
        if (statusError) throw fs::filesystem_error("cannot open file", file, statusError);
        throw notRegular();
    }
    std::FILE* f = _wfopen(file.c_str(), L"rb");
#else
    // Opened without waiting: a FIFO in the file's place would otherwise block until a writer
    // comes, and a device is never read at all.
    int fd;
    do {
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
    std::FILE* f = ::fdopen(fd, "rb");
    if (f == nullptr) ::close(fd);
#endif
    if (f == nullptr) throw fs::filesystem_error("cannot open file", file, LastError());

    // Read in chunks up to one byte past the limit: a file that grows while read is caught too.
    std::string bytes;
#ifndef _WIN32
    // Room for the whole file at once: growing by doubling would cost up to twice its size.
    bytes.reserve(static_cast<std::size_t>(std::min<std::uintmax_t>(static_cast<std::uintmax_t>(st.st_size), maxBytes)) + 1);
#endif
    char buf[1 << 16];
    bool tooLarge = false;
    for (;;) {
        const std::size_t n = std::fread(buf, 1, sizeof buf, f);
        bytes.append(buf, n);
        if (bytes.size() > maxBytes) {
            tooLarge = true;
            break;
        }
        if (n < sizeof buf) break;
    }
    const bool failed = !tooLarge && std::ferror(f) != 0;
    const std::error_code ec = failed ? LastError() : std::error_code{};
    std::fclose(f);
    if (tooLarge) throw fs::filesystem_error("file too large", file, std::make_error_code(std::errc::file_too_large));
    if (failed) throw fs::filesystem_error("cannot read file", file, ec);
    return bytes;
}

} // namespace quillet
