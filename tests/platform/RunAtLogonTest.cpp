// Run at logon: the XDG autostart entry, checked with a real desktop-entry launcher (gio).
#include "platform/RunAtLogon.h"
#include "platform/linux/XdgAutostart.h"

#include "core/AppError.h"

#include "TestSupport.h"
#include "tests/support/Unprivileged.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace quillet {
namespace {

using namespace std::chrono_literals;
using test::ScopedEnv;
using test::TempFolder;

// Points HOME and XDG_CONFIG_HOME into a temporary folder, so that the tests do not touch the
// autostart entry of whoever runs them. The members depend on their order: config_ is built from
// home_, and the two variables from both, so home_ must stay first.
class RunAtLogon : public ::testing::Test {
protected:
    std::filesystem::path Entry() const { return config_ / "autostart" / "QuilletBar.desktop"; }

    TempFolder home_;
    std::filesystem::path config_ = home_ / "config";
    ScopedEnv homeEnv_{"HOME", home_.path().string()};
    ScopedEnv configEnv_{"XDG_CONFIG_HOME", config_.string()};
};

TEST_F(RunAtLogon, FlagOnWritesTheEntryFlagOffRemovesIt) {
    SetRunAtLogon(true, "/opt/quillet/quillet");
    // Compared as a whole, so a changed key, order or line end fails here, and not just a wrong
    // Exec line. The autostart folder did not exist before the call; writing the entry creates it.
    EXPECT_EQ(test::ReadFile(Entry()),
              "[Desktop Entry]\nType=Application\nName=Quillet\nComment=Desktop search bar\n"
              "Exec=\"/opt/quillet/quillet\"\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
    // Rewritten with the current path at every exit.
    SetRunAtLogon(true, "/usr/local/bin/quillet");
    EXPECT_NE(test::ReadFile(Entry()).find("Exec=\"/usr/local/bin/quillet\"\n"), std::string::npos);
    SetRunAtLogon(false, "/usr/local/bin/quillet");
    EXPECT_FALSE(std::filesystem::exists(Entry()));
    SetRunAtLogon(false, "/usr/local/bin/quillet"); // nothing to remove: fine
    // Nothing but the entry was ever in the folder: no temporary files left behind.
    EXPECT_TRUE(std::filesystem::is_empty(config_ / "autostart"));
}

TEST_F(RunAtLogon, DefaultsToTheAutostartFolderInHome) {
    // Undoes the fixture's setting for this test, which leaves HOME to decide. The path is worked
    // out when the functions are called, not once at start-up.
    ScopedEnv unset("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(AutostartFile(), home_ / ".config/autostart/QuilletBar.desktop");
    SetRunAtLogon(true, "/opt/q");
    EXPECT_TRUE(std::filesystem::exists(home_ / ".config/autostart/QuilletBar.desktop"));
}

// The two suites use the fields differently. DesktopExec takes `program` as a full path and `exec`
// as the expected value; AutostartLaunch takes `program` as the name of a folder to create and
// ignores `exec`.
struct ExecCase {
    const char* name;
    std::string program;
    std::string exec;
};

class DesktopExec : public ::testing::TestWithParam<ExecCase> {};

TEST_P(DesktopExec, QuotesAndEscapes) { EXPECT_EQ(DesktopExecValue(GetParam().program), GetParam().exec); }

// Two layers of escaping meet here. Inside the double quotes a quote, dollar, backtick or
// backslash gets a backslash, and then backslashes are doubled for the desktop file's string
// format. So $ becomes \$ and then \\$, and a single backslash ends up as four. A newline becomes
// the two characters \n, and a percent sign is doubled because a single one starts a field code.
INSTANTIATE_TEST_SUITE_P(
    Paths, DesktopExec,
    ::testing::Values(ExecCase{"Plain", "/usr/bin/quillet", R"("/usr/bin/quillet")"},
                      ExecCase{"Space", "/opt/my apps/quillet", R"("/opt/my apps/quillet")"},
                      ExecCase{"Quote", "/a\"b/q", R"("/a\\"b/q")"},
                      ExecCase{"Dollar", "/a$HOME/q", R"("/a\\$HOME/q")"},
                      ExecCase{"Backtick", "/a`id`/q", R"("/a\\`id\\`/q")"},
                      ExecCase{"Backslash", "/a\\b/q", R"("/a\\\\b/q")"},
                      ExecCase{"Percent", "/100%/q", R"("/100%%/q")"},
                      ExecCase{"Newline", "/a\nb/q", R"("/a\nb/q")"},
                      ExecCase{"Tab", "/a\tb/q", R"("/a\tb/q")"},
                      ExecCase{"SingleQuoteAndSemicolon", "/a';b/q", R"("/a';b/q")"}),
    [](const auto& info) { return std::string(info.param.name); });

// The entry, as a real launcher reads it, starts exactly our program.
class AutostartLaunch : public RunAtLogon, public ::testing::WithParamInterface<ExecCase> {};

TEST_P(AutostartLaunch, StartsExactlyThisProgram) {
    // "command -v" is built into the shell and is no program of its own, hence the detour through
    // sh.
    if (test::RunProgram({"sh", "-c", "command -v gio"}) != 0) GTEST_SKIP() << "gio (libglib2.0-bin) is not installed";
    const std::filesystem::path folder = home_ / GetParam().program;
    std::filesystem::create_directories(folder);
    const std::filesystem::path program = folder / "bar";
    const std::filesystem::path record = home_ / "started";
    // The script records the path it was started by, $0. It writes to a .tmp file and renames
    // that, so the wait below cannot see `record` while it is still empty or half written.
    test::WriteFile(program, "#!/bin/sh\nprintf '%s' \"$0\" > '" + record.string() + ".tmp' && mv '" + record.string() + ".tmp' '" + record.string() + "'\n", 0755);

    SetRunAtLogon(true, program.string());
    ASSERT_EQ(test::RunProgram({"gio", "launch", Entry().string()}), 0);
    // gio's exit status tells that the launch went through, not that the script has finished, so
    // the record is waited for.
    ASSERT_TRUE(test::SpinUntil([&] { return std::filesystem::exists(record); }));
    EXPECT_EQ(test::ReadFile(record), program.string());
}

// Names that break if a layer of escaping is lost: "a$HOME" would be expanded, "a`id`" run as a
// command, and "a';touch x;'" would end a single-quoted string.
INSTANTIATE_TEST_SUITE_P(
    Paths, AutostartLaunch,
    ::testing::Values(ExecCase{"Space", "my apps", ""}, ExecCase{"Quote", "a\"b", ""},
                      ExecCase{"Dollar", "a$HOME", ""}, ExecCase{"Backtick", "a`id`", ""},
                      ExecCase{"Backslash", "a\\b", ""}, ExecCase{"Newline", "a\nb", ""},
                      ExecCase{"Shell", "a';touch x;'", ""}, ExecCase{"NonAscii", "Größe ✓", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A failed write is reported with the registry's words; a failed removal is not.
struct Blocked {
    const char* name;
    std::function<void(const std::filesystem::path& config)> block;
    bool unprivileged = false; // permission bits: run as "nobody" when run as root
};

void PrintTo(const Blocked& b, std::ostream* os) { *os << b.name; }

class AutostartBlocked : public RunAtLogon, public ::testing::WithParamInterface<Blocked> {};

TEST_P(AutostartBlocked, FailedWriteRaisesTheErrorText) {
    // Root is not held back by permission bits, so as root the read-only folder would accept the
    // write and no error would come.
    if (GetParam().unprivileged && !test::AsUnprivilegedUser()) return;
    GetParam().block(config_);
    if (IsSkipped()) return;
    try {
        SetRunAtLogon(true, "/opt/q");
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        EXPECT_STREQ(e.what(), "Failed to set data for 'QuilletBar'");
    }
    // The obstacle is still in place, so the removal cannot do its work either; it has to stay
    // quiet all the same.
    EXPECT_NO_THROW(SetRunAtLogon(false, "/opt/q"));
}

// Three ways for the write to fail: the autostart folder cannot be made because a file has its
// name, the entry's name is taken by a folder that is not empty and so cannot be replaced by a
// file, and mode 0555 lets no new file be created.
INSTANTIATE_TEST_SUITE_P(
    Folders, AutostartBlocked,
    ::testing::Values(
        Blocked{"AutostartIsAFile", [](const auto& c) {
                    std::filesystem::create_directories(c);
                    test::WriteFile(c / "autostart", "");
                }},
        Blocked{"EntryIsAFolderWithContent", [](const auto& c) {
                    std::filesystem::create_directories(c / "autostart/QuilletBar.desktop/x");
                }},
        Blocked{"ReadOnlyFolder", [](const auto& c) {
                    std::filesystem::create_directories(c / "autostart");
                    ::chmod((c / "autostart").c_str(), 0555);
                }, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunAtLogon, FailedWriteLeavesNothingBehind) {
    // The entry's own name becomes a folder with something in it, while the autostart folder
    // around it stays writable, so a temporary file can still be created there before the write
    // fails.
    std::filesystem::create_directories(Entry() / "keep");
    EXPECT_THROW(SetRunAtLogon(true, "/opt/new"), AppError);
    // Only what was there: the temporary file of the failed write is gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(config_ / "autostart"), {}), 1);
    EXPECT_TRUE(std::filesystem::exists(Entry() / "keep"));
}

} // namespace
} // namespace quillet
