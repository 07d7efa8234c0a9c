// The user's folders on Linux: the XDG base folders, made for the user only, and the check that
// sends the files there.
#include "platform/UserFolders.h"

#include "TestSupport.h"
#include "tests/support/Unprivileged.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace quillet {
namespace {

using test::ScopedEnv;
using test::TempFolder;

// Returns 0 when stat fails, so a missing folder can't pass for one with mode 0700. The mask keeps
// the setuid, setgid and sticky bits, so a stray one of those fails the comparison too.
unsigned ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(UserFolders, XdgFoldersAndTheirDefaults) {
    // A nullopt removes the variable while "" leaves it set but empty; both must end at the
    // defaults under HOME.
    const struct {
        const char* label;
        std::optional<std::string> config;
        std::optional<std::string> state;
        std::string expectedConfig;
        std::string expectedState;
    } rows[] = {
        {"set", "/x/config", "/x/state", "/x/config/quillet/", "/x/state/quillet/"},
        {"unset", std::nullopt, std::nullopt, "/home/u/.config/quillet/", "/home/u/.local/state/quillet/"},
        {"relative is ignored", "config", "state", "/home/u/.config/quillet/", "/home/u/.local/state/quillet/"},
        {"empty is ignored", "", "", "/home/u/.config/quillet/", "/home/u/.local/state/quillet/"},
    };
    ScopedEnv home("HOME", "/home/u");
    for (const auto& row : rows) {
        ScopedEnv config("XDG_CONFIG_HOME", row.config);
        ScopedEnv state("XDG_STATE_HOME", row.state);
        // Asked for anew in each row, after both variables are in place, because the folders are
        // worked out from the environment.
        const UserFolderSystem system = ThisUserFolderSystem();
        EXPECT_EQ(system.configDir, row.expectedConfig) << row.label;
        EXPECT_EQ(system.stateDir, row.expectedState) << row.label;
    }
}

TEST(UserFolders, MissingFoldersAreMadeForTheUserOnly) {
    TempFolder folder;
    const UserFolderSystem system = ThisUserFolderSystem();
    const std::string dir = (folder / "local" / "state" / "quillet").string() + "/";
    ASSERT_TRUE(system.createPrivateFolder(dir));
    // Each level is checked, not just the last: with a umask of 022, a plain recursive create
    // would leave the parents at 0755.
    for (const char* sub : {"local", "local/state", "local/state/quillet"})
        EXPECT_EQ(ModeOf((folder / sub).string()), 0700u) << sub;
    EXPECT_TRUE(system.createPrivateFolder(dir)) << "an existing folder is fine";

    // An existing folder on the way keeps its mode.
    std::filesystem::permissions(folder / "local", std::filesystem::perms(0755));
    ASSERT_TRUE(system.createPrivateFolder((folder / "local" / "other").string() + "/"));
    EXPECT_EQ(ModeOf((folder / "local").string()), 0755u);

    // A regular file in the middle of the path can't be entered whatever its mode, so this fails
    // for root as well.
    test::WriteFile(folder / "file", "not a folder");
    EXPECT_FALSE(system.createPrivateFolder((folder / "file" / "quillet").string() + "/"));
}

TEST(UserFolders, ReadOnlyProgramFolderSendsTheFilesToTheUsersFolders) {
    // Root may write to a folder whatever its mode bits say, so the 0555 below would prove nothing
    // there.
    if (!test::AsUnprivilegedUser()) return;
    TempFolder folder;
    const std::string program = (folder / "program").string() + "/";
    std::filesystem::create_directory(program);
    const UserFolderSystem system = ThisUserFolderSystem();
    EXPECT_TRUE(system.writable(program));
    EXPECT_EQ(test::NamesIn(program), std::vector<std::string>{}) << "the test file stayed";

    std::filesystem::permissions(program, std::filesystem::perms(0555));
    EXPECT_FALSE(system.writable(program));
    ScopedEnv config("XDG_CONFIG_HOME", (folder / "config").string());
    ScopedEnv state("XDG_STATE_HOME", (folder / "state").string());
    // Needs a fresh system: the one above took its folders before the XDG variables pointed into
    // the temporary folder.
    const UserFiles files = ChooseUserFiles(program, ThisUserFolderSystem());
    EXPECT_EQ(files.settings, (folder / "config/quillet/settings.ini").string());
    EXPECT_EQ(files.engines, (folder / "config/quillet/engines.ini").string());
    EXPECT_EQ(files.history, (folder / "state/quillet/history.dat").string());
    // Neither folder existed before, so choosing the files also has to create them.
    EXPECT_EQ(ModeOf((folder / "config/quillet").string()), 0700u);
    EXPECT_EQ(ModeOf((folder / "state/quillet").string()), 0700u);
    // The checks above are EXPECTs, so the mode is put back even when one of them fails.
    std::filesystem::permissions(program, std::filesystem::perms(0755));
}

} // namespace
} // namespace quillet
