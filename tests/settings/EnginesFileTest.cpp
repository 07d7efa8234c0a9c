// engines.ini's two lists, in the encodings the file comes in.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "settings/EnginesFile.h"
#include "tests/support/TempFolder.h"

namespace quillet {
namespace {

using test::TempFolder;

// Builds the bytes of a UTF-16 file: the mark FF FE, then each unit with its low byte first.
// U+65E5 becomes E5 65, and U+00FC becomes FC 00, so the result holds NULs and must be passed on
// as a string with its length.
std::string Utf16Le(std::u16string_view text) {
    std::string out = "\xFF\xFE";
    for (const char16_t u : text) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}

TEST(EnginesFile, ReadsBothSectionsInFileOrderWithTheFirstOfTwins) {
    TempFolder dir;
    const auto file = dir.path() / "engines.ini";
    // "DD" repeats "dd" with case ignored, so its Google is dropped. The lone byte E9 before "="
    // is not valid UTF-8 and has to be converted to C3 A9.
    TempFolder::Write(file.string(), "[SearchEngines]\nDuckDuckGo=https://duckduckgo.com/?q=*\n\n"
                                     "[Keywords]\n; comment\ndd = DuckDuckGo\n!w=WikiPedia\nDD=Google\n"
                                     "k\xE9=Google\n");
    const EnginesFile list = ReadEnginesFile(file);
    ASSERT_EQ(list.engines.size(), 1u);
    EXPECT_EQ(list.engines[0].name, "DuckDuckGo");
    EXPECT_EQ(list.engines[0].urlTemplate, "https://duckduckgo.com/?q=*");
    // The earlier program's code page for a line that is not UTF-8.
    EXPECT_EQ(list.keywords, (std::vector<KeywordLine>{{"dd", "DuckDuckGo"}, {"!w", "WikiPedia"}, {"k\xC3\xA9", "Google"}}));
}

TEST(EnginesFile, ReadsAUtf16File) {
    TempFolder dir;
    const auto file = dir.path() / "engines.ini";
    TempFolder::Write(file.string(), Utf16Le(u"[Keywords]\r\n\u00fc=WikiPedia\r\n\u65e5=Google\r\n"));
    const EnginesFile list = ReadEnginesFile(file);
    EXPECT_EQ(list.keywords,
              (std::vector<KeywordLine>{{"\xC3\xBC", "WikiPedia"}, {"\xE6\x97\xA5", "Google"}}));
    // The file has no [SearchEngines] section, so WikiPedia must be found among the built-in
    // engines.
    const KeywordTable table(list.keywords, list.engines, false);
    // Must be an ASSERT: the next line dereferences the match.
    ASSERT_TRUE(table.MatchText("\xC3\xBC tokyo"));
    EXPECT_EQ(table.MatchText("\xC3\xBC tokyo")->engine->engine, engine::WikiPedia);
}

TEST(EnginesFile, MissingOrUnreadableReadsAsEmpty) {
    TempFolder dir;
    EXPECT_TRUE(ReadEnginesFile(dir.path() / "none.ini").keywords.empty());
    // A folder with the file's name exists but cannot be read as a file; that must give empty
    // lists, not an error.
    std::filesystem::create_directories(dir.path() / "folder.ini");
    const EnginesFile list = ReadEnginesFile(dir.path() / "folder.ini");
    EXPECT_TRUE(list.keywords.empty());
    EXPECT_TRUE(list.engines.empty());
}

} // namespace
} // namespace quillet
