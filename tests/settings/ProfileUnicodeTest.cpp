// Profile files in every encoding they come in: UTF-16 (Notepad's "Unicode") and UTF-8 with a
// mark, written back in their own encoding; plain files of UTF-8 lines, or of lines in the code
// page of the earlier 8-bit program, written back as UTF-8.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "settings/ProfileEncoding.h"
#include "settings/ProfileFile.h"
#include "tests/support/TempFolder.h"

namespace quillet {
namespace {

using test::TempFolder;
using namespace std::string_literals;

// A code page that shows where it was used: each byte of a line it is given reads as "<XX>".
class Marking final : public CodePage {
public:
    // Bytes below 0x80 come out unchanged, so headers, key names and equals signs still parse; a
    // higher byte turns into its bracketed hex. The line old=\xE9 becomes old=<E9>, and the value
    // alone tells whether the line was converted.
    std::string ToUtf8(std::string_view bytes) const override {
        std::string out;
        for (const char c : bytes) {
            char hex[8];
            // The cast keeps the byte in 0 to 255. Where char is signed, 0xE9 would be promoted to
            // a negative int and printed as FFFFFFE9, too long for the buffer.
            std::snprintf(hex, sizeof hex, "<%02X>", static_cast<unsigned char>(c));
            out += static_cast<unsigned char>(c) < 0x80 ? std::string(1, c) : std::string(hex);
        }
        return out;
    }
};
const Marking marking;

// Builds the bytes of a UTF-16 file, mark first. Each unit is split by arithmetic, so the result
// does not depend on the host's byte order: U+00E9 gives E9 00 in little endian and 00 E9 in big
// endian. A character above U+FFFF is already two units in the u literal.
std::string Utf16(std::u16string_view text, bool bigEndian = false) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t u : text) {
        const auto lo = static_cast<char>(u & 0xFF);
        const auto hi = static_cast<char>(u >> 8);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

// ---- decoding and encoding the file's bytes -------------------------------------------------

struct DecodeCase {
    const char* label;
    std::string bytes;
    ProfileEncoding encoding;
    std::string text; // UTF-8 for a Unicode file
};

std::ostream& operator<<(std::ostream& os, const DecodeCase& c) { return os << c.label; }

class DecodeTable : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTable, TextAndEncoding) {
    const DecodeCase& c = GetParam();
    const ProfileText decoded = DecodeProfileText(c.bytes, Windows1252());
    EXPECT_EQ(decoded.encoding, c.encoding);
    EXPECT_EQ(decoded.text, c.text);
}

// In "each line decides", CR, LF and CR LF each end a line and each line is judged alone: b=\xE9
// is not UTF-8 and becomes C3 A9, a and c already are and stay, and the cut-off C3 of d is read as
// one code page letter, C3 83. The lone surrogate row uses substr(2) to drop the mark of its
// second Utf16 call. The odd last byte A, 0x41, reads as the unit U+0041.
INSTANTIATE_TEST_SUITE_P(
    Files, DecodeTable,
    ::testing::Values(
        DecodeCase{"no mark, UTF-8: as it is", "[S]\nk=caf\xC3\xA9 \xE6\x97\xA5\n", ProfileEncoding::Plain,
                   "[S]\nk=caf\xC3\xA9 \xE6\x97\xA5\n"},
        DecodeCase{"no mark, code page 1252", "[S]\r\nk=caf\xE9 \x80\r\n", ProfileEncoding::Plain,
                   "[S]\r\nk=caf\xC3\xA9 \xE2\x82\xAC\r\n"},
        DecodeCase{"each line decides", "a=\xC3\xA9\nb=\xE9\rc=\xC3\xA9\r\nd=\xC3\r\n", ProfileEncoding::Plain,
                   "a=\xC3\xA9\nb=\xC3\xA9\rc=\xC3\xA9\r\nd=\xC3\x83\r\n"},
        DecodeCase{"overlong UTF-8 is no UTF-8", "k=\xC0\xAF", ProfileEncoding::Plain, "k=\xC3\x80\xC2\xAF"},
        DecodeCase{"bad bytes in a marked UTF-8 file stay", "\xEF\xBB\xBFk=a\xFF", ProfileEncoding::Utf8, "k=a\xFF"},
        DecodeCase{"UTF-8 mark", "\xEF\xBB\xBF[S]\nk=\xC3\xA9\n", ProfileEncoding::Utf8, "[S]\nk=\xC3\xA9\n"},
        DecodeCase{"UTF-16 LE", Utf16(u"[S]\r\nk=\u00e9\u20ac"), ProfileEncoding::Utf16Le,
                   "[S]\r\nk=\xC3\xA9\xE2\x82\xAC"},
        DecodeCase{"UTF-16 BE", Utf16(u"k=\u4e2d", true), ProfileEncoding::Utf16Be, "k=\xE4\xB8\xAD"},
        DecodeCase{"surrogate pair", Utf16(u"k=\U0001F600"), ProfileEncoding::Utf16Le, "k=\xF0\x9F\x98\x80"},
        DecodeCase{"lone surrogate", Utf16(u"k=") + "\x00\xD8"s + Utf16(u"1").substr(2), ProfileEncoding::Utf16Le,
                   "k=\xEF\xBF\xBD" "1"},
        DecodeCase{"odd last byte is a unit of its own", Utf16(u"k=1") + "A", ProfileEncoding::Utf16Le, "k=1A"},
        DecodeCase{"NULs kept", Utf16(u"k=1\0\0"s), ProfileEncoding::Utf16Le, "k=1\0\0"s},
        DecodeCase{"mark alone", "\xFF\xFE", ProfileEncoding::Utf16Le, ""},
        DecodeCase{"a lone FF is no mark", "\xFF[S]", ProfileEncoding::Plain, "\xC3\xBF[S]"}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

TEST(ProfileEncoding, EncodesWithTheMark) {
    const std::string text = "[S]\r\nk=\xC3\xA9\xF0\x9F\x98\x80\r\n";
    EXPECT_EQ(EncodeProfileText(text, ProfileEncoding::Utf16Le), Utf16(u"[S]\r\nk=\u00e9\U0001F600\r\n"));
    EXPECT_EQ(EncodeProfileText(text, ProfileEncoding::Utf16Be), Utf16(u"[S]\r\nk=\u00e9\U0001F600\r\n", true));
    EXPECT_EQ(EncodeProfileText(text, ProfileEncoding::Utf8), "\xEF\xBB\xBF" + text);
    EXPECT_EQ(EncodeProfileText(text, ProfileEncoding::Plain), text);
    for (const ProfileEncoding e : {ProfileEncoding::Utf8, ProfileEncoding::Utf16Le, ProfileEncoding::Utf16Be}) {
        EXPECT_EQ(DecodeProfileText(EncodeProfileText(text, e)).text, text) << "round trip";
    }
    // Bytes that are not UTF-8 cannot go into UTF-16 as they are.
    EXPECT_EQ(EncodeProfileText("a\xFF\xC3" "b\xE2\x82", ProfileEncoding::Utf16Le), Utf16(u"a\ufffd\ufffdb\ufffd\ufffd"));
}

// ---- reading and writing ------------------------------------------------------------------

const std::u16string BarFile = u"[QuilletBar]\r\nnumSearches=12\r\nbtnHint=caf\u00e9 \u20ac \u4e2d\r\n";

TEST(ProfileUnicode, Utf16ReadsAsUtf8) {
    TempFolder dir;
    const auto path = dir / "settings.ini";
    TempFolder::Write(path, Utf16(BarFile));
    const ProfileFile f(path, marking);
    EXPECT_EQ(f.ReadInteger("QuilletBar", "numSearches", 0), 12);
    EXPECT_EQ(f.ReadString("QuilletBar", "btnHint", "DEF"), "caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD")
        << "a Unicode file never goes through the earlier program's code page";
    EXPECT_EQ(f.ReadSectionKeys("quilletbar"), (std::vector<std::string>{"numSearches", "btnHint"}));
}

TEST(ProfileUnicode, NonAsciiNamesMatch) {
    TempFolder dir;
    const auto path = dir / "engines.ini";
    TempFolder::Write(path, Utf16(u"[Caf\u00e9]\r\nn\u00e9=1\r\n\u00c9t\u00e9=2\r\n", true));
    ProfileFile f(path);
    // CAF and N differ from the file only in ASCII case, while the bytes C3 A9 are the same on
    // both sides, so both names match.
    EXPECT_EQ(f.ReadString("CAF\xC3\xA9", "N\xC3\xA9", "DEF"), "1");
    // The file's key starts with U+00C9, C3 89 in UTF-8, and the one asked for with U+00E9, C3 A9;
    // the two are not folded together.
    EXPECT_EQ(f.ReadString("Caf\xC3\xA9", "\xC3\xA9t\xC3\xA9", "DEF"), "DEF") << "only ASCII letters ignore case";
    EXPECT_EQ(f.ReadSectionKeys("Caf\xC3\xA9"), (std::vector<std::string>{"n\xC3\xA9", "\xC3\x89t\xC3\xA9"}));
    f.WriteString("Caf\xC3\xA9", "\xC3\xBC", "3");
    EXPECT_EQ(TempFolder::Read(path), Utf16(u"[Caf\u00e9]\r\nn\u00e9=1\r\n\u00c9t\u00e9=2\r\n\u00fc=3\r\n", true));
}

TEST(ProfileUnicode, Utf16WrittenBackInUtf16) {
    TempFolder dir;
    const auto path = dir / "settings.ini";
    TempFolder::Write(path, Utf16(BarFile));
    ProfileFile f(path);
    // The three writes take three different paths: a value replaced in place, a new key at the end
    // of its section, and a new section at the end of the file.
    f.WriteInteger("QuilletBar", "numSearches", 13);
    f.WriteString("QuilletBar", "customURL", "http://x\xC3\xA9/\xD0\xB6*");
    f.WriteBool("Hotkey", "Win", false);
    EXPECT_EQ(TempFolder::Read(path),
              Utf16(u"[QuilletBar]\r\nnumSearches=13\r\nbtnHint=caf\u00e9 \u20ac \u4e2d\r\n"
                    u"customURL=http://x\u00e9/\u0436*\r\n[Hotkey]\r\nWin=0\r\n"));
    EXPECT_EQ(ProfileFile(path).ReadString("QuilletBar", "customURL", "DEF"), "http://x\xC3\xA9/\xD0\xB6*");
    EXPECT_EQ(f.ReadInteger("QuilletBar", "numSearches", 0), 13) << "the writer's own reads follow";
}

// Bytes that are not UTF-8 cannot go into a UTF-16 file: the writer reads what the file holds.
TEST(ProfileUnicode, WriterReadsWhatTheFileHolds) {
    TempFolder dir;
    const auto path = dir / "settings.ini";
    TempFolder::Write(path, Utf16(u"[S]\r\n"));
    ProfileFile f(path);
    f.WriteString("S", "k", "a\xFF" "b");
    // FF became U+FFFD when the text was encoded for the file, so the writer must answer with EF
    // BF BD and not with the byte it was handed; otherwise its reads would differ from those of
    // the next object to open the file.
    EXPECT_EQ(f.ReadString("S", "k", "DEF"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(ProfileFile(path).ReadString("S", "k", "DEF"), "a\xEF\xBF\xBD" "b");
}

TEST(ProfileUnicode, BatchKeepsTheEncoding) {
    TempFolder dir;
    const auto path = dir / "settings.ini";
    TempFolder::Write(path, Utf16(u"[S]\r\nk=1\r\n", true));
    ProfileFile f(path);
    f.BeginBatch();
    f.WriteString("S", "k", "2");
    f.WriteString("S", "n", "\xC3\xA9");
    f.CommitBatch();
    EXPECT_EQ(TempFolder::Read(path), Utf16(u"[S]\r\nk=2\r\nn=\u00e9\r\n", true));
}

TEST(ProfileUnicode, MarkOnlyFileStaysUtf16) {
    TempFolder dir;
    const auto path = dir / "settings.ini";
    // Two bytes and no text: the encoding has to be remembered apart from the text, or the first
    // write would make this a plain file.
    TempFolder::Write(path, "\xFF\xFE");
    ProfileFile f(path);
    EXPECT_EQ(f.ReadString("S", "k", "DEF"), "DEF");
    f.WriteString("S", "k", "v");
    // With no line in the file to copy a line end from, new lines end in a bare LF.
    EXPECT_EQ(TempFolder::Read(path), Utf16(u"[S]\nk=v\n"));
}

TEST(ProfileUnicode, Utf8MarkedFileKeepsItsMarkAndItsBytes) {
    TempFolder dir;
    const auto path = dir / "settings.ini";
    // The FF is not valid UTF-8, yet the mark settles the encoding for the whole file; if that
    // line went through marking, the value would read a<FF>b.
    TempFolder::Write(path, "\xEF\xBB\xBF[S]\nk=caf\xC3\xA9 \xE2\x82\xAC\nbad=a\xFF" "b\n");
    ProfileFile f(path, marking);
    EXPECT_EQ(f.ReadString("S", "k", "DEF"), "caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(f.ReadString("S", "bad", "DEF"), "a\xFF" "b") << "a marked file is UTF-8 throughout";
    f.WriteString("S", "n", "\xC3\xA9");
    EXPECT_EQ(TempFolder::Read(path), "\xEF\xBB\xBF[S]\nk=caf\xC3\xA9 \xE2\x82\xAC\nbad=a\xFF" "b\nn=\xC3\xA9\n");
}

// A file of the earlier program: its lines read from its code page, and the first save writes
// the whole file as UTF-8, every line kept.
TEST(ProfileUnicode, EarlierProgramsFileIsReadAndSavedAsUtf8) {
    TempFolder dir;
    const auto path = dir / "settings.ini";
    TempFolder::Write(path, "; r\xE9glages\r\n[QuilletBar]\r\nbtnHint=Recherche \xE9t\xE9\r\nnumSearches=3\r\n"
                            "[Caf\xE9]\r\nn\xE9=1\r\n");
    ProfileFile f(path, Windows1252());
    EXPECT_EQ(f.ReadString("QuilletBar", "btnHint", "DEF"), "Recherche \xC3\xA9t\xC3\xA9");
    EXPECT_EQ(f.ReadString("Caf\xC3\xA9", "n\xC3\xA9", "DEF"), "1") << "names too";
    // Changing one number writes every line out from the decoded text, so the E9 bytes in the
    // comment, the header and the key name become C3 A9 as well.
    f.WriteInteger("QuilletBar", "numSearches", 4);
    const std::string saved = "; r\xC3\xA9glages\r\n[QuilletBar]\r\nbtnHint=Recherche \xC3\xA9t\xC3\xA9\r\nnumSearches=4\r\n"
                              "[Caf\xC3\xA9]\r\nn\xC3\xA9=1\r\n";
    EXPECT_EQ(TempFolder::Read(path), saved);
    // Read back exactly, whichever code page: nothing in it is left to convert.
    const ProfileFile again(path, marking);
    EXPECT_EQ(again.ReadString("QuilletBar", "btnHint", "DEF"), "Recherche \xC3\xA9t\xC3\xA9");
}

// Only the lines that are not UTF-8 go through the earlier program's code page: a line the bar
// added keeps its letters beside the earlier program's lines.
TEST(ProfileUnicode, OnlyLinesThatAreNotUtf8GoThroughTheCodePage) {
    TempFolder dir;
    const auto path = dir / "engines.ini";
    // E9 opens a three-byte UTF-8 sequence that the line end cuts short, so the old line is not
    // UTF-8; D0 B6 and E6 97 A5 are complete sequences, so the new line is.
    TempFolder::Write(path, "[Engines]\nold=\xE9\nnew=\xD0\xB6\xE6\x97\xA5\n");
    const ProfileFile f(path, marking);
    EXPECT_EQ(f.ReadString("Engines", "old", "DEF"), "<E9>");
    EXPECT_EQ(f.ReadString("Engines", "new", "DEF"), "\xD0\xB6\xE6\x97\xA5");
}

// The four groups hold in UTF-16 files too.
TEST(ProfileUnicode, Utf16LinesFollowTheSameRules) {
    TempFolder dir;
    const auto path = dir / "settings.ini";
    // [Q]] names a section other than Q, so n=4 is passed over; the NULs after 12 end the value;
    // the form feed before Ctrl and the 1A after its 0 are trimmed; the NUL after Alt ends the
    // name. The s suffix keeps the NULs, where a plain literal would stop at the first one.
    TempFolder::Write(path, Utf16(u"[Q]]\r\nn=4\r\n[Q]\r\nn=12\0\0\r\n\fCtrl=0\x1a\r\nAlt\0=1\r\n"s));
    ProfileFile f(path);
    EXPECT_EQ(f.ReadString("Q", "n", "DEF"), "12");
    EXPECT_EQ(f.ReadString("Q", "Ctrl", "DEF"), "0");
    EXPECT_EQ(f.ReadString("Q", "Alt", "DEF"), "1");
    EXPECT_EQ(f.ReadSectionKeys("Q"), (std::vector<std::string>{"n", "Ctrl", "Alt"}));
}

} // namespace
} // namespace quillet
