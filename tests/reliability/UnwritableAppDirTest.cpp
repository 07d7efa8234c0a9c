// A full disk (no room for data, or no room for one more file) and a read-only AppDir: the saves
// fail with the texts the error box shows, the files already on disk stay whole, nothing is left
// behind, and once there is room again the same saves go through.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/AppError.h"
#include "PrivateMount.h"
#include "SaveVersions.h"
#include "tests/support/TempFolder.h"

namespace quillet::reliability {
namespace {

namespace fs = std::filesystem;
using test::NamesIn;
using test::TempFolder;

enum class Trouble { NoSpace, NoInodes, ReadOnly };
enum class Save { Settings, History, ClearHistory };

struct Case {
    const char* name;
    Trouble trouble;
    Save save;
    // The error the save raises, followed by the file's full path; nullptr when it succeeds
    // (or, for the history at exit, fails silently).
    const char* error;
    bool changesFile; // whether the file is replaced in spite of the trouble
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Fills the file system: one big file until no page is left, or empty files until no inode is.
std::string Exhaust(const fs::path& folder, Trouble trouble) {
    if (trouble == Trouble::NoSpace) {
        const int fd = ::open((folder / "filler").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0) return std::string("filler: ") + std::strerror(errno);
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        const int error = errno;
        // A partial page may still be free; fill it byte by byte.
        while (::write(fd, "f", 1) == 1) {
        }
        ::close(fd);
        return error == ENOSPC ? std::string() : std::string("filling: ") + std::strerror(error);
    }
    for (int i = 0;; ++i) {
        const int fd = ::open((folder / ("inode-" + std::to_string(i))).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0) return errno == ENOSPC ? std::string() : std::string("inodes: ") + std::strerror(errno);
        ::close(fd);
        if (i > 100000) return "tmpfs did not run out of inodes";
    }
}

void Relieve(PrivateMount& mount, Trouble trouble) {
    if (trouble == Trouble::ReadOnly) {
        ASSERT_EQ(::mount(nullptr, mount.path().c_str(), nullptr, MS_REMOUNT | MS_NOSUID | MS_NODEV, nullptr), 0)
            << std::strerror(errno);
        return;
    }
    for (const std::string& name : NamesIn(mount.path())) {
        if (name == "filler" || name.rfind("inode-", 0) == 0) fs::remove(mount.path() / name);
    }
}

// The save the bar would make, with the given version; the error text when it raised one.
std::optional<std::string> RunSave(Save save, const SaveVersion& v, ProfileFile& settings, History& history) {
    try {
        switch (save) {
        case Save::Settings:
            SaveSettings(settings, v.settings, v.engine, v.btnHint, v.customURL, DateFormat);
            break;
        case Save::History:
            for (auto it = v.history.rbegin(); it != v.history.rend(); ++it) history.RecordSearch(*it);
            history.SaveHistory();
            break;
        case Save::ClearHistory:
            history.ClearHistory();
            break;
        }
    } catch (const AppError& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

fs::path FileOf(const fs::path& appDir, Save save) {
    return appDir / (save == Save::Settings ? SettingsFileName : HistoryFileName);
}

class UnwritableAppDir : public ::testing::TestWithParam<Case> {};

TEST_P(UnwritableAppDir, SaveFailsWithItsTextAndTheFileOnDiskStaysWhole) {
    const Case& c = GetParam();
    PrivateMount mount;
    // Room for the two files and a little more; few inodes, so that running out of them is quick.
    QUILLET_MOUNT_OR_SKIP(mount, "size=256k,nr_inodes=64,mode=0700");
    const fs::path appDir = mount.path();
    const SaveVersion old = MakeVersion(0);
    const SaveVersion next = MakeVersion(1);
    SaveHistoryVersion(appDir, old);
    SaveSettingsVersion(appDir, old);
    const std::string oldHistory = TempFolder::Read(appDir / HistoryFileName);
    const std::string oldSettings = TempFolder::Read(appDir / SettingsFileName);

    // The bar opens both files at start, long before the trouble begins.
    ProfileFile settings = OpenSettings(appDir);
    History history(appDir / HistoryFileName);
    history.LoadHistory();
    ASSERT_EQ(history.entries(), old.history);

    if (c.trouble == Trouble::ReadOnly) {
        const std::string why = mount.RemountReadOnly();
        if (!why.empty()) GTEST_SKIP() << why;
    } else {
        const std::string why = Exhaust(appDir, c.trouble);
        ASSERT_TRUE(why.empty()) << why;
    }
    const std::vector<std::string> namesBefore = NamesIn(appDir);

    const std::optional<std::string> error = RunSave(c.save, next, settings, history);
    const fs::path file = FileOf(appDir, c.save);
    if (c.error != nullptr) {
        EXPECT_EQ(error, std::string(c.error) + " " + file.string());
    } else {
        EXPECT_EQ(error, std::nullopt);
    }
    if (c.save == Save::ClearHistory) {
        EXPECT_TRUE(history.entries().empty()) << "the list in memory is cleared anyway";
    }

    // What was on disk is still there, byte for byte, and no temporary file is left behind.
    if (!c.changesFile) {
        EXPECT_EQ(TempFolder::Read(appDir / HistoryFileName), oldHistory);
        EXPECT_EQ(TempFolder::Read(appDir / SettingsFileName), oldSettings);
    }
    EXPECT_EQ(NamesIn(appDir), namesBefore);
    const ProfileFile reread = OpenSettings(appDir);
    EXPECT_EQ(LoadSettings(reread, DateFormat, {}).numSearches,
              (c.save == Save::Settings && c.changesFile ? next : old).settings.numSearches);

    // With room again, the very same objects save.
    Relieve(mount, c.trouble);
    EXPECT_EQ(RunSave(c.save, next, settings, history), std::nullopt);
    if (c.save == Save::Settings) {
        EXPECT_EQ(LoadSettings(OpenSettings(appDir), DateFormat, {}).numSearches, next.settings.numSearches);
    } else {
        History reloaded(appDir / HistoryFileName);
        reloaded.LoadHistory();
        EXPECT_EQ(reloaded.entries().empty(), c.save == Save::ClearHistory);
    }
}

// "Cannot create file" and "Unable to write to" are the texts of the bar's error box (which adds ".").
const Case Cases[] = {
    {"NoSpace_Settings", Trouble::NoSpace, Save::Settings, "Unable to write to", false},
    {"NoSpace_HistoryAtExit", Trouble::NoSpace, Save::History, nullptr, false},
    // An empty file needs no room for data: clearing still works on a full disk.
    {"NoSpace_ClearHistory", Trouble::NoSpace, Save::ClearHistory, nullptr, true},
    {"NoInodes_Settings", Trouble::NoInodes, Save::Settings, "Unable to write to", false},
    {"NoInodes_HistoryAtExit", Trouble::NoInodes, Save::History, nullptr, false},
    {"NoInodes_ClearHistory", Trouble::NoInodes, Save::ClearHistory, "Cannot create file", false},
    {"ReadOnly_Settings", Trouble::ReadOnly, Save::Settings, "Unable to write to", false},
    {"ReadOnly_HistoryAtExit", Trouble::ReadOnly, Save::History, nullptr, false},
    {"ReadOnly_ClearHistory", Trouble::ReadOnly, Save::ClearHistory, "Cannot create file", false},
};

INSTANTIATE_TEST_SUITE_P(Trouble, UnwritableAppDir, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A read-only AppDir still gives the bar everything that is on disk.
TEST(ReadOnlyAppDir, StartsWithWhatIsOnDisk) {
    PrivateMount mount;
    QUILLET_MOUNT_OR_SKIP(mount, "size=256k,mode=0700");
    const SaveVersion old = MakeVersion(0);
    SaveHistoryVersion(mount.path(), old);
    SaveSettingsVersion(mount.path(), old);
    const std::string why = mount.RemountReadOnly();
    if (!why.empty()) GTEST_SKIP() << why;

    History history(mount.path() / HistoryFileName);
    history.LoadHistory();
    EXPECT_EQ(history.entries(), old.history);
    const ProfileFile settings = OpenSettings(mount.path());
    EXPECT_EQ(LoadSettings(settings, DateFormat, {}).totalSecsSaved, old.settings.totalSecsSaved);
    EXPECT_EQ(LoadSavedEngine(settings).customURL, old.customURL);
}

} // namespace
} // namespace quillet::reliability
