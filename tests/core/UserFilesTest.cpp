/*
 * Checks where ChooseUserFiles puts the settings, engines, history and readme files. Each table
 * row gives a program folder, two user folders and how the system answers; the test turns the row
 * into callbacks that answer from it and log the folders they were asked about. The chosen paths
 * and the logged requests are then compared with the row, so a new case is a new row.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "core/UserFiles.h"

namespace quillet {
namespace {

struct PlaceRow {
    const char* label;
    std::string programDir;
    bool programDirWritable;
    std::string configDir;
    std::string stateDir;
    std::set<std::string> existing;   // files already there
    bool foldersCanBeMade;
    UserFiles expected;
    std::vector<std::string> created; // folders asked for, in order
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in PlaceRow's namespace; a
// failing row then prints its label instead of the struct's bytes.
void PrintTo(const PlaceRow& r, std::ostream* os) { *os << r.label; }

// The trailing slash matters, since rows append bare file names: Config + "settings.ini" gives
// /home/u/.config/quillet/settings.ini. Both strings must stay above PlaceRows, which is built
// from them at start-up in order of definition.
const std::string Config = "/home/u/.config/quillet/";
const std::string State = "/home/u/.local/state/quillet/";

const PlaceRow PlaceRows[] = {
    {"PortableCopyKeepsEverythingBesideIt", "/home/u/quillet/", true, Config, State, {"/home/u/quillet/readme.txt"}, true,
     UserFiles::In("/home/u/quillet/"), {}},
    {"SystemInstallUsesTheUsersFolders", "/opt/quillet/", false, Config, State, {"/opt/quillet/readme.txt"}, true,
     {Config + "settings.ini", Config + "engines.ini", State + "history.dat", "/opt/quillet/readme.txt"}, {Config, State}},
    {"PackageReadmeUnderShareDoc", "/usr/bin/", false, Config, State, {"/usr/share/doc/quillet/readme.txt"}, true,
     {Config + "settings.ini", Config + "engines.ini", State + "history.dat", "/usr/share/doc/quillet/readme.txt"},
     {Config, State}},
    {"ReadmeBesideTheProgramComesFirst", "/usr/local/bin/", true, Config, State,
     {"/usr/local/bin/readme.txt", "/usr/local/share/doc/quillet/readme.txt"}, true, UserFiles::In("/usr/local/bin/"), {}},
    {"NoReadmeAnywhereNamesTheOneBesideIt", "/usr/bin/", false, Config, State, {}, true,
     {Config + "settings.ini", Config + "engines.ini", State + "history.dat", "/usr/bin/readme.txt"}, {Config, State}},
    {"OneUserFolderIsMadeOnce", "C:\\Program Files\\Quillet\\", false, "C:\\Users\\u\\AppData\\Roaming\\Quillet\\",
     "C:\\Users\\u\\AppData\\Roaming\\Quillet\\", {}, true,
     {"C:\\Users\\u\\AppData\\Roaming\\Quillet\\settings.ini", "C:\\Users\\u\\AppData\\Roaming\\Quillet\\engines.ini",
      "C:\\Users\\u\\AppData\\Roaming\\Quillet\\history.dat", "C:\\Program Files\\Quillet\\readme.txt"},
     {"C:\\Users\\u\\AppData\\Roaming\\Quillet\\"}},
    // The save that fails there says so, at exit, as it does for an unwritable program folder.
    {"UserFolderThatCannotBeMadeIsStillTheOne", "/usr/bin/", false, Config, State, {}, false,
     {Config + "settings.ini", Config + "engines.ini", State + "history.dat", "/usr/bin/readme.txt"}, {Config, State}},
    {"NoUserFoldersLeavesTheProgramFolder", "/usr/bin/", false, "", "", {}, true, UserFiles::In("/usr/bin/"), {}},
};

class ChooseUserFilesTable : public ::testing::TestWithParam<PlaceRow> {};

TEST_P(ChooseUserFilesTable, PlacesTheFiles) {
    const PlaceRow& r = GetParam();
    std::vector<std::string> asked;
    std::vector<std::string> created;
    UserFolderSystem system{r.configDir, r.stateDir,
                            [&](const std::string& dir) {
                                asked.push_back(dir);
                                return r.programDirWritable;
                            },
                            [&](const std::string& file) { return r.existing.count(file) != 0; },
                            [&](const std::string& dir) {
                                // Logged before answering, so a refused attempt counts too:
                                // UserFolderThatCannotBeMadeIsStillTheOne gets false and still
                                // expects {Config, State}.
                                created.push_back(dir);
                                return r.foldersCanBeMade;
                            }};
    const UserFiles files = ChooseUserFiles(r.programDir, system);
    EXPECT_EQ(files.settings, r.expected.settings);
    EXPECT_EQ(files.engines, r.expected.engines);
    EXPECT_EQ(files.history, r.expected.history);
    EXPECT_EQ(files.readme, r.expected.readme);
    // Order and repeats count: where both user folders are the same path, the row lists it once,
    // and a second request would fail it.
    EXPECT_EQ(created, r.created);
    // Passes when nothing was asked; it limits which folder may be probed, not whether one is.
    for (const std::string& dir : asked) EXPECT_EQ(dir, r.programDir) << "only the program's folder is tried";
}

// The label ends the test's name, so labels must be unique and hold just letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ChooseUserFilesTable, ::testing::ValuesIn(PlaceRows),
                         [](const ::testing::TestParamInfo<PlaceRow>& info) { return std::string(info.param.label); });

} // namespace
} // namespace quillet
