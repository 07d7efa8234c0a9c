// Texts in any language: which line is UTF-8, how the earlier program's code page reads, and
// paths made from UTF-8 that reach the file system with their letters.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

#include "core/AtomicFile.h"
#include "core/CodePage.h"
#include "core/LegacyText.h"
#include "core/Utf8Path.h"
#include "tests/support/TempFolder.h"

namespace quillet {
namespace {

using test::TempFolder;

TEST(IsValidUtf8, TellsUtf8FromOtherBytes) {
    const struct {
        const char* bytes;
        bool valid;
    } rows[] = {
        {"", true},
        {"plain ASCII", true},
        {"caf\xC3\xA9", true},
        {"\xD0\x9F\xD1\x80\xD0\xB8 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80", true},
        {"caf\xE9", false},                  // code page 1252
        {"\x80 euro", false},                // a lone continuation byte
        {"\xC3", false},                     // cut short
        {"\xC3(", false},                    // no continuation
        {"\xC0\xAF", false},                 // overlong "/"
        {"\xE0\x80\xAF", false},             // overlong, three bytes
        {"\xED\xA0\x80", false},             // a surrogate
        {"\xF4\x90\x80\x80", false},         // beyond U+10FFFF
        {"\xEF\xBB\xBFmark", true},          // a mark is a character like any other
        {"\xE4\xF6\xFC\xDF", false},         // German in 1252, four letters
    };
    for (const auto& row : rows) EXPECT_EQ(IsValidUtf8(row.bytes), row.valid) << row.bytes;
}

TEST(Windows1252, ReadsEveryByte) {
    const struct {
        const char* bytes;
        const char* utf8;
    } rows[] = {
        {"caf\xE9", "caf\xC3\xA9"},
        {"\x80", "\xE2\x82\xAC"},            // euro
        {"\x8A\x9A\x9F", "\xC5\xA0\xC5\xA1\xC5\xB8"},
        {"\x93quoted\x94", "\xE2\x80\x9Cquoted\xE2\x80\x9D"},
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"}, // unassigned: C1 controls
        {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},
    };
    for (const auto& row : rows) EXPECT_EQ(Windows1252().ToUtf8(row.bytes), row.utf8) << row.bytes;
}

TEST(TextToUtf8, EachLineDecidesAndLineEndsStay) {
    const struct {
        const char* label;
        std::string text;
        std::string utf8;
    } rows[] = {
        {"all UTF-8", "a\xC3\xA9\r\nb\n", "a\xC3\xA9\r\nb\n"},
        {"all 1252", "caf\xE9\r\nna\xEFve", "caf\xC3\xA9\r\nna\xC3\xAFve"},
        {"mixed", "\xE9\n\xC3\xA9\r\xE9\r\n", "\xC3\xA9\n\xC3\xA9\r\xC3\xA9\r\n"},
        // "\xC3" alone on its line is 1252 "Ã"; with the next line it would have been UTF-8.
        {"a sequence never spans lines", "x\xC3\n\xA9y", "x\xC3\x83\n\xC2\xA9y"},
        {"empty lines", "\r\n\n\r", "\r\n\n\r"},
    };
    for (const auto& row : rows) EXPECT_EQ(TextToUtf8(row.text, Windows1252()), row.utf8) << row.label;
}

// A cut keeps whole characters: two units for one beyond the Basic Multilingual Plane.
TEST(LineToUtf8, CutsToUtf16UnitsOnACharacterBoundary) {
    const std::string face = "\xF0\x9F\x98\x80"; // U+1F600, a surrogate pair
    const std::string euro = "\xE2\x82\xAC";
    const struct {
        const char* label;
        std::string line;
        std::size_t units;
        std::string utf8;
    } rows[] = {
        {"short line whole", "abc", 5, "abc"},
        {"exactly the limit", "abcde", 5, "abcde"},
        {"ascii cut", "abcdef", 5, "abcde"},
        {"two-byte characters", "\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\xC3\xA9\xC3\xA9"},
        {"pair that does not fit is left out", "abcd" + face, 5, "abcd"},
        {"pair that fits", "abc" + face, 5, "abc" + face},
        {"zero", "abc", 0, ""},
        // 0x80 is the euro sign of the earlier program: three bytes each once read.
        {"earlier program's line", std::string(10, '\x80'), 4, euro + euro + euro + euro},
        {"earlier program's long line", std::string(1000, '\x80') + "\xC3\xA9", 300,
         [&] {
             std::string s;
             for (int i = 0; i < 300; ++i) s += euro;
             return s;
         }()},
        // Decided on the whole line: a byte that is not UTF-8 past the cut still makes it 1252.
        {"decided on the whole line", "\xC3\xA9" + std::string(100, 'a') + "\xE9", 1, "\xC3\x83"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(LineToUtf8(row.line, Windows1252(), row.units), row.utf8) << row.label;
}

// The folder's name travels as UTF-8 and must reach the file system in its letters, not as
// Latin-1 or the ANSI code page.
TEST(Utf8Path, FilesInAFolderNamedInAnyScriptAreFound) {
    TempFolder root;
    const std::string folderName = "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD0\xBC\xD0\xBC\xD0\xB0 \xE6\x97\xA5"; // Программа 日
    const std::string folder = Utf8FromPath(root.path()) + "/" + folderName;
    ASSERT_TRUE(std::filesystem::create_directory(PathFromUtf8(folder)));
    WriteFileAtomically(PathFromUtf8(folder + "/history.dat"), "x\r\n");

    bool listed = false;
    for (const auto& entry : std::filesystem::directory_iterator(root.path()))
        listed = listed || Utf8FromPath(entry.path().filename()) == folderName;
    EXPECT_TRUE(listed) << "the folder on disk is named in its own letters";
    EXPECT_EQ(ReadWholeFile(PathFromUtf8(folder + "/history.dat")), "x\r\n");
}

constexpr bool PathsAreBytes = std::is_same_v<std::filesystem::path::value_type, char>;

TEST(Utf8Path, RoundTripsAndNeverThrowsOnBytesThatAreNotUtf8) {
    for (const char* text : {"", "plain", "caf\xC3\xA9/\xD0\x96\xF0\x9F\x98\x80"})
        EXPECT_EQ(Utf8FromPath(PathFromUtf8(text)), text);
    // Bytes are kept where the system names files by bytes; UTF-16 names cannot hold them.
    EXPECT_EQ(Utf8FromPath(PathFromUtf8("a\xFF" "b")), PathsAreBytes ? "a\xFF" "b" : "a\xEF\xBF\xBD" "b");
}

// A program kept in a folder whose name is Latin-1 bytes: what is written there is read back
// from there, not from a folder of another name.
TEST(Utf8Path, AFolderNamedInLatinOneKeepsItsFiles) {
    if constexpr (!PathsAreBytes) GTEST_SKIP() << "names are UTF-16 here";
    TempFolder root;
    const std::string folder = Utf8FromPath(root.path()) + "/caf\xE9";
    ASSERT_TRUE(std::filesystem::create_directory(PathFromUtf8(folder)));
    WriteFileAtomically(PathFromUtf8(folder + "/settings.ini"), "[QuilletBar]\r\n");

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root.path())) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"caf\xE9"}) << "the file went to a folder of another name";
    EXPECT_EQ(ReadWholeFile(PathFromUtf8(folder + "/settings.ini")), "[QuilletBar]\r\n");
}

} // namespace
} // namespace quillet
