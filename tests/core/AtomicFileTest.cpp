/*
 * Saves and reads real files in a temporary folder and checks that a save puts the complete new
 * bytes under the name or throws and leaves the old content as it was. Most save tests end by
 * comparing the folder's list of names, so a temporary file left behind fails them even when the
 * bytes are right. Setup and checking mostly go through TempFolder's own Write and Read, which
 * keeps the functions under test from vouching for each other. File modes, links, FIFOs and size
 * limits are tested on POSIX only, file attributes on Windows only.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <csignal>
#include <set>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#endif
#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#endif

#include "core/AtomicFile.h"
#include "tests/support/TempFolder.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// Gives 3 * 256 + 4 = 772 bytes: each byte value three times, then a mix of line ends. NUL, 0x1A
// and lone CR or LF are what C-string handling or a text-mode stream would cut short or change.
std::string AllBytes() {
    std::string bytes;
    for (int r = 0; r < 3; ++r)
        for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
    return bytes + "\r\n\n\r";
}

// Three saves to one name: 46 bytes, then 772, then none. The last one shows that a shorter
// version leaves no tail of the longer one, and that an empty file is a valid result rather than
// an error.
TEST(AtomicFile, CreatesAndReplacesWithBytesUnchanged) {
    TempFolder folder;
    const auto file = folder / "settings.ini";
    WriteFileAtomically(file, "first version, rather longer than the second\r\n");
    EXPECT_EQ(ReadWholeFile(file), "first version, rather longer than the second\r\n");
    WriteFileAtomically(file, AllBytes());
    EXPECT_EQ(ReadWholeFile(file), AllBytes());
    WriteFileAtomically(file, "");
    EXPECT_EQ(ReadWholeFile(file), "");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"settings.ini"});
}

TEST(AtomicFile, RelativePathInTheCurrentFolder) {
    TempFolder folder;
    // Declared after the folder and therefore destroyed before it.
    test::CurrentFolder inside(folder.path());
    // A bare name has an empty parent_path(), so the save has to cope without a folder part.
    // Reading back through the full path proves that the file landed in the current folder.
    WriteFileAtomically("history.dat", "a\r\n");
    EXPECT_EQ(TempFolder::Read(folder / "history.dat"), "a\r\n");
    EXPECT_EQ(ReadWholeFile("history.dat"), "a\r\n");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"history.dat"});
}

#ifndef _WIN32 // symbolic links are a POSIX matter here
// The save replaces the name itself, so the link turns into a regular file and its former target
// keeps its bytes. is_symlink looks at the entry without following it, which a check through the
// link could not do.
TEST(AtomicFile, ReplacesALinkInsteadOfWritingThroughIt) {
    TempFolder folder;
    TempFolder::Write(folder / "target", "target");
    fs::create_symlink(folder / "target", folder / "link");
    WriteFileAtomically(folder / "link", "new");
    EXPECT_EQ(TempFolder::Read(folder / "target"), "target");
    EXPECT_EQ(TempFolder::Read(folder / "link"), "new");
    EXPECT_FALSE(fs::is_symlink(folder / "link"));
}
#endif

TEST(AtomicFile, WriteIntoMissingOrImpossibleFolderThrows) {
    TempFolder folder;
    TempFolder::Write(folder / "plain", "x");
    // Two different failures: the parent does not exist, and the parent is a regular file. The
    // name list below also shows that the missing folder is not created on the way.
    for (const fs::path& file : {folder / "missing" / "history.dat", folder / "plain" / "history.dat"}) {
        EXPECT_THROW(WriteFileAtomically(file, "data"), fs::filesystem_error) << file;
    }
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"plain"});
    EXPECT_EQ(TempFolder::Read(folder / "plain"), "x");
}

TEST(AtomicFile, FolderInTheWayIsLeftAloneAndTempRemoved) {
    TempFolder folder;
    fs::create_directory(folder / "history.dat");
    TempFolder::Write(folder / "history.dat" / "inside", "keep");
    try {
        WriteFileAtomically(folder / "history.dat", "data");
        ADD_FAILURE() << "no error";
    } catch (const fs::filesystem_error& e) {
        // The error must carry the path the caller asked for, not that of a temporary file the
        // user has never heard of.
        EXPECT_EQ(e.path1(), folder / "history.dat");
        EXPECT_TRUE(e.code());
    }
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"history.dat"});
    EXPECT_EQ(TempFolder::Read(folder / "history.dat" / "inside"), "keep");
}

#ifndef _WIN32
// A file-size limit makes the write itself fail half way, with the old file in place; permission
// bits would not do, since the tests may run as root.
class SizeLimit {
public:
    // By default SIGXFSZ ends the process; once ignored, a write past the limit fails with EFBIG,
    // which the code under test can report. Only the soft limit is lowered, because an
    // unprivileged process could not raise the hard one again. Both settings hold for the whole
    // process, not just this thread.
    explicit SizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit lower = previous_;
        lower.rlim_cur = bytes;
        ok_ = setrlimit(RLIMIT_FSIZE, &lower) == 0;
    }
    // The limit goes back first and the signal handler second, so there is no moment when the low
    // limit is in force with the default, fatal action.
    ~SizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    // A copy would restore the old limit a second time, possibly in the middle of another test.
    SizeLimit(const SizeLimit&) = delete;
    SizeLimit& operator=(const SizeLimit&) = delete;
    bool ok() const { return ok_; }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
    bool ok_ = false;
};

TEST(AtomicFile, FailedWriteKeepsTheOldFileWhole) {
    TempFolder folder;
    const auto file = folder / "history.dat";
    TempFolder::Write(file, "old one\r\nold two\r\n");
    {
        // The inner block lifts the limit before the checks that follow. Of the 1,048,576 bytes
        // below, at most 4096 fit into one file, so the write breaks off after it has begun. If
        // the assertion fails, the test returns early and the destructor still restores the limit.
        SizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        EXPECT_THROW(WriteFileAtomically(file, std::string(1 << 20, 'n')), fs::filesystem_error);
    }
    EXPECT_EQ(TempFolder::Read(file), "old one\r\nold two\r\n");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"history.dat"});
}

// The umask of a user who leaves files readable by all, for the length of a test.
class OpenUmask {
public:
    // umask sets the new mask and returns the old one in a single call. With 022 a file created as
    // 0666 ends up as 0644. The mask belongs to the process, so threads share it.
    OpenUmask() : previous_(::umask(022)) {}
    ~OpenUmask() { ::umask(previous_); }
    OpenUmask(const OpenUmask&) = delete;
    OpenUmask& operator=(const OpenUmask&) = delete;

private:
    mode_t previous_;
};

// The mask keeps the permission bits, with setuid, setgid and sticky among them, so an unexpected
// special bit also breaks a comparison.
fs::perms ModeOf(const fs::path& file) { return fs::status(file).permissions() & fs::perms::all; }

TEST(AtomicFile, NewFileIsReadableByItsOwnerOnly) {
    // Under this mask a plain creation would give 0644, so the expected 0600 can only come from
    // the save itself.
    OpenUmask umask;
    TempFolder folder;
    for (const char* name : {"history.dat", "settings.ini"}) {
        WriteFileAtomically(folder / name, "new\r\n");
        EXPECT_EQ(ModeOf(folder / name), fs::perms::owner_read | fs::perms::owner_write) << name;
    }
}

TEST(AtomicFile, ReplacedFileKeepsItsMode) {
    OpenUmask umask;
    using P = fs::perms;
    const struct {
        const char* label;
        P mode;
    } rows[] = {
        {"closed by its owner", P::owner_read | P::owner_write},
        {"shared with the group", P::owner_read | P::owner_write | P::group_read},
        {"open to all", P::owner_read | P::owner_write | P::group_read | P::others_read},
        {"read-only for its owner", P::owner_read},
    };
    // Two saves per row: the second one takes its mode from a file that the first one made, so a
    // mode lost or widened in either step shows. The 0400 row can succeed because on POSIX
    // replacing a name needs write permission on the folder, not on the old file.
    for (const auto& row : rows) {
        TempFolder folder;
        const auto file = folder / "history.dat";
        TempFolder::Write(file, "old\r\n");
        fs::permissions(file, row.mode);
        WriteFileAtomically(file, "new\r\n");
        WriteFileAtomically(file, "newer\r\n");
        EXPECT_EQ(ModeOf(file), row.mode) << row.label;
        EXPECT_EQ(TempFolder::Read(file), "newer\r\n") << row.label;
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"history.dat"}) << row.label;
    }
}

// Reading a FIFO must not wait for a writer. Should it block after all, the test opens the FIFO
// for writing itself, so the read ends and the failure is reported instead of a hang.
TEST(ReadWholeFile, FifoIsRefusedWithoutWaiting) {
    TempFolder folder;
    const auto fifo = folder / "settings.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << "mkfifo: " << std::strerror(errno);
    // launch::async forces a separate thread; a deferred call would run only inside get() and make
    // the timed wait pointless. The destructor of such a future waits for the thread, so a reader
    // stuck for good would hang the test even after a failure was recorded.
    auto reading = std::async(std::launch::async, [&] {
        try {
            ReadWholeFile(fifo);
            return std::string("read");
        } catch (const fs::filesystem_error& e) {
            return std::string("refused");
        }
    });
    if (reading.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        // With O_NONBLOCK this open fails at once if no reader is there, instead of blocking in
        // turn. If a reader is waiting, the open releases it, and the close then gives it end of
        // file.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
        ADD_FAILURE() << "the read waited for a writer on the FIFO";
    }
    EXPECT_EQ(reading.get(), "refused");
}

TEST(ReadWholeFile, DevicesAreNeverRead) {
    // /dev/null would pass for an empty file and /dev/zero has no end, so neither may be opened as
    // if it were ordinary content.
    for (const char* device : {"/dev/null", "/dev/zero"}) {
        EXPECT_THROW(ReadWholeFile(device), fs::filesystem_error) << device;
    }
}
#endif

TEST(ReadWholeFile, FileAboveTheLimitIsRefused) {
    TempFolder folder;
    // The limit is inclusive: 100,000 bytes are read in full, 100,001 are refused.
    const std::string limitBytes(100'000, 'x');
    TempFolder::Write(folder / "at", limitBytes);
    TempFolder::Write(folder / "above", limitBytes + "y");
    EXPECT_EQ(ReadWholeFile(folder / "at", limitBytes.size()), limitBytes);
    try {
        ReadWholeFile(folder / "above", limitBytes.size());
        ADD_FAILURE() << "a file one byte above the limit was read";
    } catch (const fs::filesystem_error& e) {
        EXPECT_EQ(e.code(), std::errc::file_too_large);
    }
    // 100 << 20 is 104,857,600 bytes, the least that the default limit may be lowered to.
    EXPECT_GE(MaxReadFileSize, std::uintmax_t{100} << 20) << "a hand-made 100 MB history still loads";
}

// What would not be read back at the next start is never written: the old file stays.
TEST(AtomicFile, BytesAboveTheReadLimitAreRefusedAndTheOldFileKept) {
    TempFolder folder;
    const auto file = folder / "history.dat";
    TempFolder::Write(file, "old one\r\n");
    // One byte over is the smallest size that must be refused. The cast comes before the addition,
    // so the sum is made in the type the string constructor takes.
    const std::string tooLarge(static_cast<std::size_t>(MaxReadFileSize) + 1, 'n');
    try {
        WriteFileAtomically(file, tooLarge);
        ADD_FAILURE() << "a file larger than the read limit was written";
    } catch (const fs::filesystem_error& e) {
        EXPECT_EQ(e.code(), std::errc::file_too_large);
    }
    EXPECT_EQ(TempFolder::Read(file), "old one\r\n");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"history.dat"});
}

#ifdef _WIN32
// The replaced file stays what its owner made it: hidden, system.
TEST(AtomicFile, ReplacedFileKeepsItsAttributes) {
    TempFolder folder;
    const auto file = folder / "history.dat";
    const DWORD rows[] = {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM};
    for (const DWORD attributes : rows) {
        TempFolder::Write(file, "old\r\n");
        ASSERT_TRUE(SetFileAttributesW(file.c_str(), attributes));
        WriteFileAtomically(file, "new\r\n");
        EXPECT_EQ(ReadWholeFile(file), "new\r\n");
        // Only the two bits under test are compared, since Windows may set others, such as the
        // archive bit, on its own.
        const DWORD now = GetFileAttributesW(file.c_str());
        EXPECT_EQ(now & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), attributes)
            << std::hex << attributes;
        // Windows can refuse to overwrite a hidden or system file opened with plain attributes, so
        // they are cleared before the next row writes to the same name.
        SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// A read-only file is a refusal for good: the save fails at once (no waiting for it to pass), the
// file is left as it was, and nothing is left behind.
TEST(AtomicFile, ReadOnlyFileIsRefused) {
    TempFolder folder;
    const auto file = folder / "history.dat";
    TempFolder::Write(file, "kept\r\n");
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(WriteFileAtomically(file, "new\r\n"), fs::filesystem_error);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    // The time is printed and not asserted, so a slow machine cannot fail the test.
    std::printf("figure: a save over a read-only file failed after %lld ms\n", static_cast<long long>(took.count()));
    EXPECT_EQ(ReadWholeFile(file), "kept\r\n");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"history.dat"});
    // Windows does not delete read-only files, so the attribute has to go before the folder is
    // cleaned up.
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
}

#endif

TEST(AtomicFile, ConcurrentWritersLeaveOneWholeVersion) {
    TempFolder folder;
    const auto file = folder / "settings.ini";
    std::vector<std::string> versions;
    // The versions differ in both letter and length, from 50,000 times 'a' to 53,000 times 'd', so
    // a mixed or cut result equals none of them. The vector is complete before the first thread
    // starts and is only read afterwards.
    for (int t = 0; t < 4; ++t) versions.push_back(std::string(50'000 + t * 1000, static_cast<char>('a' + t)));
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&, t] {
            // An exception leaving a thread function ends the program, so each of the 100 saves
            // has to succeed despite the other writers.
            for (int i = 0; i < 25; ++i) WriteFileAtomically(file, versions[static_cast<std::size_t>(t)]);
        });
    }
    for (auto& w : writers) w.join();
    const std::string result = ReadWholeFile(file);
    EXPECT_EQ(std::set<std::string>(versions.begin(), versions.end()).count(result), 1u);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"settings.ini"});
}

TEST(AtomicFile, ClearsWhatAKilledSaveLeftBehind) {
    TempFolder folder;
    const auto file = folder / "history.dat";
    // Only the first of these three may go: it belongs to the file being saved and is an hour old.
    // The fresh one could be another process's save in progress, and the third belongs to
    // settings.ini, whatever its age.
    TempFolder::Write(folder / ".history.dat.tmp-killed", "partial");
    TempFolder::Write(folder / ".history.dat.tmp-fresh", "a save at work");
    TempFolder::Write(folder / ".settings.ini.tmp-killed", "another file's");
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(folder / ".history.dat.tmp-killed", old);
    fs::last_write_time(folder / ".settings.ini.tmp-killed", old);

    WriteFileAtomically(file, "new\r\n");

    EXPECT_EQ(folder.Names(),
              (std::vector<std::string>{".history.dat.tmp-fresh", ".settings.ini.tmp-killed", "history.dat"}));
}

TEST(ReadWholeFile, MissingFileOrFolderThrows) {
    TempFolder folder;
    EXPECT_THROW(ReadWholeFile(folder / "missing"), fs::filesystem_error);
    // POSIX lets a folder be opened for reading and fails only at the read, so a successful open
    // is not enough to accept a path.
    EXPECT_THROW(ReadWholeFile(folder.path()), fs::filesystem_error);
}

TEST(ReadWholeFile, LargeFile) {
    TempFolder folder;
    // 3,145,728 bytes, with a NUL inside and a CR at the very end, so stopping at the NUL or
    // translating line ends would show.
    std::string bytes(3 << 20, 'x');
    bytes[12345] = '\0';
    bytes.back() = '\r';
    TempFolder::Write(folder / "big", bytes);
    EXPECT_EQ(ReadWholeFile(folder / "big"), bytes);
}

} // namespace
} // namespace quillet
