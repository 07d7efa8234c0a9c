// A save that fails while the session ends: no box (the session would wait on it), told at the
// next start as the welcome's first step instead.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "forms/UnsavedAtSessionEnd.h"
#include "tests/forms/BarRig.h"

namespace quillet::test {
namespace {

namespace fs = std::filesystem;

const std::string Welcome = "Welcome to Quillet! Enter a query at any time.";

// What stands in the way of the save: a folder in the file's place (refused even to root), or a
// run-at-logon entry that cannot be written.
struct SessionEndCase {
    const char* name;
    std::vector<std::string> blockedFiles;
    bool runAtLogonFails;
    // What the next start names; "<dir>" is the bar's folder.
    std::string told;
};

void PrintTo(const SessionEndCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string Expand(std::string text, const std::string& dir)
{
    const std::string key = "<dir>";
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at))
        text.replace(at, key.size(), dir);
    return text;
}

class SessionEndSaveFailure : public ::testing::TestWithParam<SessionEndCase> {};

TEST_P(SessionEndSaveFailure, ShowsNoBoxAndIsToldOnceAtTheNextStart)
{
    const SessionEndCase& c = GetParam();
    BarRig rig;
    TfrmMain& bar = rig.Create();
    rig.Type("late query");
    rig.Enter();
    for (const std::string& name : c.blockedFiles) {
        fs::remove(rig.Path(name));
        fs::create_directory(rig.Path(name));
    }
    rig.failRunAtLogon = c.runAtLogonFails;
    rig.boxes.calls.clear();

    // The whole end of a session, as Windows sends it: the question, the end, the destruction.
    EXPECT_TRUE(bar.QueryEndSession());
    bar.EndSession(true);
    bar.FormDestroy();

    EXPECT_TRUE(rig.boxes.calls.empty()) << rig.boxes.calls.front().text;
    EXPECT_TRUE(rig.window.closed);
    EXPECT_TRUE(rig.Exists(UnsavedMarkerName));

    // The user clears the way; the next start tells what was lost, then welcomes as ever.
    for (const std::string& name : c.blockedFiles)
        fs::remove(rig.Path(name));
    rig.failRunAtLogon = false;
    rig.bar.reset();
    rig.Create();
    EXPECT_EQ(rig.edtSearch.text, Expand(c.told, rig.appDir));
    EXPECT_TRUE(rig.Timer1.enabled);
    EXPECT_FALSE(rig.Exists(UnsavedMarkerName));
    rig.bar->Timer1Timer();
    EXPECT_EQ(rig.edtSearch.text, Welcome);
    EXPECT_TRUE(rig.boxes.calls.empty());

    // Told once.
    rig.bar.reset();
    rig.Create();
    EXPECT_EQ(rig.edtSearch.text, Welcome);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, SessionEndSaveFailure,
    ::testing::Values(
        SessionEndCase{"Settings", {"settings.ini"}, false,
                       "Quillet could not save <dir>settings.ini when the last session ended."},
        SessionEndCase{"History", {"history.dat"}, false,
                       "Quillet could not save <dir>history.dat when the last session ended."},
        SessionEndCase{"RunAtLogon", {}, true,
                       "Quillet could not save the run-at-logon entry when the last session ended."},
        SessionEndCase{"SettingsAndHistory", {"settings.ini", "history.dat"}, false,
                       "Quillet could not save <dir>settings.ini and <dir>history.dat when the last session ended."}),
    [](const auto& info) { return std::string(info.param.name); });

// Refused when the session asked, saved when it ended: nothing is told.
TEST(SessionEndSave, ALaterSaveThatWorksLeavesNothingToTell)
{
    BarRig rig;
    TfrmMain& bar = rig.Create();
    fs::create_directory(rig.Path("settings.ini"));

    EXPECT_TRUE(bar.QueryEndSession());
    EXPECT_TRUE(rig.Exists(UnsavedMarkerName));
    fs::remove(rig.Path("settings.ini"));
    bar.EndSession(true);
    bar.FormDestroy();

    EXPECT_TRUE(rig.boxes.calls.empty());
    EXPECT_FALSE(rig.Exists(UnsavedMarkerName));
    EXPECT_TRUE(rig.Exists("settings.ini"));
    rig.bar.reset();
    rig.Create();
    EXPECT_EQ(rig.edtSearch.text, Welcome);
}

// An end called off leaves the bar running: its own exit shows its failures again, and what the
// session's question could not save is still told at the next start.
TEST(SessionEndSave, AnEndCalledOffShowsTheBoxesAgain)
{
    BarRig rig;
    TfrmMain& bar = rig.Create();
    fs::create_directory(rig.Path("settings.ini"));

    EXPECT_TRUE(bar.QueryEndSession());
    bar.EndSession(false);
    EXPECT_TRUE(rig.boxes.calls.empty());
    bar.FormDestroy();

    ASSERT_EQ(rig.boxes.calls.size(), 1u);
    EXPECT_EQ(rig.boxes.calls[0].text, "Unable to write to " + rig.Path("settings.ini") + ".");
    fs::remove(rig.Path("settings.ini"));
    rig.bar.reset();
    rig.Create();
    EXPECT_EQ(rig.edtSearch.text,
              "Quillet could not save " + rig.Path("settings.ini") + " when the last session ended.");
}

// A folder that cannot be written takes no marker; the history's folder, when another, does.
TEST(SessionEndSave, TheMarkerGoesWhereItCanBeWritten)
{
    BarRig rig;
    rig.Write("blocker", "not a folder");
    fs::create_directory(rig.Path("state"));
    const std::string settings = rig.Path("blocker") + "/settings.ini";
    UserFiles files = UserFiles::In(rig.appDir);
    files.settings = settings;
    files.history = rig.Path("state") + "/history.dat";
    rig.userFiles = files;
    TfrmMain& bar = rig.Create();
    rig.boxes.calls.clear();

    EXPECT_TRUE(bar.QueryEndSession());
    bar.EndSession(true);
    bar.FormDestroy();

    EXPECT_TRUE(rig.boxes.calls.empty());
    EXPECT_TRUE(rig.Exists(std::string("state/") + UnsavedMarkerName));
    rig.bar.reset();
    rig.Create();
    EXPECT_EQ(rig.edtSearch.text, "Quillet could not save " + settings + " when the last session ended.");
}

// A file of that name that is not a marker of ours is neither told nor removed.
TEST(SessionEndSave, AFolderInTheMarkersPlaceIsLeftAlone)
{
    BarRig rig;
    fs::create_directory(rig.Path(UnsavedMarkerName));
    rig.Create();
    EXPECT_EQ(rig.edtSearch.text, Welcome);
    EXPECT_TRUE(fs::is_directory(rig.Path(UnsavedMarkerName)));
}

} // namespace
} // namespace quillet::test
