// Profile files with a byte order mark: UTF-16 (Notepad's "Unicode") and UTF-8 files read through
// the program's code page and written back in their own encoding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/CodePage.h"
#include "settings/ProfileEncoding.h"
#include "settings/ProfileFile.h"
#include "tests/support/TempFolder.h"

namespace quillet {
namespace {

using test::TempFolder;
using namespace std::string_literals;

// A single-byte code page like the Western ANSI one: byte N is U+00NN, and what lies beyond
// U+00FF cannot be held. It shows every conversion that UTF-8 itself would hide.
class Latin1 final : public CodePage {
public:
    std::string ToUtf8(std::string_view text) const override {
        std::string out;
        for (const char c : text) {
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x80) {
                out += c;
            } else {
                out += static_cast<char>(0xC0 | (u >> 6));
                out += static_cast<char>(0x80 | (u & 0x3F));
            }
        }
        return out;
    }
    std::string FromUtf8(std::string_view utf8) const override {
        std::string out;
        for (std::size_t i = 0; i < utf8.size();) {
            const auto u = static_cast<unsigned char>(utf8[i]);
            // Only well-formed sequences are skipped whole; a stray byte is one "?".
            std::size_t length = u >= 0xC2 && u < 0xE0 ? 2 : u >= 0xE0 && u < 0xF0 ? 3 : u >= 0xF0 && u < 0xF5 ? 4 : 1;
            for (std::size_t k = 1; k < length; ++k) {
                if (i + k >= utf8.size() || (static_cast<unsigned char>(utf8[i + k]) & 0xC0) != 0x80) length = 1;
            }
            if (u >= 0xC2 && u <= 0xC3 && length == 2) {
                out += static_cast<char>(((u & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
            } else {
                out += u < 0x80 ? utf8[i] : '?';
            }
            i += length;
        }
        return out;
    }
};
const Latin1 latin1;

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
    const ProfileText decoded = DecodeProfileText(c.bytes);
    EXPECT_EQ(decoded.encoding, c.encoding);
    EXPECT_EQ(decoded.text, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DecodeTable,
    ::testing::Values(
        DecodeCase{"no mark: the bytes", "[S]\nk=\xE9\n", ProfileEncoding::CodePage, "[S]\nk=\xE9\n"},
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
        DecodeCase{"a lone FF is no mark", "\xFF[S]", ProfileEncoding::CodePage, "\xFF[S]"}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

TEST(ProfileEncoding, EncodesWithTheMark) {
    const std::string text = "[S]\r\nk=\xC3\xA9\xF0\x9F\x98\x80\r\n";
    EXPECT_EQ(EncodeProfileText(text, ProfileEncoding::Utf16Le), Utf16(u"[S]\r\nk=\u00e9\U0001F600\r\n"));
    EXPECT_EQ(EncodeProfileText(text, ProfileEncoding::Utf16Be), Utf16(u"[S]\r\nk=\u00e9\U0001F600\r\n", true));
    EXPECT_EQ(EncodeProfileText(text, ProfileEncoding::Utf8), "\xEF\xBB\xBF" + text);
    EXPECT_EQ(EncodeProfileText(text, ProfileEncoding::CodePage), text);
    for (const ProfileEncoding e : {ProfileEncoding::Utf8, ProfileEncoding::Utf16Le, ProfileEncoding::Utf16Be}) {
        EXPECT_EQ(DecodeProfileText(EncodeProfileText(text, e)).text, text) << "round trip";
    }
    // Bytes that are not UTF-8 cannot go into UTF-16 as they are.
    EXPECT_EQ(EncodeProfileText("a\xFF\xC3" "b\xE2\x82", ProfileEncoding::Utf16Le), Utf16(u"a\ufffd\ufffdb\ufffd\ufffd"));
}

// ---- reading and writing through a code page ------------------------------------------------

const std::u16string BarFile = u"[QuilletBar]\r\nnumSearches=12\r\nbtnHint=caf\u00e9 \u20ac \u4e2d\r\n";

TEST(ProfileUnicode, Utf16ReadsThroughTheCodePage) {
    TempFolder dir;
    const auto path = dir / "settings.ini";
    TempFolder::Write(path, Utf16(BarFile));
    const ProfileFile f(path, latin1);
    EXPECT_EQ(f.ReadInteger("QuilletBar", "numSearches", 0), 12);
    EXPECT_EQ(f.ReadString("QuilletBar", "btnHint", "DEF"), "caf\xE9 ? ?") << "what the code page lacks is ?";
    EXPECT_EQ(f.ReadSectionKeys("quilletbar"), (std::vector<std::string>{"numSearches", "btnHint"}));

    const ProfileFile utf8(path, Utf8CodePage());
    EXPECT_EQ(utf8.ReadString("QuilletBar", "btnHint", "DEF"), "caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD");
}

TEST(ProfileUnicode, NonAsciiNamesMatchThroughTheCodePage) {
    TempFolder dir;
    const auto path = dir / "engines.ini";
    TempFolder::Write(path, Utf16(u"[Caf\u00e9]\r\nn\u00e9=1\r\n\u00c9t\u00e9=2\r\n", true));
    ProfileFile f(path, latin1);
    EXPECT_EQ(f.ReadString("CAF\xE9", "N\xE9", "DEF"), "1");
    EXPECT_EQ(f.ReadString("Caf\xE9", "\xE9t\xE9", "DEF"), "DEF") << "only ASCII letters ignore case";
    EXPECT_EQ(f.ReadSectionKeys("Caf\xE9"), (std::vector<std::string>{"n\xE9", "\xC9t\xE9"}));
    f.WriteString("Caf\xE9", "\xFC", "3");
    EXPECT_EQ(TempFolder::Read(path), Utf16(u"[Caf\u00e9]\r\nn\u00e9=1\r\n\u00c9t\u00e9=2\r\n\u00fc=3\r\n", true));
}

// Lines not written keep every character, even those the code page cannot hold.
TEST(ProfileUnicode, Utf16WrittenBackInUtf16) {
    TempFolder dir;
    const auto path = dir / "settings.ini";
    TempFolder::Write(path, Utf16(BarFile));
    ProfileFile f(path, latin1);
    f.WriteInteger("QuilletBar", "numSearches", 13);
    f.WriteString("QuilletBar", "customURL", "http://x\xE9/*");
    f.WriteBool("Hotkey", "Win", false);
    EXPECT_EQ(TempFolder::Read(path),
              Utf16(u"[QuilletBar]\r\nnumSearches=13\r\nbtnHint=caf\u00e9 \u20ac \u4e2d\r\n"
                    u"customURL=http://x\u00e9/*\r\n[Hotkey]\r\nWin=0\r\n"));
    EXPECT_EQ(ProfileFile(path, latin1).ReadString("QuilletBar", "customURL", "DEF"), "http://x\xE9/*");
    EXPECT_EQ(f.ReadInteger("QuilletBar", "numSearches", 0), 13) << "the writer's own reads follow";
}

// Bytes that are not UTF-8 cannot go into a UTF-16 file: the writer reads what the file holds.
TEST(ProfileUnicode, WriterReadsWhatTheFileHolds) {
    TempFolder dir;
    const auto path = dir / "settings.ini";
    TempFolder::Write(path, Utf16(u"[S]\r\n"));
    ProfileFile f(path, Utf8CodePage());
    f.WriteString("S", "k", "a\xFF" "b");
    EXPECT_EQ(f.ReadString("S", "k", "DEF"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(ProfileFile(path, Utf8CodePage()).ReadString("S", "k", "DEF"), "a\xEF\xBF\xBD" "b");
}

TEST(ProfileUnicode, BatchKeepsTheEncoding) {
    TempFolder dir;
    const auto path = dir / "settings.ini";
    TempFolder::Write(path, Utf16(u"[S]\r\nk=1\r\n", true));
    ProfileFile f(path, latin1);
    f.BeginBatch();
    f.WriteString("S", "k", "2");
    f.WriteString("S", "n", "\xE9");
    f.CommitBatch();
    EXPECT_EQ(TempFolder::Read(path), Utf16(u"[S]\r\nk=2\r\nn=\u00e9\r\n", true));
}

TEST(ProfileUnicode, MarkOnlyFileStaysUtf16) {
    TempFolder dir;
    const auto path = dir / "settings.ini";
    TempFolder::Write(path, "\xFF\xFE");
    ProfileFile f(path, latin1);
    EXPECT_EQ(f.ReadString("S", "k", "DEF"), "DEF");
    f.WriteString("S", "k", "v");
    EXPECT_EQ(TempFolder::Read(path), Utf16(u"[S]\nk=v\n"));
}

TEST(ProfileUnicode, Utf8MarkedFileReadsThroughTheCodePageAndKeepsItsMark) {
    TempFolder dir;
    const auto path = dir / "settings.ini";
    TempFolder::Write(path, "\xEF\xBB\xBF[S]\nk=caf\xC3\xA9 \xE2\x82\xAC\nbad=a\xFF" "b\n");
    ProfileFile f(path, latin1);
    EXPECT_EQ(f.ReadString("S", "k", "DEF"), "caf\xE9 ?");
    EXPECT_EQ(f.ReadString("S", "bad", "DEF"), "a?b");
    f.WriteString("S", "n", "\xE9");
    EXPECT_EQ(TempFolder::Read(path), "\xEF\xBB\xBF[S]\nk=caf\xC3\xA9 \xE2\x82\xAC\nbad=a\xFF" "b\nn=\xC3\xA9\n");

    // With UTF-8 as the code page the bytes are the text.
    EXPECT_EQ(ProfileFile(path, Utf8CodePage()).ReadString("S", "bad", "DEF"), "a\xFF" "b");
}

// The four groups hold in UTF-16 files too.
TEST(ProfileUnicode, Utf16LinesFollowTheSameRules) {
    TempFolder dir;
    const auto path = dir / "settings.ini";
    TempFolder::Write(path, Utf16(u"[Q]]\r\nn=4\r\n[Q]\r\nn=12\0\0\r\n\fCtrl=0\x1a\r\nAlt\0=1\r\n"s));
    ProfileFile f(path, latin1);
    EXPECT_EQ(f.ReadString("Q", "n", "DEF"), "12");
    EXPECT_EQ(f.ReadString("Q", "Ctrl", "DEF"), "0");
    EXPECT_EQ(f.ReadString("Q", "Alt", "DEF"), "1");
    EXPECT_EQ(f.ReadSectionKeys("Q"), (std::vector<std::string>{"n", "Ctrl", "Alt"}));
}

} // namespace
} // namespace quillet
