/*
 * Runs DirectorySearchProbe on real temporary folders and checks which texts it accepts as naming
 * a file and which path it gives back. A table covers the yes-or-no answer; separate tests cover
 * the returned path, a wildcard that matches both a file and a folder, symbolic links and
 * unreadable folders. Each test builds its own folder, and those that use relative texts make it
 * the current folder first.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "core/FileProbe.h"
#include "tests/support/TempFolder.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// A folder with two files, a folder and a nested file:
//   alpha.txt  Gamma.dat  beta/  beta/inner.txt  only-dir/
class FileProbeFolder {
public:
    FileProbeFolder() {
        TempFolder::Write(folder / "alpha.txt", "a");
        TempFolder::Write(folder / "Gamma.dat", "g");
        fs::create_directory(folder / "beta");
        TempFolder::Write(folder / "beta" / "inner.txt", "i");
        fs::create_directory(folder / "only-dir");
    }
    TempFolder folder;
};

#ifdef _WIN32
// The OtherLetterCase row takes its expected answer from this. The WildcardCase row does not: it
// expects no match on either platform.
constexpr bool CaseSensitiveFileNames = false;
#else
constexpr bool CaseSensitiveFileNames = true;
#endif

// The text is a std::string rather than a C string so that a row can hold a NUL: EmbeddedNul
// passes all 14 bytes, and cutting it at the NUL would leave "alpha.txt", which exists.
struct ProbeRow {
    const char* label;
    std::string text; // "@/" stands for the test folder
    bool file;
};

// Short, stable names in test listings.
void PrintTo(const ProbeRow& r, std::ostream* os) { *os << r.label; }

const ProbeRow Rows[] = {
    {"FullPathToFile", "@/alpha.txt", true},
    {"FullPathToFolder", "@/beta", false},
    {"NestedFile", "@/beta/inner.txt", true},
    {"Missing", "@/nothing.txt", false},
    {"TrailingSeparator", "@/beta/", false},
    {"ThroughAFile", "@/alpha.txt/x", false},
    {"OtherLetterCase", "@/ALPHA.TXT", !CaseSensitiveFileNames},
    {"StarMatchesFile", "@/alp*", true},
    {"StarExtension", "@/*.dat", true},
    {"QuestionMarks", "@/Gamma.???", true},
    {"QuestionTooShort", "@/Gamma.??", false},
    {"WildcardMatchesFolder", "@/bet?", false},
    {"WildcardFolderOnly", "@/only-*", false},
    {"WildcardNoMatch", "@/zz*", false},
    {"WildcardCase", "@/gamma*", false},
    {"StarInsideName", "@/a*t", true},
    {"WildcardInNestedFolder", "@/beta/*.txt", true},
    {"WildcardInMissingFolder", "@/none/*", false},
    {"StarAloneSeesDotFolders", "@/*", false},
    {"DotStar", "@/.*", false},
    {"DotDot", "@/beta/..", false},
    {"RelativeFile", "alpha.txt", true},
    {"RelativeNested", "beta/inner.txt", true},
    {"RelativeWildcard", "a*b", false},
    {"RelativeWildcardMatch", "*a.t?t", true},
    {"RelativeFolder", "beta", false},
    {"Empty", "", false},
    {"Spaces", "   ", false},
    {"Query", "cats and dogs", false},
    {"Address", "http://www.example.org/?q=a*b", false},
    {"EmbeddedNul", std::string("alpha.txt\0junk", 14), false},
    {"VeryLong", std::string(100'000, 'x'), false},
    {"VeryLongWildcard", std::string(5'000, 'x') + "/*", false},
    {"ManySeparators", std::string(10'000, '/') + "x*", false},
};

// Each row runs as a test of its own, named by its label, so labels must be unique and made of
// characters GoogleTest accepts in names.
class DirectorySearchTable : public ::testing::TestWithParam<ProbeRow> {};

TEST_P(DirectorySearchTable, Answers) {
    FileProbeFolder scene;
    // Declared after the scene and so destroyed before it. The rows without "@/" resolve against
    // this folder.
    test::CurrentFolder inside(scene.folder.path());
    std::string text = GetParam().text;
    // Drops the slash along with the "@": appending "/alpha.txt" to a path would replace the
    // folder instead of extending it. A trailing separator, as in "@/beta/", survives the join.
    if (text.rfind("@/", 0) == 0) text = (scene.folder.path() / text.substr(2)).string();
    EXPECT_EQ(DirectorySearchProbe().NamesExistingFile(text), GetParam().file) << text;
}

INSTANTIATE_TEST_SUITE_P(Cases, DirectorySearchTable, ::testing::ValuesIn(Rows),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(DirectorySearch, FindsTheMatchedFileByItsFullPath) {
    // What gets revealed is the file found, not the text typed.
    FileProbeFolder scene;
    test::CurrentFolder inside(scene.folder.path());
    const fs::path base = scene.folder.path();
    // The second text goes through "..", and the path must come back without it. In the last,
    // "in?er.*" has to match within beta, not in the current folder.
    const struct {
        std::string text;
        fs::path found;
    } cases[] = {
        {"alpha.txt", base / "alpha.txt"},
        {"beta/../beta/inner.txt", base / "beta" / "inner.txt"},
        {"*.dat", base / "Gamma.dat"},
        {(base / "beta" / "in?er.*").string(), base / "beta" / "inner.txt"},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> found = DirectorySearchProbe().FindFile(c.text);
        // Stops the test here on an empty answer, as the next line dereferences it.
        ASSERT_TRUE(found.has_value()) << c.text;
        EXPECT_EQ(fs::path(*found), c.found.lexically_normal()) << c.text;
    }
    // An existing folder yields no path at all, not the path of the folder.
    EXPECT_FALSE(DirectorySearchProbe().FindFile("beta").has_value());
}

TEST(DirectorySearch, FirstEntryFoundDecides) {
    // Files and folders both match: the answer is that of whichever the listing yields first.
    FileProbeFolder scene;
    fs::create_directory(scene.folder / "match-dir");
    TempFolder::Write(scene.folder / "match-file", "f");
    std::string first;
    // Listing order is unspecified, so the test reads it from the same folder instead of assuming
    // one. If match-dir comes first, the expected answer is false even though match-file exists.
    for (const auto& e : fs::directory_iterator(scene.folder.path())) {
        const std::string name = e.path().filename().string();
        if (name.rfind("match-", 0) == 0) {
            first = name;
            break;
        }
    }
    // Without this, a listing that showed neither entry would pass as an expected false.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(DirectorySearchProbe().NamesExistingFile((scene.folder / "match-*").string()), first == "match-file");
}

#ifndef _WIN32 // links and permission bits are POSIX matters
TEST(DirectorySearch, LinksFollowTheirTargets) {
    FileProbeFolder scene;
    fs::create_symlink(scene.folder / "alpha.txt", scene.folder / "to-file");
    fs::create_directory_symlink(scene.folder / "beta", scene.folder / "to-folder");
    const DirectorySearchProbe probe;
    EXPECT_TRUE(probe.NamesExistingFile((scene.folder / "to-file").string()));
    EXPECT_FALSE(probe.NamesExistingFile((scene.folder / "to-folder").string()));
    // The wildcard fits to-folder but not to-file, so a link to a folder must be refused when
    // found by search as well as by name.
    EXPECT_FALSE(probe.NamesExistingFile((scene.folder / "to-fold?r").string()));
}

// "real/link/../f" is where the kernel finds it: beside the link's target. Both folders hold an
// "f", so a path resolved by text would reveal the wrong one.
TEST(DirectorySearch, FoundPathFollowsLinksBeforeDotDot) {
    TempFolder scene;
    fs::create_directories(scene / "real");
    fs::create_directories(scene / "elsewhere" / "deep");
    // The contents are labels for the reader; the test compares paths and does not open the files.
    TempFolder::Write(scene / "real" / "f", "wrong");
    TempFolder::Write(scene / "elsewhere" / "f", "right");
    TempFolder::Write(scene / "elsewhere" / "only-here", "x");
    // With this link, real/link/.. is elsewhere, whereas removing "link/.." as text would leave
    // real.
    fs::create_directory_symlink(scene / "elsewhere" / "deep", scene / "real" / "link");
    // Canonical because the temporary folder's own path may run through a link, and the comparison
    // below does not resolve links.
    const fs::path right = fs::canonical(scene / "elsewhere");
    test::CurrentFolder inside(scene.path());
    // The only-here rows catch text-based resolving in another way: real has no such file, so
    // nothing would be found. The last row climbs from deep to elsewhere to the scene and then
    // enters real, so there the file in real is the correct one.
    const struct {
        std::string text;
        fs::path found;
    } cases[] = {
        {(scene / "real" / "link" / ".." / "f").string(), right / "f"},
        {"real/link/../f", right / "f"},
        {"real/link/../o*-here", right / "only-here"},
        {"real/link/../only-here", right / "only-here"},
        {"real/./link/../../real/f", fs::canonical(scene / "real") / "f"},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> found = DirectorySearchProbe().FindFile(c.text);
        ASSERT_TRUE(found.has_value()) << c.text;
        EXPECT_EQ(fs::path(*found), c.found) << c.text;
    }
}

TEST(DirectorySearch, UnreadableFolderIsNoFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
    FileProbeFolder scene;
    // With no permissions the folder can be neither listed nor passed through, which covers the
    // wildcard and the plain name below.
    fs::permissions(scene.folder / "beta", fs::perms::none);
    const DirectorySearchProbe probe;
    EXPECT_FALSE(probe.NamesExistingFile((scene.folder / "beta" / "*.txt").string()));
    EXPECT_FALSE(probe.NamesExistingFile((scene.folder / "beta" / "inner.txt").string()));
    // Gives access back so that the folder's contents can be deleted. The checks above are EXPECT,
    // not ASSERT, so a failure still reaches this line.
    fs::permissions(scene.folder / "beta", fs::perms::owner_all);
}
#endif

} // namespace
} // namespace quillet
