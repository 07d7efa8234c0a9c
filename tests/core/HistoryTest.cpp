#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <future>
#include <ostream>
#include <string>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "core/AppError.h"
#include "core/History.h"
#include "tests/support/TempFolder.h"

namespace quillet {
namespace {

using test::TempFolder;

struct ParseRow {
    const char* label;
    std::string bytes;
    HistoryList entries;
};

// Short, stable names in test listings.
void PrintTo(const ParseRow& r, std::ostream* os) { *os << r.label; }

const ParseRow ParseRows[] = {
    {"Empty", "", {}},
    {"CrLf", "a\r\nb\r\n", {"a", "b"}},
    {"Lf", "a\nb\n", {"a", "b"}},
    {"Cr", "a\rb\r", {"a", "b"}},
    {"Mixed", "a\rb\nc\r\nd", {"a", "b", "c", "d"}},
    {"NoFinalLineEnd", "a\r\nb", {"a", "b"}},
    {"LoneLineEnd", "\r\n", {""}},
    {"EmptyInTheMiddle", "a\r\n\r\nb\r\n", {"a", "", "b"}},
    {"TrailingEmpty", "a\r\n\r\n", {"a", ""}},
    {"LfCrIsTwoEnds", "a\n\rb", {"a", "", "b"}},
    {"CrCrLf", "a\r\r\nb", {"a", "", "b"}},
    {"NulEndsReading", std::string("a\r\nb\0c\r\nd\r\n", 11), {"a", "b"}},
    {"NulFirst", std::string("\0a\r\n", 4), {}},
    {"SpacesKept", "  \r\n x \r\n", {"  ", " x "}},
    {"BytesKept", "\xC3\xA9\t\x01\r\n\xD0\x96 \xE6\x97\xA5\r\n", {"\xC3\xA9\t\x01", "\xD0\x96 \xE6\x97\xA5"}},
    // A line that is not UTF-8 was written by the earlier 8-bit program, in its code page.
    {"EarlierProgramsLines", "caf\xE9\r\n\xC3\xA9\r\n\x80 5\r\n", {"caf\xC3\xA9", "\xC3\xA9", "\xE2\x82\xAC 5"}},
};

class ParseHistoryTable : public ::testing::TestWithParam<ParseRow> {};

TEST_P(ParseHistoryTable, Splits) {
    EXPECT_EQ(ParseHistory(GetParam().bytes, SIZE_MAX, Windows1252()), GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseHistoryTable, ::testing::ValuesIn(ParseRows),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(SerializeHistory, EveryEntryEndsWithCrLfUpToTheLimit) {
    EXPECT_EQ(SerializeHistory({}, 20), "");
    EXPECT_EQ(SerializeHistory({""}, 20), "\r\n");
    EXPECT_EQ(SerializeHistory({"a", "", "b c"}, 20), "a\r\n\r\nb c\r\n");
    EXPECT_EQ(SerializeHistory({"new", "mid", "old"}, 2), "new\r\nmid\r\n");
    EXPECT_EQ(SerializeHistory({"x"}, 0), "");
}

TEST(SerializeHistory, RoundTripsThroughParse) {
    const HistoryList list{"a", "", "  ", "caf\xC3\xA9", "\xD0\x9C\xD0\xB8\xD1\x80 \xE6\x97\xA5", "*?", "x y"};
    EXPECT_EQ(ParseHistory(SerializeHistory(list, list.size())), list);
}

// A query holding a line break or a NUL is one entry on disk, and the entries after it survive
// the next start.
TEST(SerializeHistory, LineBreaksAndNulInsideAQueryKeepOneEntryPerLine) {
    using namespace std::string_literals;
    const struct {
        const char* label;
        std::string query;
        std::string stored;
    } rows[] = {
        {"LF", "www.example.com\nfile:///etc/passwd", "www.example.com file:///etc/passwd"},
        {"CR", "a\rb", "a b"},
        {"CR LF", "a\r\nb", "a  b"},
        {"NUL", "a\0b"s, "a b"},
        {"only breaks", "\r\n\n", "   "},
        {"other controls kept", "a\tb\x1B", "a\tb\x1B"},
    };
    for (const auto& row : rows) {
        const HistoryList list{"newest", row.query, "oldest"};
        const std::string bytes = SerializeHistory(list, 20);
        EXPECT_EQ(bytes, "newest\r\n" + row.stored + "\r\noldest\r\n") << row.label;
        EXPECT_EQ(ParseHistory(bytes), (HistoryList{"newest", row.stored, "oldest"})) << row.label;
    }
}

TEST(History, QueryWithALineBreakIsOneEntryAtTheNextStart) {
    TempFolder folder;
    const auto file = folder / "history.dat";
    History h(file);
    h.LoadHistory();
    h.RecordSearch("first");
    h.RecordSearch(std::string("two\nlines\0and a NUL", 19));
    h.RecordSearch("last");
    h.SaveHistory();
    History next(file);
    next.LoadHistory();
    EXPECT_EQ(next.entries(), (HistoryList{"last", "two lines and a NUL", "first"}));
}

// A history.dat of the earlier program: recalled in its letters, and saved as UTF-8, which
// the next start reads back exactly.
TEST(History, EarlierProgramsFileIsRecalledAndSavedAsUtf8) {
    TempFolder folder;
    const auto file = folder / "history.dat";
    TempFolder::Write(file, "caf\xE9\r\nna\xEFve\r\n");
    History h(file);
    h.LoadHistory();
    EXPECT_EQ(h.entries(), (HistoryList{"caf\xC3\xA9", "na\xC3\xAFve"})) << "on this platform's earlier code page";
    h.RecordSearch("\xD0\xBF\xD0\xBE\xD0\xB8\xD1\x81\xD0\xBA");
    h.SaveHistory();
    EXPECT_EQ(TempFolder::Read(file), "\xD0\xBF\xD0\xBE\xD0\xB8\xD1\x81\xD0\xBA\r\ncaf\xC3\xA9\r\nna\xC3\xAFve\r\n");
    History next(file);
    next.LoadHistory();
    EXPECT_EQ(next.entries(), h.entries());
}

TEST(ParseHistory, LargeInputs) {
    // One 100,000-character line among a million short ones: kept as far as the box holds.
    std::string bytes;
    bytes.reserve(8'000'000);
    for (int i = 0; i < 1'000'000; ++i) bytes.append(i % 2 ? "abcd\r\n" : "ef\n");
    bytes.append(std::string(100'000, 'z')).append("\r");
    const HistoryList list = ParseHistory(bytes);
    ASSERT_EQ(list.size(), 1'000'001u);
    EXPECT_EQ(list[0], "ef");
    EXPECT_EQ(list[999'999], "abcd");
    EXPECT_EQ(list.back(), std::string(HistoryEntryLimit, 'z'));
}

// A start keeps the newest lines only, as many as a save writes: a file of millions of lines
// costs no more than those.
TEST(History, LoadKeepsOnlyTheNewestLines) {
    struct Row {
        const char* label;
        std::string bytes;
        HistoryList kept;
    };
    HistoryList twenty;
    std::string twentyFive;
    for (int i = 0; i < 25; ++i) {
        if (i < 20) twenty.push_back("q" + std::to_string(i));
        twentyFive += "q" + std::to_string(i) + "\r\n";
    }
    const Row rows[] = {
        {"millions of line ends", std::string(4'000'000, '\n'), HistoryList(20, "")},
        {"25 entries", twentyFive, twenty},
        {"one long line, unended", std::string(3'000'000, 'x'), {std::string(HistoryEntryLimit, 'x')}},
        {"fewer than the limit", "a\rb\n", {"a", "b"}},
    };
    TempFolder folder;
    for (const Row& row : rows) {
        TempFolder::Write(folder / "history.dat", row.bytes);
        History h(folder / "history.dat");
        h.LoadHistory();
        EXPECT_EQ(h.entries(), row.kept) << row.label;
        EXPECT_EQ(ParseHistory(row.bytes, SavedHistoryLimit), row.kept) << row.label;
    }
}

// The recall walk: from a cursor, a sequence of keys and the entries they show.
struct WalkRow {
    const char* label;
    HistoryList list;
    bool afterSearch; // cursor -1 (a search was just recorded) instead of 0 (start-up)
    std::vector<int> keys;
    std::vector<std::string> shown;
};

// Short, stable names in test listings.
void PrintTo(const WalkRow& r, std::ostream* os) { *os << r.label; }

const WalkRow Walks[] = {
    {"FirstDownAtStartShowsSecond", {"n0", "n1", "n2"}, false, {KeyDown}, {"n1"}},
    {"FirstDownAfterSearchShowsNewest", {"n0", "n1", "n2"}, true, {KeyDown}, {"n0"}},
    {"DownWraps", {"n0", "n1", "n2"}, false, {KeyDown, KeyDown, KeyDown, KeyDown}, {"n1", "n2", "n0", "n1"}},
    {"UpStopsAtNewest", {"n0", "n1", "n2"}, false, {KeyDown, KeyDown, KeyUp, KeyUp, KeyUp}, {"n1", "n2", "n1", "n0", "n0"}},
    {"UpAfterSearchShowsNewest", {"n0", "n1"}, true, {KeyUp}, {"n0"}},
    {"OneEntryBothKeys", {"only"}, false, {KeyDown, KeyUp, KeyDown}, {"only", "only", "only"}},
    {"SpacesRecalledAsTyped", {"   ", "x"}, true, {KeyDown}, {"   "}},
};

class RecallWalk : public ::testing::TestWithParam<WalkRow> {};

TEST_P(RecallWalk, ShowsEntries) {
    const WalkRow& w = GetParam();
    TempFolder folder;
    // After a search the newest entry is the recorded one, and the cursor is -1.
    const HistoryList onDisk(w.list.begin() + (w.afterSearch ? 1 : 0), w.list.end());
    TempFolder::Write(folder / "history.dat", SerializeHistory(onDisk, onDisk.size()));
    History h(folder / "history.dat");
    h.LoadHistory();
    if (w.afterSearch) h.RecordSearch(w.list.front());
    ASSERT_EQ(h.entries(), w.list);
    std::vector<std::string> shown;
    for (const int key : w.keys) {
        const auto entry = h.RecallHistory(key, true);
        ASSERT_TRUE(entry.has_value());
        shown.push_back(*entry);
    }
    EXPECT_EQ(shown, w.shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecallWalk, ::testing::ValuesIn(Walks),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(RecallHistory, NothingWithHistoryOffEmptyListOrOtherKeys) {
    TempFolder folder;
    History h(folder / "history.dat");
    h.LoadHistory();
    EXPECT_FALSE(h.RecallHistory(KeyDown, true));
    h.RecordSearch("a");
    h.RecordSearch("b");
    EXPECT_FALSE(h.RecallHistory(KeyDown, false));
    EXPECT_FALSE(h.RecallHistory(KeyUp, false));
    EXPECT_FALSE(h.RecallHistory(0x41, true));
    EXPECT_EQ(h.historyCursor(), -1);
    EXPECT_EQ(h.RecallHistory(KeyDown, true), "b");
}

TEST(History, LoadMissingFileGivesEmptyList) {
    TempFolder folder;
    History h(folder / "history.dat");
    h.RecordSearch("stale");
    h.LoadHistory();
    EXPECT_TRUE(h.entries().empty());
    EXPECT_EQ(h.historyCursor(), 0);
}

TEST(History, SaveKeepsTheTwentyNewestAndTheNextStartShowsThem) {
    TempFolder folder;
    const auto file = folder / "history.dat";
    History h(file);
    h.LoadHistory();
    for (int i = 24; i >= 0; --i) h.RecordSearch("q" + std::to_string(i)); // q0 newest
    h.SaveHistory();

    std::string expected;
    for (int i = 0; i < 20; ++i) expected += "q" + std::to_string(i) + "\r\n";
    EXPECT_EQ(TempFolder::Read(file), expected);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"history.dat"});

    History next(file);
    next.LoadHistory();
    ASSERT_EQ(next.entries().size(), 20u);
    EXPECT_EQ(next.entries().front(), "q0");
    EXPECT_EQ(next.entries().back(), "q19");
    EXPECT_EQ(next.historyCursor(), 0);
}

// After each search: the file holds the 20 newest, the run still recalls all of them.
TEST(History, SaveRecentHistoryKeepsTheListInMemoryWhole) {
    TempFolder folder;
    const auto file = folder / "history.dat";
    History h(file);
    h.LoadHistory();
    for (int i = 24; i >= 0; --i) {
        h.RecordSearch("q" + std::to_string(i)); // q0 newest
        ASSERT_TRUE(h.SaveRecentHistory());
    }
    std::string expected;
    for (int i = 0; i < 20; ++i) expected += "q" + std::to_string(i) + "\r\n";
    EXPECT_EQ(TempFolder::Read(file), expected);
    EXPECT_EQ(h.entries().size(), 25u);
    EXPECT_EQ(h.entries().back(), "q24");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"history.dat"});

    History inAFile(folder / "history.dat" / "history.dat");
    inAFile.RecordSearch("x");
    EXPECT_FALSE(inAFile.SaveRecentHistory());
    EXPECT_EQ(TempFolder::Read(file), expected);
}

TEST(History, SaveFailureIsSwallowedAndLeavesNothingBehind) {
    TempFolder folder;
    TempFolder::Write(folder / "file", "x");
    History h(folder / "file" / "history.dat"); // parent is a regular file
    h.RecordSearch("a");
    EXPECT_NO_THROW(h.SaveHistory());

    // Target is a folder: the rename fails, the temporary file is removed.
    std::filesystem::create_directory(folder / "history.dat");
    TempFolder::Write(folder / "history.dat" / "inside", "keep");
    History d(folder / "history.dat");
    d.RecordSearch("a");
    EXPECT_NO_THROW(d.SaveHistory());
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"file", "history.dat"}));
    EXPECT_EQ(TempFolder::Read(folder / "history.dat" / "inside"), "keep");
}

TEST(History, ClearWritesAnEmptyFileAndKeepsTheCursor) {
    TempFolder folder;
    const auto file = folder / "history.dat";
    TempFolder::Write(file, "a\r\nb\r\nc\r\n");
    History h(file);
    h.LoadHistory();
    h.RecallHistory(KeyDown, true);
    h.RecallHistory(KeyDown, true);
    ASSERT_EQ(h.historyCursor(), 2);
    h.ClearHistory();
    EXPECT_TRUE(h.entries().empty());
    EXPECT_EQ(h.historyCursor(), 2);
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
    EXPECT_FALSE(h.RecallHistory(KeyDown, true));
}

TEST(History, ClearFailureNamesTheFullPath) {
    TempFolder folder;
    TempFolder::Write(folder / "file", "x");
    const auto file = folder / "file" / "history.dat";
    History h(file);
    h.RecordSearch("a");
    try {
        h.ClearHistory();
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + file.string());
    }
    EXPECT_TRUE(h.entries().empty());
}

TEST(History, ClearFailureWithRelativePathNamesTheFullPath) {
    TempFolder folder;
    TempFolder::Write(folder / "file", "x");
    test::CurrentFolder inside(folder.path());
    History h(std::filesystem::path("file") / "history.dat");
    try {
        h.ClearHistory();
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + (folder / "file" / "history.dat").string());
    }
}

TEST(History, UnreadableFileRaisesCannotOpen) {
    TempFolder folder;
    const auto file = folder / "history.dat";
    std::filesystem::create_directory(file); // exists, but cannot be read as a file
    History h(file);
    h.RecordSearch("stale");
    try {
        h.LoadHistory();
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + file.string());
    }
    EXPECT_TRUE(h.entries().empty());
    EXPECT_EQ(h.historyCursor(), 0);
}

