// How writes change a profile file: in place, new key, new section, new file, failures.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/AppError.h"
#include "settings/ProfileFile.h"
#include "tests/support/TempFolder.h"

namespace quillet {
namespace {

using test::TempFolder;
using namespace std::string_literals;

struct WriteCase {
    const char* label;
    std::string before; // empty: no file at all
    const char* section;
    const char* key;
    std::string value;
    std::string after;
};

std::ostream& operator<<(std::ostream& os, const WriteCase& c) { return os << c.label; }

class WriteTable : public ::testing::TestWithParam<WriteCase> {};

// The whole file is compared, so every line not meant to change must come back byte for byte.
TEST_P(WriteTable, FileAfterOneWrite) {
    TempFolder dir;
    const WriteCase& c = GetParam();
    const auto path = dir / "test.ini";
    if (!c.before.empty()) TempFolder::Write(path, c.before);
    ProfileFile f(path);
    f.WriteString(c.section, c.key, c.value);
    EXPECT_EQ(TempFolder::Read(path), c.after);
    // The value has to come back exactly, blanks included, both from the writer itself and from a
    // new parse of the disk: " padded " goes out in quotes and is read back without them.
    EXPECT_EQ(f.ReadString(c.section, c.key, "DEF"), c.value) << "reads back what it wrote";
    EXPECT_EQ(ProfileFile(path).ReadString(c.section, c.key, "DEF"), c.value) << "and so does a fresh reader";
}

// Holds the things a write must carry through untouched: a key before the first header, blanks
// around an equals sign and after a value, a line without an equals sign, and blank lines between
// sections and at the end.
const std::string Busy = "; settings\r\n"
                         "orphan=1\r\n"
                         "[Hotkey]\r\n"
                         "Ctrl=0\r\n"
                         "  Win =\t1  \r\n"
                         "junk without equals\r\n"
                         "\r\n"
                         "[QuilletBar]\r\n"
                         "SearchEngine=3\r\n"
                         "\r\n";

// A new key goes after the last line of its section that is not blank: Alt=1 lands below the junk
// line and above the blank one, so the gap before [QuilletBar] stays. New lines copy the file's
// own line end, and a last line without one gets it first. Quotes go around a value that has
// blanks or a VT at its ends or already looks quoted; quotes inside, as in a "b" c, need none. Of
// duplicate keys or sections the first is used.
INSTANTIATE_TEST_SUITE_P(
    Rules, WriteTable,
    ::testing::Values(
        WriteCase{"replace in place keeps blanks and every other line", Busy, "hotkey", "WIN", "0",
                  "; settings\r\norphan=1\r\n[Hotkey]\r\nCtrl=0\r\n  Win =\t0  \r\njunk without equals\r\n\r\n"
                  "[QuilletBar]\r\nSearchEngine=3\r\n\r\n"},
        WriteCase{"new key after the last line of its section, CR LF kept", Busy, "Hotkey", "Alt", "1",
                  "; settings\r\norphan=1\r\n[Hotkey]\r\nCtrl=0\r\n  Win =\t1  \r\njunk without equals\r\n"
                  "Alt=1\r\n\r\n[QuilletBar]\r\nSearchEngine=3\r\n\r\n"},
        WriteCase{"new key in the last section goes before trailing blank lines", Busy, "QuilletBar", "numSearches",
                  "4",
                  "; settings\r\norphan=1\r\n[Hotkey]\r\nCtrl=0\r\n  Win =\t1  \r\njunk without equals\r\n\r\n"
                  "[QuilletBar]\r\nSearchEngine=3\r\nnumSearches=4\r\n\r\n"},
        WriteCase{"new section at the end", Busy, "New", "k", "v", Busy + "[New]\r\nk=v\r\n"},
        WriteCase{"new file", "", "QuilletBar", "SearchEngine", "0", "[QuilletBar]\nSearchEngine=0\n"},
        WriteCase{"empty value replaced", "[S]\nk=\nj=2\n", "S", "k", "5", "[S]\nk=5\nj=2\n"},
        WriteCase{"blank value replaced", "[S]\nk=  \n", "S", "k", "5", "[S]\nk=5  \n"},
        WriteCase{"value replaced by empty", "[S]\nk=old\n", "S", "k", "", "[S]\nk=\n"},
        WriteCase{"quoted value replaced whole", "[S]\nk=\"old value\"\n", "S", "k", "new", "[S]\nk=new\n"},
        WriteCase{"header without a line end", "[S]", "S", "k", "v", "[S]\nk=v\n"},
        WriteCase{"last key without a line end", "[S]\nj=1", "S", "k", "v", "[S]\nj=1\nk=v\n"},
        WriteCase{"replace in the last line without a line end", "[S]\nk=1", "S", "k", "22", "[S]\nk=22"},
        WriteCase{"new section after a last line without a line end", "[S]\nj=1", "T", "k", "v",
                  "[S]\nj=1\n[T]\nk=v\n"},
        WriteCase{"CR-only line ends kept", "[S]\rj=1\r", "S", "k", "v", "[S]\rj=1\rk=v\r"},
        WriteCase{"first of duplicate keys updated", "[S]\nk=1\nK=2\n", "S", "k", "9", "[S]\nk=9\nK=2\n"},
        WriteCase{"first of duplicate sections updated", "[S]\nj=1\n[T]\n[s]\nk=2\n", "S", "k", "9",
                  "[S]\nj=1\nk=9\n[T]\n[s]\nk=2\n"},
        WriteCase{"comment inside the section stays above the new key", "[S]\nj=1\n; end\n\n[T]\n", "S", "k", "v",
                  "[S]\nj=1\n; end\nk=v\n\n[T]\n"},
        WriteCase{"empty section", "[S]\n[T]\n", "S", "k", "v", "[S]\nk=v\n[T]\n"},
        WriteCase{"value with blanks at its ends is quoted", "[S]\n", "S", "k", " padded ", "[S]\nk=\" padded \"\n"},
        WriteCase{"quoted-looking value is quoted again", "[S]\n", "S", "k", "'x'", "[S]\nk=\"'x'\"\n"},
        WriteCase{"inner quotes left alone", "[S]\n", "S", "k", "a \"b\" c", "[S]\nk=a \"b\" c\n"},
        WriteCase{"value with an equals sign", "[S]\n", "S", "k", "http://x/?q=*&a=b",
                  "[S]\nk=http://x/?q=*&a=b\n"},
        WriteCase{"key ended by a NUL updated in place", "[Hotkey]\nAlt\0=0\n"s, "Hotkey", "Alt", "1",
                  "[Hotkey]\nAlt\0=1\n"s},
        WriteCase{"NUL tail of a value replaced with it", "[Q]\nnumSearches=12\0\0"s, "Q", "numSearches", "13",
                  "[Q]\nnumSearches=13"},
        WriteCase{"form feed before the name kept", "[Hotkey]\n\fCtrl=0\n", "Hotkey", "Ctrl", "1",
                  "[Hotkey]\n\fCtrl=1\n"},
        WriteCase{"Ctrl-Z after the value kept", "[Hotkey]\r\nWin=0\x1A", "Hotkey", "Win", "1",
                  "[Hotkey]\r\nWin=1\x1A"},
        WriteCase{"section whose header has a second bracket is another one",
                  "[QuilletBar]]\nnumSearches=4\n[QuilletBar]\nnumSearches=40\n", "QuilletBar", "numSearches", "41",
                  "[QuilletBar]]\nnumSearches=4\n[QuilletBar]\nnumSearches=41\n"},
        WriteCase{"bare name given its value in place", "[S]\n  k  \nj=1\n", "S", "k", "2", "[S]\n  k=2  \nj=1\n"},
        WriteCase{"section name with a bracket", "[S]\n", "a]b", "k", "v", "[S]\n[a]b]\nk=v\n"},
        WriteCase{"value with a VT at its end is quoted", "[S]\n", "S", "k", "a\v", "[S]\nk=\"a\v\"\n"}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

TEST(ProfileWrite, LineBreaksInAValueCannotAddLines) {
    TempFolder dir;
    const auto path = dir / "test.ini";
    ProfileFile f(path);
    f.WriteString("S", "k", "a\r\n[Hotkey]\nWin=0");
    // CR and LF each become one blank, so the pair after a leaves two. What looked like a header
    // and a key stays inside the value of k, where it starts no line.
    EXPECT_EQ(TempFolder::Read(path), "[S]\nk=a  [Hotkey] Win=0\n");
    EXPECT_EQ(ProfileFile(path).ReadString("Hotkey", "Win", "DEF"), "DEF");
}

TEST(ProfileWrite, IntegersBooleansAndDatesAsText) {
    TempFolder dir;
    const auto path = dir / "test.ini";
    ProfileFile f(path);
    // Written as a subtraction because 2147483648 does not fit an int: the minus sign would be
    // applied only after the literal had taken a wider type.
    f.WriteInteger("S", "i", -2147483647 - 1);
    f.WriteBool("S", "t", true);
    f.WriteBool("S", "f", false);
    using namespace std::chrono;
    // The chrono operators join year, month and day; the pattern alone sets the order in the file,
    // so 5 March comes out as 05.03.2024.
    f.WriteDate("S", "d", 2024y / 3 / 5, ShortDateFormat{"%d.%m.%Y"});
    EXPECT_EQ(TempFolder::Read(path), "[S]\ni=-2147483648\nt=1\nf=0\nd=05.03.2024\n");
}

// Someone else's edit made while the bar runs survives the bar's writes.
TEST(ProfileWrite, StartsFromTheFileOnDisk) {
    TempFolder dir;
    const auto path = dir / "test.ini";
    TempFolder::Write(path, "[S]\na=1\n");
    // Created while the file holds only a, so the edit on the next line happens behind its back.
    ProfileFile f(path);
    TempFolder::Write(path, "[S]\na=1\nhand=made\n");
    // The write has to work from what the disk holds now; starting from the state at construction
    // it would save a and b and lose the hand line.
    f.WriteString("S", "b", "2");
    EXPECT_EQ(TempFolder::Read(path), "[S]\na=1\nhand=made\nb=2\n");
    EXPECT_EQ(f.ReadString("S", "hand", ""), "made");
}

TEST(ProfileWrite, ManyWritesKeepOneLinePerKey) {
    TempFolder dir;
    const auto path = dir / "test.ini";
    ProfileFile f(path);
    // Outside a batch each write goes through to the file. The first round adds both sections, the
    // next four replace the values in place, and i ends at 4.
    for (int i = 0; i < 5; ++i) {
        f.WriteInteger("S", "n", i);
        f.WriteInteger("T", "m", -i);
    }
    EXPECT_EQ(TempFolder::Read(path), "[S]\nn=4\n[T]\nm=-4\n");
}

// A batch reaches the disk whole at its commit, or not at all.
TEST(ProfileWrite, BatchReplacesTheFileOnceAtCommit) {
    TempFolder dir;
    const auto path = dir / "test.ini";
    TempFolder::Write(path, "[S]\na=1\n");
    ProfileFile f(path);

    f.BeginBatch();
    // Inside a batch the writes collect in memory, so the file read below still holds a=1.
    f.WriteString("S", "a", "2");
    f.WriteInteger("T", "n", 7);
    EXPECT_EQ(TempFolder::Read(path), "[S]\na=1\n");
    f.CommitBatch();
    EXPECT_EQ(TempFolder::Read(path), "[S]\na=2\n[T]\nn=7\n");
    EXPECT_EQ(f.ReadInteger("T", "n", 0), 7);

    f.BeginBatch();
    f.WriteString("S", "a", "3");
    f.DiscardBatch();
    EXPECT_EQ(TempFolder::Read(path), "[S]\na=2\n[T]\nn=7\n");
    f.WriteString("S", "a", "4"); // back to writing through
    // [T] from the earlier commit is still there, and a went from 2 to 4 with the discarded 3
    // never reaching the disk.
    EXPECT_EQ(TempFolder::Read(path), "[S]\na=4\n[T]\nn=7\n");
}

// ---- failures ---------------------------------------------------------------------------

struct FailCase {
    const char* label;
    std::filesystem::path rel; // inside the temp dir
};

std::ostream& operator<<(std::ostream& os, const FailCase& c) { return os << c.label; }

class WriteFailure : public ::testing::TestWithParam<FailCase> {};

TEST_P(WriteFailure, ThrowsUnableToWriteWithTheFullPath) {
    TempFolder dir;
    // All rows share this setup: a regular file where a path needs a folder, and an empty folder
    // where a path needs a file. The folder of the remaining row, missing, is never created.
    TempFolder::Write(dir / "plain", "not a folder");
    std::filesystem::create_directory(dir / "folder.ini");
    const auto path = dir / GetParam().rel;
    // Built outside the try block: a path that cannot be written is no error yet, and only the
    // write may throw.
    ProfileFile f(path);
    try {
        f.WriteString("S", "k", "v");
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + path.string());
    }
    EXPECT_EQ(TempFolder::Read(dir / "plain"), "not a folder");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.ini"));
    // An empty folder also shows that the failed write left no temporary file inside it.
    EXPECT_TRUE(std::filesystem::is_empty(dir / "folder.ini"));
}

INSTANTIATE_TEST_SUITE_P(Paths, WriteFailure,
                         ::testing::Values(FailCase{"parent is a regular file", "plain/settings.ini"},
                                           FailCase{"missing folder", "missing/settings.ini"},
                                           FailCase{"the file is a folder", "folder.ini"}),
                         [](const auto& info) { return "row" + std::to_string(info.index); });

TEST(ProfileWrite, RelativePathReportedInFull) {
    TempFolder dir;
    const auto previous = std::filesystem::current_path();
    // The current folder belongs to the whole process, so it is put back before the check below;
    // later tests would otherwise resolve relative paths from here.
    std::filesystem::current_path(dir.path());
    std::string message;
    try {
        // The relative path has to be resolved against the temp folder. If nothing throws, message
        // stays empty and the comparison at the end fails.
        ProfileFile f("missing/settings.ini");
        f.WriteString("S", "k", "v");
    } catch (const AppError& e) {
        message = e.what();
    }
    std::filesystem::current_path(previous);
    EXPECT_EQ(message, "Unable to write to " + (dir / "missing" / "settings.ini").string());
}

TEST(ProfileWrite, NamesThatCannotBeWrittenAreRefused) {
    TempFolder dir;
    const auto path = dir / "test.ini";
    ProfileFile f(path);
    // Written out, these names would not read back as given: an equals sign would end the key
    // early, a line break would split the line, a leading semicolon or bracket would make it a
    // comment or a header, and blanks, a form feed or a 1A at the ends would be trimmed.
    for (const auto& [section, key] : std::initializer_list<std::pair<const char*, const char*>>{
             {"S", "a=b"}, {"S", ""}, {"", "k"}, {"S", "k\n"}, {"S\r", "k"}, {"S", " k"}, {"S ", "k"},
             {"S", ";k"}, {"S", "[k"}, {"S", "\fk"}, {"S\x1A", "k"}}) {
        EXPECT_THROW(f.WriteString(section, key, "v"), std::invalid_argument) << section << "/" << key;
    }
    EXPECT_THROW(f.WriteString("S", "k\0x"s, "v"), std::invalid_argument) << "a NUL would end the name";
    // The names are checked before anything is written, so not even an empty file appears.
    EXPECT_FALSE(std::filesystem::exists(path));
}

// What follows a NUL could never be read back: it is not written.
TEST(ProfileWrite, ValueEndsAtANul) {
    TempFolder dir;
    const auto path = dir / "test.ini";
    ProfileFile f(path);
    // The s suffix passes all three characters; a plain literal would already stop at the NUL and
    // the test would prove nothing.
    f.WriteString("S", "k", "a\0b"s);
    EXPECT_EQ(TempFolder::Read(path), "[S]\nk=a\n");
}

} // namespace
} // namespace quillet
