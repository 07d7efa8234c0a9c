// Files nobody meant to write: they must read sensibly and survive a write.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/LegacyText.h"
#include "settings/ProfileFile.h"
#include "tests/support/TempFolder.h"

namespace quillet {
namespace {

using test::TempFolder;

// With no line end in the file to copy, the new header and key are written with a plain LF.
TEST(BadInput, EmptyFile) {
    TempFolder dir;
    const auto path = dir / "test.ini";
    TempFolder::Write(path, "");
    ProfileFile f(path);
    EXPECT_EQ(f.ReadString("S", "k", "d"), "d");
    EXPECT_TRUE(f.ReadSectionKeys("S").empty());
    f.WriteString("S", "k", "v");
    EXPECT_EQ(TempFolder::Read(path), "[S]\nk=v\n");
}

// Random bytes around a real section: the section still reads, and a write keeps the bytes.
TEST(BadInput, BinaryJunk) {
    // The seed is fixed and the generator's output is set by the standard, so each run tests the
    // same bytes.
    std::mt19937 rng(12345);
    std::string junk;
    for (int i = 0; i < 64 * 1024; ++i) junk += static_cast<char>(rng() & 0xFF);
    TempFolder dir;
    const auto path = dir / "test.ini";
    // The LF after the first junk is needed: without it the header would be the tail of a junk
    // line and no section.
    const std::string text = junk + "\n[Real]\nk=v\n" + junk;
    TempFolder::Write(path, text);
    ProfileFile f(path);
    EXPECT_EQ(f.ReadString("Real", "k", "d"), "v");
    f.WriteString("Real", "k", "w");
    // Every line is kept, as UTF-8: junk reads as lines of the earlier program's code page.
    const std::string after = TempFolder::Read(path);
    const std::string junkRead = TextToUtf8(junk, LegacyCodePage());
    // The 10 is the length of "\n[Real]\nk=": 1 for the LF, 6 for the header, 1 for its LF and 2
    // for "k=". Lengths come from the converted junk, since a byte above 0x7F grows when it
    // becomes UTF-8.
    EXPECT_EQ(after.substr(0, junkRead.size() + 10), junkRead + "\n[Real]\nk=");
    EXPECT_EQ(after.substr(after.size() - junkRead.size()), junkRead);
    EXPECT_EQ(ProfileFile(path).ReadString("Real", "k", "d"), "w");
}

TEST(BadInput, NulBytes) {
    TempFolder dir;
    const auto path = dir / "test.ini";
    // The length must be given, because a constructor taking only the pointer would stop at the
    // first NUL, after "[S]\nk=a". The lines add up to 4 + 6 + 4 + 4 + 5 + 4 = 27 bytes.
    const std::string text("[S]\nk=a\0b\n\0\0\0\nj=2\n[T\0]\nx=1\n", 27);
    TempFolder::Write(path, text);
    ProfileFile f(path);
    EXPECT_EQ(f.ReadString("S", "k", "d"), "a") << "a NUL ends the value";
    EXPECT_EQ(f.ReadString("S", "j", "d"), "2");
    EXPECT_EQ(f.ReadString("T", "x", "d"), "1") << "a NUL ends the section name";
    // The asked name is cut at its NUL just as the name in the file is, so both become "T".
    EXPECT_EQ(f.ReadString(std::string("T\0", 2), "x", "d"), "1");
    EXPECT_EQ(f.ReadSectionKeys("S"), (std::vector<std::string>{"k", "j"}));
    f.WriteString("S", "j", "3");
    std::string expected = text;
    // The write may touch only the value's one byte; the NULs in the other lines, and the "b"
    // hidden behind one, stay.
    expected[expected.find("j=2") + 2] = '3';
    EXPECT_EQ(TempFolder::Read(path), expected);
}

TEST(BadInput, HundredThousandCharacterLines) {
    TempFolder dir;
    const auto path = dir / "test.ini";
    const std::string longName(100000, 'n');
    const std::string longValue(100000, 'v');
    // Four traps in one text: a junk line before any section, a header whose name has 100,000
    // blanks to trim, a value and a name far over the limits, and an unclosed "[xxx" line. The
    // last is no header, so "after" still belongs to S.
    TempFolder::Write(path, std::string(100000, 'j') + "\n[" + std::string(100000, ' ') + "S]\nk=" + longValue + "\n" +
                             longName + "=1\n[" + std::string(100000, 'x') + "\nafter=2\n");
    ProfileFile f(path);
    EXPECT_EQ(f.ReadString("S", "k", "d"), std::string(2047, 'v'));
    EXPECT_EQ(f.ReadString("S", longName, "d"), "1");
    EXPECT_EQ(f.ReadString("S", "after", "d"), "2");
    // The long name ends the list instead of being skipped, so "after" is missing too although it
    // would fit. Reading either key by name still works.
    EXPECT_EQ(f.ReadSectionKeys("S"), (std::vector<std::string>{"k"})) << "the long name does not fit";
    f.WriteString("S", "k", "short");
    EXPECT_EQ(ProfileFile(path).ReadString("S", longName, "d"), "1");
    EXPECT_EQ(ProfileFile(path).ReadString("S", "k", "d"), "short");
}

TEST(BadInput, CarriageReturnOnlyLineEnds) {
    TempFolder dir;
    const auto path = dir / "test.ini";
    TempFolder::Write(path, "[S]\rk=1\r\r[T]\rj=2\r");
    ProfileFile f(path);
    EXPECT_EQ(f.ReadString("S", "k", "d"), "1");
    EXPECT_EQ(f.ReadString("T", "j", "d"), "2");
    EXPECT_EQ(f.ReadSectionKeys("S"), (std::vector<std::string>{"k"}));
    f.WriteString("S", "n", "3");
    f.WriteString("U", "m", "4");
    // The new key goes right after the last key of S, before the blank line that parts it from T.
    // The new section goes at the end, and both use the file's own CR.
    EXPECT_EQ(TempFolder::Read(path), "[S]\rk=1\rn=3\r\r[T]\rj=2\r[U]\rm=4\r");
}

TEST(BadInput, MixedLineEnds) {
    TempFolder dir;
    const auto path = dir / "test.ini";
    // CR LF counts as one line end, a lone CR or LF as one each. The closing "\n\r" is therefore
    // an LF and then an empty line.
    TempFolder::Write(path, "[S]\nk=1\r\nj=2\rm=3\n\r");
    const ProfileFile f(path);
    EXPECT_EQ(f.ReadSectionKeys("S"), (std::vector<std::string>{"k", "j", "m"}));
    EXPECT_EQ(f.ReadString("S", "j", "d"), "2");
}

// A byte order mark in front of the first header must not hide that section.
TEST(BadInput, Utf8ByteOrderMark) {
    TempFolder dir;
    const auto path = dir / "test.ini";
    const std::string bom = "\xEF\xBB\xBF";
    TempFolder::Write(path, bom + "[SearchEngines]\r\nMine=http://m/*\r\n");
    ProfileFile f(path);
    EXPECT_EQ(f.ReadSectionKeys("SearchEngines"), (std::vector<std::string>{"Mine"}));
    EXPECT_EQ(f.ReadString("SearchEngines", "Mine", "d"), "http://m/*");
    f.WriteString("SearchEngines", "Mine", "http://n/*");
    EXPECT_EQ(TempFolder::Read(path), bom + "[SearchEngines]\r\nMine=http://n/*\r\n");

    // A file of nothing but the mark: the new section must go after it, never before it.
    TempFolder::Write(path, bom);
    ProfileFile onlyBom(path);
    onlyBom.WriteString("S", "k", "v");
    EXPECT_EQ(TempFolder::Read(path), bom + "[S]\nk=v\n");

    // Only at the very start; anywhere else the bytes are part of a line.
    TempFolder::Write(path, "[A]\n" + bom + "[S]\nk=v\n");
    // The marked line is not a header, so there is no section S and k belongs to A.
    EXPECT_EQ(ProfileFile(path).ReadString("S", "k", "d"), "d");
}

TEST(BadInput, DuplicateSectionsAndKeys) {
    TempFolder dir;
    const auto path = dir / "test.ini";
    TempFolder::Write(path, "[S]\nk=1\nk=2\nK=3\n[T]\n[s]\nk=4\nonlyLater=5\n");
    ProfileFile f(path);
    EXPECT_EQ(f.ReadString("S", "k", "d"), "1");
    EXPECT_EQ(f.ReadString("S", "onlyLater", "d"), "d");
    EXPECT_EQ(f.ReadSectionKeys("S"), (std::vector<std::string>{"k"}));
    // The write picks the same line a read does, the first match with case ignored, and keeps the
    // name as the file spells it: "k=9", not "K=9".
    f.WriteString("s", "K", "9");
    EXPECT_EQ(TempFolder::Read(path), "[S]\nk=9\nk=2\nK=3\n[T]\n[s]\nk=4\nonlyLater=5\n");
}

// Many keys, thousands of lookups, long junk lines; only a pass or two over the text each.
TEST(BadInput, FiftyMegabyteFile) {
    TempFolder dir;
    const auto path = dir / "big.ini";
    std::string text;
    text.reserve(52u << 20);
    text += "[" + std::string(8u << 20, 'x') + "\n"; // an 8 MB line that looks like a header
    text += "[Big]\n";
    int keys = 0;
    while (text.size() < (50u << 20)) {
        // Starting at 1000000 keeps each number at seven digits, as some 1.8 million lines of 24
        // bytes fill the file. The name budget below relies on names of equal length.
        const std::string n = std::to_string(1000000 + keys++);
        text += "key" + n + "=value" + n + "\n";
        if (keys % 100000 == 0) text += std::string(100000, ';') + "\n";
    }
    text += "[Tail]\nlast=found\n";
    TempFolder::Write(path, text);
    text.clear();
    text.shrink_to_fit();

    ProfileFile f(path);
    EXPECT_EQ(f.ReadString("Tail", "last", "d"), "found");
    const std::string lastKey = std::to_string(1000000 + keys - 1);
    EXPECT_EQ(f.ReadString("Big", "KEY" + lastKey, "d"), "value" + lastKey);
    const std::vector<std::string> names = f.ReadSectionKeys("Big");
    // 16384 / 11 is 1489 names, using 16,379 bytes; the 5 left over cannot take another 11.
    ASSERT_EQ(names.size(), 16384u / 11u); // "keyNNNNNNN" and its NUL
    for (const std::string& name : names) {
        ASSERT_EQ(f.ReadString("Big", name, "d"), "value" + name.substr(3));
    }
    f.WriteString("Tail", "added", "1");
    // "changed" is shorter than the old value, so all text behind it moves, including the key just
    // added to Tail. The fresh object below checks both writes from disk.
    f.WriteString("Big", "key" + lastKey, "changed");
    const ProfileFile again(path);
    EXPECT_EQ(again.ReadString("Tail", "added", "d"), "1");
    EXPECT_EQ(again.ReadString("Big", "key" + lastKey, "d"), "changed");
    EXPECT_EQ(again.ReadString("Big", "key1000000", "d"), "value1000000");
}

} // namespace
} // namespace quillet
