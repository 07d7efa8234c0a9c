// How profile-file lines read: strings, integers, booleans, section key lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "settings/ProfileFile.h"
#include "tests/support/TempFolder.h"

namespace quillet {
namespace {

using test::TempFolder;
using namespace std::string_literals;

// Each call overwrites the same test.ini, so a test that loads twice in one folder must be done
// with the first object before the second call.
ProfileFile Load(const TempFolder& dir, const std::string& text) {
    const auto path = dir / "test.ini";
    TempFolder::Write(path, text);
    return ProfileFile(path);
}

// ---- strings ------------------------------------------------------------------------------

struct StringCase {
    // Shown when a row fails. It cannot be the test's name, because it holds blanks and gtest
    // allows only letters, digits and underscores there.
    const char* label;
    // A std::string, so that a row can hold NULs; such rows need the s suffix on the literal, or
    // the text would end at the first NUL.
    std::string file;
    const char* section;
    const char* key;
    // "DEF" here means the lookup found nothing and fell back to the default.
    std::string expected;
};

// gtest prints a failing parameter through this; without it the message would be a dump of the
// struct's bytes.
std::ostream& operator<<(std::ostream& os, const StringCase& c) { return os << c.label; }

class ReadStringTable : public ::testing::TestWithParam<StringCase> {};

TEST_P(ReadStringTable, ReadsAsExpected) {
    TempFolder dir;
    const StringCase& c = GetParam();
    // No row's file contains "DEF", so a result of "DEF" can only be the default. That keeps an
    // empty value, which reads as "", apart from a missing key.
    EXPECT_EQ(Load(dir, c.file).ReadString(c.section, c.key, "DEF"), c.expected);
}

// Longer than the 2047 bytes a value may have, so that rows built from it show the cut.
const std::string Long3000(3000, 'v');

// Order matters in the rows about the cut. With 3000 letters in quotes, the quotes go first and
// 2047 letters remain; cutting first would leave the opening quote without its partner. With 2046
// letters and a two-byte letter the value has 2048 bytes; a cut at 2047 would split that letter,
// so it is dropped whole and 2046 bytes remain. Tests are named by row number from 0, so a row
// added in the middle renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReadStringTable,
    ::testing::Values(
        StringCase{"plain", "[S]\nk=value\n", "S", "k", "value"},
        StringCase{"blanks around name and value", "[S]\n  k \t=  the value \t\n", "S", "k", "the value"},
        StringCase{"key case ignored", "[S]\nMyKey=v\n", "S", "mYkEY", "v"},
        StringCase{"section case ignored", "[QuilletBar]\nk=v\n", "QUILLETBAR", "k", "v"},
        StringCase{"blanks inside brackets", "[  S  ]\nk=v\n", "S", "k", "v"},
        StringCase{"text after the bracket", "[S] ; note\nk=v\n", "S", "k", "v"},
        StringCase{"double quotes dropped", "[S]\nk=\"a b\"\n", "S", "k", "a b"},
        StringCase{"single quotes dropped", "[S]\nk='a b'\n", "S", "k", "a b"},
        StringCase{"blanks inside quotes kept", "[S]\nk=\"  a  \"\n", "S", "k", "  a  "},
        StringCase{"only the outer pair", "[S]\nk='a'b'\n", "S", "k", "a'b"},
        StringCase{"quotes that do not match", "[S]\nk=\"a'\n", "S", "k", "\"a'"},
        StringCase{"a lone quote", "[S]\nk=\"\n", "S", "k", "\""},
        StringCase{"empty quotes", "[S]\nk=\"\"\n", "S", "k", ""},
        StringCase{"quote only at one end", "[S]\nk=\"abc\n", "S", "k", "\"abc"},
        StringCase{"empty value is not missing", "[S]\nk=\n", "S", "k", ""},
        StringCase{"blank value", "[S]\nk=   \n", "S", "k", ""},
        StringCase{"equals sign in value", "[S]\nk=a=b\n", "S", "k", "a=b"},
        StringCase{"missing key", "[S]\nother=1\n", "S", "k", "DEF"},
        StringCase{"missing section", "[T]\nk=1\n", "S", "k", "DEF"},
        StringCase{"key of another section", "[S]\n[T]\nk=1\n", "S", "k", "DEF"},
        StringCase{"before any section", "k=1\n[S]\n", "S", "k", "DEF"},
        StringCase{"comment line", "[S]\n; k=1\n", "S", "k", "DEF"},
        StringCase{"name-only line", "[S]\nk\n", "S", "k", "DEF"},
        StringCase{"unclosed header is no section", "[S\nk=1\n", "S", "k", "DEF"},
        StringCase{"unclosed header does not end the section", "[S]\n[T\nk=1\n", "S", "k", "1"},
        StringCase{"hash is no comment", "[S]\n#k=1\n", "S", "#k", "1"},
        StringCase{"CR LF line ends", "[S]\r\nk=v\r\nj=w\r\n", "S", "j", "w"},
        StringCase{"no final line end", "[S]\nk=v", "S", "k", "v"},
        StringCase{"value cut at 2047", "[S]\nk=" + Long3000 + "\n", "S", "k", std::string(2047, 'v')},
        StringCase{"quotes go before the cut", "[S]\nk=\"" + Long3000 + "\"\n", "S", "k", std::string(2047, 'v')},
        StringCase{"never cut inside a letter", "[S]\nk=" + std::string(2046, 'v') + "\xD0\x96\n", "S", "k",
                   std::string(2046, 'v')},
        StringCase{"exactly 2047 kept", "[S]\nk=" + std::string(2047, 'w') + "\n", "S", "k",
                   std::string(2047, 'w')},
        StringCase{"UTF-8 kept", "[S]\nk=caf\xC3\xA9 \xE6\x97\xA5\n", "S", "k", "caf\xC3\xA9 \xE6\x97\xA5"},
        StringCase{"non-ASCII names match exactly", "[S]\n\xC3\x89t\xC3\xA9=1\n", "S", "\xC3\x89t\xC3\xA9", "1"},
        StringCase{"first key of a duplicate wins", "[S]\nk=1\nK=2\n", "S", "k", "1"},
        StringCase{"first section of a duplicate wins", "[S]\nk=1\n[s]\nk=2\nj=3\n", "S", "k", "1"},
        StringCase{"later duplicate section is not searched", "[S]\nk=1\n[s]\nj=3\n", "S", "j", "DEF"},
        // A NUL ends a name or a value; blanks before it stay part of the name.
        StringCase{"NUL tail of a value", "[S]\nk=12\0\0\0"s, "S", "k", "12"},
        StringCase{"NUL inside a value", "[S]\nk=a\0b\n"s, "S", "k", "a"},
        StringCase{"quotes up to the NUL", "[S]\nk=\"a\"\0junk\n"s, "S", "k", "a"},
        StringCase{"NUL ends a key name", "[S]\nAlt\0=0\n"s, "S", "Alt", "0"},
        StringCase{"blank before the NUL stays in the name", "[S]\nAlt \0=0\n"s, "S", "Alt", "DEF"},
        StringCase{"NUL ends a section name", "[Hot\0key]\nk=1\n"s, "Hot", "k", "1"},
        StringCase{"NUL-only name is no key", "[S]\n\0=1\n"s, "S", "", "DEF"},
        // Blanks: space, tab, VT, FF, CR, Ctrl-Z; nothing else.
        StringCase{"VT FF and Ctrl-Z around name and value", "[S]\n\v\fk\x1A=\x1A\fv\v\n", "S", "k", "v"},
        StringCase{"Ctrl-Z at the end of the file", "[S]\r\nWin=0\x1A", "S", "Win", "0"},
        StringCase{"form feed before a name", "[S]\n\fCtrl=0\n", "S", "Ctrl", "0"},
        StringCase{"blanks inside the brackets", "[\f S\x1A]\nk=v\n", "S", "k", "v"},
        StringCase{"CR inside a line ends it", "[S]\nk=v\rj=w\n", "S", "j", "w"},
        StringCase{"no-break space is no blank", "[S]\n\xA0k=1\n", "S", "k", "DEF"},
        StringCase{"asked names are taken without blanks", "[S]\nk=1\n", " S\t", "\fk ", "1"},
        // A section name runs to the last "]" of its line.
        StringCase{"second bracket is part of the name", "[S]]\nk=1\n", "S]", "k", "1"},
        StringCase{"name with a bracket is not the shorter one", "[S]]\nk=1\n", "S", "k", "DEF"},
        StringCase{"bracket in the text after the name", "[S] ; a]b\nk=1\n", "S] ; a", "k", "1"},
        StringCase{"section after one with a second bracket", "[S]]\nk=4\n[S]\nk=40\n", "S", "k", "40"},
        StringCase{"unclosed header is a key line", "[S]\n[T=2\n", "S", "[T", "2"},
        StringCase{"a bare name hides a later value", "[S]\nk\nk=1\n", "S", "k", "DEF"}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

// ---- integers -----------------------------------------------------------------------------

struct IntegerCase {
    std::string value; // the text after "hotkeyIndex="
    // 18, the default passed by the test, marks text that is not an integer. A valid row must
    // therefore expect some other number.
    std::int32_t expected;
};

// The quotes make an empty value or blanks at its ends visible in the message.
std::ostream& operator<<(std::ostream& os, const IntegerCase& c) { return os << "'" << c.value << "'"; }

class ReadIntegerTable : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ReadIntegerTable, ReadsAsExpected) {
    TempFolder dir;
    const IntegerCase& c = GetParam();
    // The value passes through the line reader first, which trims blanks and drops the outer
    // quotes. So " 12" arrives as "12", while "' 12'" arrives with its blank and tests the integer
    // grammar itself.
    EXPECT_EQ(Load(dir, "[Hotkey]\nhotkeyIndex=" + c.value + "\n").ReadInteger("Hotkey", "hotkeyIndex", 18),
              c.expected);
}

// Decimal and hex have different limits. Decimal must fit the signed range, so 2147483648 gives
// the default. Hex may fill all 32 bits and is taken as a bit pattern: 0x80000000 is INT32_MIN and
// 0xFFFFFFFF is -1, while 0x100000000 needs a 33rd bit and gives the default. Leading zeros do not
// count towards either limit. A sign or a leading blank inside quotes is accepted before decimal
// digits but not before a hex prefix, as "-$1F" and "' 0x10'" show.
INSTANTIATE_TEST_SUITE_P(
    Values, ReadIntegerTable,
    ::testing::Values(IntegerCase{"10", 10}, IntegerCase{"0", 0}, IntegerCase{"007", 7}, IntegerCase{"-5", -5},
                      IntegerCase{"+7", 7}, IntegerCase{"-0", 0}, IntegerCase{" 12", 12},
                      IntegerCase{"' 12'", 12},                              // leading blanks of the grammar
                      IntegerCase{"'12 '", 18},                              // trailing blank is junk
                      IntegerCase{"\"-3\"", -3}, IntegerCase{"0x0A", 10}, IntegerCase{"0X1f", 31},
                      IntegerCase{"$1F", 31}, IntegerCase{"x1F", 31}, IntegerCase{"X1f", 31},
                      IntegerCase{"0x00000000FF", 255}, IntegerCase{"2147483647", INT32_MAX},
                      IntegerCase{"-2147483648", INT32_MIN}, IntegerCase{"0x7FFFFFFF", INT32_MAX},
                      IntegerCase{"0x80000000", INT32_MIN}, IntegerCase{"0xFFFFFFFF", -1},
                      IntegerCase{"$FFFFFFFE", -2}, IntegerCase{"00000000000000000000012", 12},
                      // not an integer: the default
                      IntegerCase{"ten", 18}, IntegerCase{"", 18}, IntegerCase{"2147483648", 18},
                      IntegerCase{"-2147483649", 18}, IntegerCase{"99999999999999999999", 18},
                      IntegerCase{"0x100000000", 18}, IntegerCase{"$123456789", 18}, IntegerCase{"12abc", 18},
                      IntegerCase{"1 2", 18}, IntegerCase{"1e3", 18}, IntegerCase{"1.5", 18}, IntegerCase{"-", 18},
                      IntegerCase{"+", 18}, IntegerCase{"0x", 18}, IntegerCase{"$", 18}, IntegerCase{"x", 18},
                      IntegerCase{"0xG1", 18}, IntegerCase{"0x-1", 18}, IntegerCase{"-$1F", 18},
                      IntegerCase{"--1", 18}, IntegerCase{"' 0x10'", 18}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

TEST(ReadInteger, MissingKeyGivesDefault) {
    TempFolder dir;
    const ProfileFile f = Load(dir, "[Hotkey]\n");
    EXPECT_EQ(f.ReadInteger("Hotkey", "hotkeyIndex", 18), 18);
    // A second default, to show that the result is the caller's number and not a fixed one.
    EXPECT_EQ(f.ReadInteger("Hotkey", "hotkeyIndex", -7), -7);
}

// ---- booleans -----------------------------------------------------------------------------

struct BoolCase {
    std::string value;
    // Returned when the value is not an integer. In the rows with a valid integer it is the
    // opposite of the expected result, so those rows cannot pass by falling back.
    bool def;
    bool expected;
};

std::ostream& operator<<(std::ostream& os, const BoolCase& c) {
    return os << "'" << c.value << "' default " << c.def;
}

class ReadBoolTable : public ::testing::TestWithParam<BoolCase> {};

// Booleans go through the integer grammar, so hex works too: "$10" is 16 and thus true, "0x0" is
// false.
TEST_P(ReadBoolTable, NonZeroIntegerIsTrue) {
    TempFolder dir;
    const BoolCase& c = GetParam();
    EXPECT_EQ(Load(dir, "[S]\nKeepHistory=" + c.value + "\n").ReadBool("S", "KeepHistory", c.def), c.expected);
}

// The words "true", "false" and "yes" are not integers and have no meaning of their own: "false"
// with default true reads as true. The empty value is tried with both defaults for the same
// reason.
INSTANTIATE_TEST_SUITE_P(Values, ReadBoolTable,
                         ::testing::Values(BoolCase{"1", false, true}, BoolCase{"0", true, false},
                                           BoolCase{"2", false, true}, BoolCase{"-1", false, true},
                                           BoolCase{"0x0", true, false}, BoolCase{"$10", false, true},
                                           BoolCase{"true", false, false}, BoolCase{"false", true, true},
                                           BoolCase{"", true, true}, BoolCase{"", false, false},
                                           BoolCase{"yes", true, true}),
                         [](const auto& info) { return "row" + std::to_string(info.index); });

// ---- key lists ----------------------------------------------------------------------------

TEST(ReadSectionKeys, NamesInFileOrderSkippingEverythingElse) {
    TempFolder dir;
    // What each line is for: "Lost" stands before any section, "junk line" has no equals sign, and
    // "ZETA" repeats "Zeta" with case ignored. "Alpha=" counts, since an empty value is still a
    // value. The second [SearchEngines] is not merged with the first, so "Late" must not appear.
    const ProfileFile f = Load(dir,
                               "Lost=1\n"
                               "[Other]\nA=1\n"
                               "[searchengines]\n"
                               "  Zeta = http://z/*\n"
                               "; Commented=1\n"
                               "junk line\n"
                               "\n"
                               "Alpha=\n"
                               "ZETA=again\n"
                               "Mid_1='x'\n"
                               "[Next]\nB=1\n"
                               "[SearchEngines]\nLate=1\n");
    // Names come back trimmed and spelled as on their first line, although the section was asked
    // for in another case than the file's.
    EXPECT_EQ(f.ReadSectionKeys("SearchEngines"), (std::vector<std::string>{"Zeta", "Alpha", "Mid_1"}));
    EXPECT_TRUE(f.ReadSectionKeys("Missing").empty());
    EXPECT_TRUE(f.ReadSectionKeys("Next").size() == 1);
}

// The first line of a name decides, for listing as for reading: a bare name hides a later value.
TEST(ReadSectionKeys, BareNameHidesTheKey) {
    TempFolder dir;
    // "k" and "K" are one name, so the bare first line also hides "K=1"; "bare" never gets a value
    // and is left out as well.
    const ProfileFile f = Load(dir, "[S]\nk\nK=1\nj=2\nbare\n");
    EXPECT_EQ(f.ReadSectionKeys("S"), (std::vector<std::string>{"j"}));
    EXPECT_EQ(f.ReadString("S", "K", "DEF"), "DEF");
}

// Names are counted with a NUL each; one that does not fit whole ends the list, even when a
// shorter one after it would fit.
TEST(ReadSectionKeys, StopsAtTheNameBudget) {
    // Builds a section whose last long name has the given length, so that the two calls below land
    // exactly on the budget and one byte past it.
    auto fileWith = [](std::size_t lastLength) {
        std::string text = "[S]\n";
        for (int i = 0; i < 163; ++i) { // 163 names of 99 characters: 16,300 bytes with their NULs
            std::string name = "k" + std::to_string(1000 + i);
            // Pads with underscores to 99 characters. The number in front, 1000 to 1162, keeps the
            // names distinct; repeats would be listed once and spoil the sum.
            name.resize(99, '_');
            text += name + "=1\n";
        }
        text += std::string(lastLength, 'L') + "=1\n";
        // The short name that must not be listed in either case. When the long name is one byte
        // too big, 84 bytes are still free and "z" needs only 2, so its absence shows that the
        // list ended there.
        text += "z=1\n";
        return text;
    };
    TempFolder dir;
    // 16,300 + 83 + 1 = 16,384, so a name that fills the budget to the last byte is still listed.
    // The count is 164 and not 165, because nothing is left for "z".
    const auto fits = Load(dir, fileWith(83)).ReadSectionKeys("S"); // 84 bytes: exactly 16,384
    ASSERT_EQ(fits.size(), 164u);
    EXPECT_EQ(fits.back(), std::string(83, 'L'));

    const auto over = Load(dir, fileWith(84)).ReadSectionKeys("S"); // one byte too many
    ASSERT_EQ(over.size(), 163u);
    // The last of the 163 padded names, 1000 + 162: neither the long name nor "z" came after it.
    EXPECT_EQ(over.back().substr(0, 5), "k1162");
}

// Past the names kept for lookups, every key still reads as its first line says; the list ends
// there. Repeats of a name take no room among them.
TEST(ReadSectionKeys, SectionWithMoreNamesThanAreKept) {
    std::string text = "[S]\n";
    // Three lines but one name; only the first, "rep=0", may count.
    for (int i = 0; i < 3; ++i) text += "rep=" + std::to_string(i) + "\n";
    // Bare names come early, so that the later "bare7=value" tests whether they are remembered as
    // hiding a value.
    for (std::size_t i = 0; i < 200; ++i) text += "bare" + std::to_string(i) + "\n";
    // Together with "rep" these already make more than SectionIndexLimit different names before
    // "late" is reached.
    for (std::size_t i = 0; i < SectionIndexLimit; ++i) text += "k" + std::to_string(i) + "=v" + std::to_string(i) + "\n";
    // Behind the many names come the hard cases: a name seen for the first time, its repeat in
    // another case, and repeats of three early names whose first lines must still win. Section T
    // checks that the next header is found after all this.
    text += "late=first\nLATE=second\nrep=again\nbare7=value\nk5=again\n[T]\nlast=t\n";
    TempFolder dir;
    const ProfileFile f = Load(dir, text);

    const struct {
        const char* key;
        std::string expected;
    } reads[] = {
        {"rep", "0"},
        {"k0", "v0"},
        {"k5", "v5"},
        {"bare7", "DEF"}, // hidden by its bare line
        {"late", "first"}, // beyond the kept names: read from the rest of the section
        {"nothere", "DEF"},
    };
    // The key is added to the message because the loop checks all rows on one source line.
    for (const auto& r : reads) EXPECT_EQ(f.ReadString("S", r.key, "DEF"), r.expected) << r.key;
    const std::string lastK = std::to_string(SectionIndexLimit - 1);
    // The last of the numbered keys, asked for in another case: the lookup has to ignore case here
    // too.
    EXPECT_EQ(f.ReadString("S", "K" + lastK, "DEF"), "v" + lastK);
    EXPECT_EQ(f.ReadString("T", "last", "DEF"), "t");

    const std::vector<std::string> keys = f.ReadSectionKeys("S");
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.front(), "rep");
    // "k0" comes straight after "rep", since the repeats of "rep" and the 200 bare names between
    // them are not listed.
    EXPECT_EQ(keys[1], "k0");
    EXPECT_TRUE(std::find(keys.begin(), keys.end(), "late") == keys.end());
}

TEST(ProfileFile, MissingFileReadsAsEmpty) {
    TempFolder dir;
    const ProfileFile f(dir / "absent.ini");
    EXPECT_EQ(f.ReadString("S", "k", "d"), "d");
    EXPECT_EQ(f.ReadInteger("S", "k", 5), 5);
    EXPECT_TRUE(f.ReadSectionKeys("S").empty());
    // Opening and reading must not create the file.
    EXPECT_FALSE(std::filesystem::exists(dir / "absent.ini"));
}

} // namespace
} // namespace quillet
