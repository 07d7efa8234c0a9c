#include "core/AtomicFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>

#include "core/FileCalls.h"
#include "core/Utf8Path.h"

namespace quillet {
namespace fs = std::filesystem;

namespace {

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
    filecalls::Replacement created;
    for (int attempt = 0; attempt < 16; ++attempt) {
        temp = folder / PathFromUtf8(Utf8FromPath(TempPrefix(name)) + UniqueSuffix());
        created = filecalls::CreateReplacement(file, temp);
        if (created.handle != filecalls::NoFile || created.error != std::errc::file_exists) break;
    }
    const filecalls::FileHandle handle = created.handle;
    if (handle == filecalls::NoFile) {
        // The access list is told apart: the folder may be writable and the file's protection
        // still not be given to a new file.
        throw fs::filesystem_error(created.protectionLost ? "cannot give the temporary file the file's protected access list"
                                                          : "cannot create temporary file",
                                   file, temp, created.error ? created.error : std::make_error_code(std::errc::io_error));
    }

    auto fail = [&](const char* what, std::error_code error, bool open) {
        if (open) filecalls::Close(handle);
        std::error_code ignored;
        fs::remove(temp, ignored);
        throw fs::filesystem_error(what, file, temp, error);
    };

    std::error_code ec;
    if ((ec = filecalls::WriteAll(handle, bytes))) fail("cannot write temporary file", ec, true);
    if ((ec = filecalls::Flush(handle))) fail("cannot flush temporary file", ec, true);
    if ((ec = filecalls::Close(handle))) fail("cannot close temporary file", ec, false);
    if ((ec = filecalls::KeepWhatTheOldFileHad(file, temp))) fail("cannot give the temporary file the mode of the file", ec, false);
    if ((ec = filecalls::PutInPlace(temp, file))) fail("cannot replace file", ec, false);

    filecalls::SyncFolder(folder);
    RemoveStaleTemps(folder, name);
}

std::string ReadWholeFile(const fs::path& file, std::uintmax_t maxBytes) {
    std::uintmax_t size = 0;
    std::FILE* f = filecalls::OpenRegularFile(file, maxBytes, size);

    // Read in chunks up to one byte past the limit: a file that grows while read is caught too.
    std::string bytes;
    // Room for the whole file at once: growing by doubling would cost up to twice its size.
    if (size > 0) bytes.reserve(static_cast<std::size_t>(std::min(size, maxBytes)) + 1);
    char buf[1 << 16];
    bool tooLarge = false;
    errno = 0;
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
    const std::error_code ec = failed ? std::error_code{errno != 0 ? errno : EIO, std::generic_category()} : std::error_code{};
    std::fclose(f);
    if (tooLarge) throw fs::filesystem_error("file too large", file, std::make_error_code(std::errc::file_too_large));
    if (failed) throw fs::filesystem_error("cannot read file", file, ec);
    return bytes;
}

} // namespace quillet