#ifndef _WIN32
// A FIFO in the file's place: the start does not wait for a writer, the error names the file,
// and the FIFO is left as it was.
TEST(History, FifoInPlaceOfTheFileRaisesCannotOpenWithoutWaiting) {
    TempFolder folder;
    const auto file = folder / "history.dat";
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0) << "mkfifo: " << std::strerror(errno);
    History h(file);
    auto loading = std::async(std::launch::async, [&] {
        try {
            h.LoadHistory();
            return std::string("loaded");
        } catch (const AppError& e) {
            return std::string(e.what());
        }
    });
    if (loading.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        const int writer = ::open(file.c_str(), O_WRONLY | O_NONBLOCK); // lets the blocked read end
        if (writer >= 0) ::close(writer);
        ADD_FAILURE() << "the load waited for a writer on the FIFO";
    }
    EXPECT_EQ(loading.get(), "Cannot open file " + file.string());
    EXPECT_TRUE(std::filesystem::is_fifo(file));
}
#endif

TEST(History, LoadsLargeFile) {
    TempFolder folder;
    const auto file = folder / "history.dat";
    // 50 MB: one 100,000-character line, then about a million lines, of which the newest are kept.
    const std::string line = std::string(48, 'q') + "\r\n";
    std::string bytes(100'000, 'w');
    bytes.reserve((50u << 20) + line.size());
    bytes += "\r\n";
    while (bytes.size() < 50u << 20) bytes += line;
    TempFolder::Write(file, bytes);
    History h(file);
    h.LoadHistory();
    ASSERT_EQ(h.entries().size(), SavedHistoryLimit);
    EXPECT_EQ(h.entries().front().size(), HistoryEntryLimit);
    EXPECT_EQ(h.entries().back(), std::string(48, 'q'));
}

// The earlier program's bytes 0x80-0x9F take three bytes each as UTF-8: a history of long such
// lines read whole and written back would grow threefold, past what a start reads. Each entry is
// cut to what the box holds instead, and the file stays loadable start after start.
std::string EarlierProgramsHistory(std::size_t lineBytes, std::size_t lines) {
    std::string bytes;
    bytes.reserve(lines * (lineBytes + 2));
    std::string all32;
    for (int b = 0x80; b < 0xA0; ++b) all32.push_back(static_cast<char>(b));
    for (std::size_t l = 0; l < lines; ++l) {
        const std::string run = all32.substr(l % 32) + all32.substr(0, l % 32);
        const std::size_t end = bytes.size() + lineBytes;
        while (bytes.size() + run.size() <= end) bytes += run;
        bytes.append(run, 0, end - bytes.size());
        bytes += "\r\n";
    }
    return bytes;
}

void LoadSaveLoad(const std::string& bytes) {
    TempFolder folder;
    const auto file = folder / "history.dat";
    TempFolder::Write(file, bytes);
    History first(file);
    first.LoadHistory();
    ASSERT_EQ(first.entries().size(), SavedHistoryLimit);
    // Each of the earlier program's bytes is one character of the Basic Multilingual Plane.
    const std::string expectedFirst = LegacyCodePage().ToUtf8(bytes.substr(0, HistoryEntryLimit));
    EXPECT_EQ(first.entries().front(), expectedFirst);
    first.SaveHistory();
    const auto saved = std::filesystem::file_size(file);
    EXPECT_LE(saved, SavedHistoryLimit * (3 * HistoryEntryLimit + 2));

    History second(file);
    ASSERT_NO_THROW(second.LoadHistory());
    EXPECT_EQ(second.entries(), first.entries());
    second.SaveHistory();
    EXPECT_EQ(std::filesystem::file_size(file), saved) << "the file changed on the second save";
}

TEST(History, EarlierProgramsLongLinesLoadSaveAndLoadAgain) {
    LoadSaveLoad(EarlierProgramsHistory(40'000, 25));
}

// The size the fault was found at: 45 MiB, whose lines would have made 141 MB.
TEST(History, EarlierProgramsHistoryOfRealSizeLoadsSavesAndLoadsAgain) {
    LoadSaveLoad(EarlierProgramsHistory((45u << 20) / SavedHistoryLimit - 2, SavedHistoryLimit));
}

} // namespace
} // namespace quillet
