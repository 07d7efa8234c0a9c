// SIGKILL at random moments while history.dat or settings.ini is saved in a loop: after every
// kill the file must be exactly the previous save or the next one, never a partial or mixed file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <system_error>
#include <thread>

#include "SaveVersions.h"
#include "tests/support/TempFolder.h"

#ifndef QUILLET_SAVE_LOOP
#error "QUILLET_SAVE_LOOP must name the save loop executable"
#endif

namespace quillet::reliability {
namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using test::NamesIn;
using test::TempFolder;

constexpr int Kills = 200;

struct SavedFile {
    const char* name;     // file in AppDir
    const char* loopMode; // what the save loop saves
    std::function<void(const fs::path&, const SaveVersion&)> save;
    // Which fields come from which version, for the failure message.
    std::function<std::string(const fs::path&, const SaveVersion (&)[2])> describe;
};

void PrintTo(const SavedFile& f, std::ostream* os) { *os << f.name; }

std::string DescribeHistory(const fs::path& file, const SaveVersion (&v)[2]) {
    History h(file);
    h.LoadHistory();
    std::string out = std::to_string(h.entries().size()) + " entries:";
    for (std::size_t i = 0; i < h.entries().size() && i < 20; ++i) {
        out += h.entries()[i] == v[0].history[i] ? " #0" : h.entries()[i] == v[1].history[i] ? " #1" : " ?";
    }
    return out;
}

std::string DescribeSettings(const fs::path& file, const SaveVersion (&v)[2]) {
    const ProfileFile profile(file);
    const Settings got = LoadSettings(profile, DateFormat, std::chrono::year_month_day{});
    const SavedEngine engine = LoadSavedEngine(profile);
    std::string out;
    auto field = [&](const char* name, const auto& value, const auto& first, const auto& second) {
        out += std::string(" ") + name + (value == first ? "=#0" : value == second ? "=#1" : "=?");
    };
    field("customURL", engine.customURL, v[0].customURL, v[1].customURL);
    field("btnHint", engine.btnHint, v[0].btnHint, v[1].btnHint);
    field("Ctrl", got.Ctrl, v[0].settings.Ctrl, v[1].settings.Ctrl);
    field("hotkeyIndex", got.hotkeyIndex, v[0].settings.hotkeyIndex, v[1].settings.hotkeyIndex);
    field("RunOnStartup", got.RunOnStartup, v[0].settings.RunOnStartup, v[1].settings.RunOnStartup);
    field("numSearches", got.numSearches, v[0].settings.numSearches, v[1].settings.numSearches);
    field("totalSecsSaved", got.totalSecsSaved, v[0].settings.totalSecsSaved, v[1].settings.totalSecsSaved);
    field("FirstRunDate", got.FirstRunDate, v[0].settings.FirstRunDate, v[1].settings.FirstRunDate);
    return out;
}

// Starts the save loop on `appDir` and returns its pid once it is saving.
pid_t StartSaveLoop(const fs::path& appDir, const char* mode) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::fcntl(fds[1], F_SETFD, 0); // the write end goes to the loop
        const std::string fd = std::to_string(fds[1]);
        ::execl(QUILLET_SAVE_LOOP, QUILLET_SAVE_LOOP, appDir.c_str(), fd.c_str(), mode, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    pollfd p{fds[0], POLLIN, 0};
    char ready = 0;
    const bool started = pid > 0 && ::poll(&p, 1, 30000) == 1 && ::read(fds[0], &ready, 1) == 1;
    ::close(fds[0]);
    if (!started && pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

// Memory-backed when the machine has it: what a kill leaves is the same, and flushing is free.
fs::path FastTempFolder() {
    std::error_code ec;
    if (fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
    return fs::temp_directory_path();
}

class KillDuringSave : public ::testing::TestWithParam<SavedFile> {};

TEST_P(KillDuringSave, FileIsAlwaysTheOldOrTheNewVersion) {
    const SavedFile& f = GetParam();
    const SaveVersion versions[2] = {MakeVersion(0), MakeVersion(1)};

    // What each version looks like on disk once saved over the other.
    std::string canon[2];
    {
        TempFolder scratch;
        f.save(scratch.path(), versions[1]);
        for (int which : {0, 1}) {
            f.save(scratch.path(), versions[which]);
            canon[which] = TempFolder::Read(scratch / f.name);
        }
    }
    ASSERT_NE(canon[0], canon[1]);

    // A kill does not lose what the page cache holds, so memory-backed files show the same as a
    // disk would, and many saves fit between two kills.
    TempFolder appDir(FastTempFolder());
    f.save(appDir.path(), versions[1]);

    // Kills land anywhere in the first few rounds of saving, however fast this disk is (the
    // slowest of three saves, as flushing to a shared disk varies a lot).
    std::chrono::microseconds round{0};
    for (int i = 0; i < 3; ++i) {
        const auto t0 = Clock::now();
        f.save(appDir.path(), versions[1]);
        round = std::max(round, std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0));
    }
    std::mt19937 rng(std::random_device{}());
    std::uniform_int_distribution<long long> delay(0, 4 * round.count() + 20000);

    int seen[3] = {}; // version 0, version 1, neither
    int changes = 0;
    int previous = 1;
    for (int kill = 0; kill < Kills; ++kill) {
        const pid_t pid = StartSaveLoop(appDir.path(), f.loopMode);
        ASSERT_GT(pid, 0) << "the save loop did not start";
        std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the save loop ended by itself (status " << status << ") before kill " << kill;

        const std::string bytes = TempFolder::Read(appDir / f.name);
        const int which = bytes == canon[0] ? 0 : bytes == canon[1] ? 1 : -1;
        ++seen[which < 0 ? 2 : which];
        if (which < 0 && seen[2] <= 3) {
            ADD_FAILURE() << "after kill " << kill << " " << f.name << " is neither version ("
                          << bytes.size() << " bytes):" << f.describe(appDir / f.name, versions);
        }
        if (which >= 0 && which != previous) {
            ++changes;
            previous = which;
        }
    }

    int strays = 0;
    for (const std::string& name : NamesIn(appDir.path())) strays += name != f.name;
    std::printf("%s: %d kills survived; seen as version 0/1/neither: %d/%d/%d (%d changes between kills); "
                "temporary files left behind by the kills: %d; one save took %lld us\n",
                f.name, Kills, seen[0], seen[1], seen[2], changes, strays, static_cast<long long>(round.count()));
    RecordProperty("kills", Kills);
    RecordProperty("neither", seen[2]);
    RecordProperty("strays", strays);
    EXPECT_EQ(seen[2], 0) << f.name << " was found partial or mixed after " << seen[2] << " of " << Kills << " kills";
    // Without saves completing between kills the test would prove nothing.
    EXPECT_GT(changes, 0) << "no save ever completed between two kills";
}

INSTANTIATE_TEST_SUITE_P(
    Files, KillDuringSave,
    ::testing::Values(SavedFile{HistoryFileName, "history", SaveHistoryVersion, DescribeHistory},
                      SavedFile{SettingsFileName, "settings", SaveSettingsVersion, DescribeSettings}),
    [](const ::testing::TestParamInfo<SavedFile>& info) { return std::string(info.param.loopMode); });

} // namespace
} // namespace quillet::reliability
