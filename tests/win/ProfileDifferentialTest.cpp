// The bar's profile files against the system's own profile functions: a table of files, each
// read, listed and written by both. The answers must agree, and after the writes each side must
// read back either side's file as the system reads its own. Where the bar differs on purpose the
// row says which answers differ and why; such a row must still differ there, and agree elsewhere.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/AppError.h"
#include "settings/ProfileFile.h"
#include "tests/support/TempFolder.h"
#include "tests/win/ProfileOracle.h"

namespace quillet {
namespace {

using test::TempFolder;
namespace oracle = test::oracle;

// Bits, so that one row can excuse several kinds of answer: Reads | ReadBack is 1 + 8 = 9.
// Listings covers only the key lists taken before the writes; whatever is asked after them, key
// lists included, counts as ReadBack.
enum Kind : unsigned { Reads = 1, Listings = 2, Writes = 4, ReadBack = 8 };

// Names are UTF-8 whatever the encoding of the row's file, because both sides are asked in UTF-8.
struct Ask {
    std::string section;
    std::string key;
};

// Done on both sides in the order of the row, so a later write meets the result of the earlier
// ones.
struct Put {
    std::string section;
    std::string key;
    std::string value;
};

// With no bits set, the default, no answer may differ. The reason is shown only when Finish()
// finds the note outdated; a difference met on the way is printed with the row's label instead.
struct Deliberate {
    unsigned kinds = 0; // the answers allowed to differ
    const char* reason = nullptr;
};

// One test case. The reads and lists are asked before the writes and, if the row has writes, again
// after them. A row without writes never gets to the read back, so a ReadBack bit has no effect
// there.
struct Row {
    const char* label;
    // An empty string is not the same as none: it makes a file of zero bytes, while none leaves it
    // to the first write to create the file.
    std::optional<std::string> file; // none: the file does not exist yet
    std::vector<Ask> reads;
    std::vector<std::string> listed;
    std::vector<Put> writes;
    Deliberate deliberate{};
};

// GoogleTest prints a test's parameter with this, which ties a name such as "row17" to the label
// of its row.
std::ostream& operator<<(std::ostream& os, const Row& row) { return os << row.label; }

// Given to both sides as the default, so that a missing key can be told from an empty value: "k="
// answers "" and no k at all answers "(missing)". No file in the table may hold this text as a
// value.
const std::string Missing = "(missing)";

// Makes bytes visible that a console would hide or garble: a tab becomes \x09 and a UTF-8 e-acute
// becomes \xC3\xA9. The backslash is escaped too, so a real one can't be mistaken for the start of
// an escape.
std::string Shown(const std::string& s) {
    std::string out;
    for (const char c : s) {
        // Where char is signed, a byte such as 0xE9 is negative and would be passed on as
        // FFFFFFE9; the cast keeps it at two hex digits.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7F || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return '"' + out + '"';
}

// A long list as its length and its ends.
std::string Shown(const std::vector<std::string>& names) {
    std::string out = "{";
    for (std::size_t i = 0; i < names.size(); ++i) {
        // More than six names show the first two and the last two. With 170 names, i jumps from 2
        // to 167 and the loop's own step makes it 168, so names 168 and 169 follow the count. Six
        // names or fewer are shown in full.
        if (names.size() > 6 && i == 2) {
            out += ", ... (" + std::to_string(names.size()) + " names)";
            i = names.size() - 3;
            continue;
        }
        out += (i ? ", " : "") + Shown(names[i]);
    }
    return out + "}";
}

// The file's text in UTF-16 with its mark, little- or big-endian.
std::string Utf16(std::u16string_view text, bool bigEndian = false) {
    // Each unit is split by hand, so the result doesn't depend on the machine's byte order: U+00E9
    // gives E9 00 in little-endian and 00 E9 in big-endian. Empty text gives just the two bytes of
    // the mark.
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t u : text) {
        const auto lo = static_cast<char>(u & 0xFF);
        const auto hi = static_cast<char>(u >> 8);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

// A literal passed here ends at its first NUL, so text with NULs inside has to go through Bytes().
std::string Utf8Marked(std::string_view text) { return "\xEF\xBB\xBF" + std::string(text); }

// Takes the size because the text holds NULs that would otherwise end it. In the rows under "NUL
// bytes" the size also counts the literal's own closing NUL, so those files end in a NUL byte: 14
// for the header line, 14 for "numSearches=12", 4 NULs and the closing one make 33.
std::string Bytes(const char* text, std::size_t size) { return std::string(text, size); }

// Totals over the whole table, shown at the end.
struct Totals {
    // Each answer adds one here and at most one to the next two counters; what is left over are
    // the failures. Nothing resets the totals between tests.
    int answers = 0;
    int agreeing = 0;
    int deliberate = 0;
    int rowsWithDeliberate = 0;
} totals;

// Judges the answers of one row and remembers whether any of them differed as announced. Call
// Compare() for each answer and Finish() once at the end, on every way out of the test.
class Comparison {
public:
    explicit Comparison(const Row& row) : row_(row) {}

    // T is a text or a list of names, and Shown() has an overload for each. Equality is looked at
    // first, so an agreeing answer in a row with a note counts as agreeing and doesn't keep the
    // note alive.
    template <class T>
    void Compare(Kind kind, const std::string& question, const T& system, const T& own) {
        ++totals.answers;
        if (system == own) {
            ++totals.agreeing;
            return;
        }
        // The bit of this very kind must be set: a row that excuses only Listings still fails when
        // a read differs.
        if (row_.deliberate.kinds & kind) {
            ++totals.deliberate;
            differed_ = true;
            std::printf("  deliberate (%s): %s: system %s, here %s\n", row_.label, question.c_str(),
                        Shown(system).c_str(), Shown(own).c_str());
            return;
        }
        // Doesn't end the test, so one run shows all the differences of a row.
        ADD_FAILURE() << question << "\n  system: " << Shown(system) << "\n  here:   " << Shown(own);
    }

    // Keeps the notes honest: a row that announces a difference fails once both sides agree on
    // everything. One difference is enough, of any announced kind; a row with Writes | ReadBack
    // passes when only the read back differs.
    void Finish() {
        if (!row_.deliberate.kinds) return;
        ++totals.rowsWithDeliberate;
        EXPECT_TRUE(differed_) << "listed as a deliberate difference (" << row_.deliberate.reason
                               << ") but every answer agrees: drop the note";
    }

private:
    // Not a copy, so the row must outlive the comparison. GoogleTest keeps the parameter for the
    // whole test.
    const Row& row_;
    bool differed_ = false;
};

// Puts the outcome into words that can be compared with the system's side, which knows only
// "written" and "failed". "refused" therefore never agrees, and a row whose names are refused
// needs the Writes bit.
std::string OwnWrite(ProfileFile& file, const Put& put) {
    try {
        file.WriteString(put.section, put.key, put.value);
        return "written";
    } catch (const std::invalid_argument&) {
        return "refused";
    } catch (const AppError&) {
        return "failed";
    }
}

class ProfileDifferential : public ::testing::TestWithParam<Row> {};

// The system works on one copy of the file and the bar on another, and the two sides are compared
// at each step. The first row has 3 reads, 1 list and 3 writes: 7 answers up to the last write,
// then 3 for each of 6 reads and 4 lists, 37 in all.
TEST_P(ProfileDifferential, AnswersAsTheSystem) {
    const Row& row = GetParam();
    TempFolder dir;
    // Not "system.ini": the system maps some of that file's sections elsewhere.
    const auto theirs = dir / "theirs.ini";
    const auto ours = dir / "ours.ini";
    // Both sides start from the same bytes, written directly rather than through either side's
    // profile code.
    if (row.file) {
        TempFolder::Write(theirs, *row.file);
        TempFolder::Write(ours, *row.file);
    }
    Comparison cmp(row);

    // Asked before any write, while both files still hold the row's bytes. Each question gets a
    // new ProfileFile, so no answer leans on what an earlier one left in the object.
    for (const Ask& a : row.reads) {
        cmp.Compare(Reads, "read [" + a.section + "] " + a.key, oracle::ReadString(theirs, a.section, a.key, Missing),
                    ProfileFile(ours).ReadString(a.section, a.key, Missing));
    }
    for (const std::string& s : row.listed) {
        cmp.Compare(Listings, "keys of [" + s + "]", oracle::ReadSectionKeys(theirs, s),
                    ProfileFile(ours).ReadSectionKeys(s));
    }
    // The note has to be checked on this way out as well, or an outdated one in a row that only
    // reads would go unnoticed.
    if (row.writes.empty()) {
        cmp.Finish();
        return;
    }

    // One object does all the row's writes, unlike the reads above, so successive writes through
    // the same object are tried too.
    ProfileFile own(ours);
    for (const Put& p : row.writes) {
        const std::string system = oracle::WriteString(theirs, p.section, p.key, p.value) ? "written" : "failed";
        cmp.Compare(Writes, "write [" + p.section + "] " + p.key + "=" + p.value, system, OwnWrite(own, p));
    }

    // Each file read back by each side, against the system reading its own file.
    std::vector<Ask> asks = row.reads;
    // The written names join the row's own questions. A key that was both read and written is
    // asked about twice, which only raises the totals.
    std::vector<std::string> sections = row.listed;
    for (const Put& p : row.writes) {
        asks.push_back({p.section, p.key});
        sections.push_back(p.section);
    }
    // Made after the last write and apart from the writing object, so the answers come from what
    // is on disk.
    const ProfileFile ownReadsOurs(ours);
    const ProfileFile ownReadsTheirs(theirs);
    for (const Ask& a : asks) {
        const std::string q = "after the writes, read [" + a.section + "] " + a.key;
        // The measure for all three comparisons below is the system reading the file it wrote
        // itself. The first finds files of ours that the system can't read alike, the second a
        // write and read here that don't match, the third system files misread here.
        const std::string expected = oracle::ReadString(theirs, a.section, a.key, Missing);
        cmp.Compare(ReadBack, q + " from our file by the system", expected,
                    oracle::ReadString(ours, a.section, a.key, Missing));
        cmp.Compare(ReadBack, q + " from our file here", expected, ownReadsOurs.ReadString(a.section, a.key, Missing));
        cmp.Compare(ReadBack, q + " from the system's file here", expected,
                    ownReadsTheirs.ReadString(a.section, a.key, Missing));
    }
    for (const std::string& s : sections) {
        const std::string q = "after the writes, keys of [" + s + "]";
        // The lists show what single reads can't: a key that was added twice, lost or left in
        // another place.
        const std::vector<std::string> expected = oracle::ReadSectionKeys(theirs, s);
        cmp.Compare(ReadBack, q + " in our file by the system", expected, oracle::ReadSectionKeys(ours, s));
        cmp.Compare(ReadBack, q + " in our file here", expected, ownReadsOurs.ReadSectionKeys(s));
        cmp.Compare(ReadBack, q + " in the system's file here", expected, ownReadsTheirs.ReadSectionKeys(s));
    }
    cmp.Finish();
}

// The table. Files a hand-editor, Notepad or a crash may leave, and the questions the bar asks.
std::vector<Row> Rows() {
    // Longer than the 2,047 characters the oracle's buffer can return. The row has no note, so the
    // bar must cut the value at the same place.
    const std::string long3000(3000, 'v');
    std::string manyNames = "[Many]\n"; // 170 names of 99 characters: more than 16,384 bytes listed
    for (int i = 0; i < 170; ++i) {
        // Counting from 1000 gives each name four digits: "k1000" to "k1169", 5 characters, filled
        // up with 94 underscores. With its terminator a name takes 100, so 163 names fill 16,300
        // of the 16,384 places and the 164th is cut. The row also reads the last name, which must
        // be found although no list reaches it.
        std::string name = "k" + std::to_string(1000 + i);
        name.resize(99, '_');
        manyNames += name + "=1\n";
    }
    // These four notes serve more than one row each, so a change to the bits of one changes what
    // all its rows let pass. ReadBack is needed here because a value written raw loses its end
    // blanks when the system reads it, and text after a raw line break can turn into a key of its
    // own.
    const Deliberate quoted{Writes | ReadBack,
                            "a value with blanks at its ends or a line break is written so that it reads back "
                            "as given (quoted, breaks as blanks), where the system writes it raw"};
    // Writes is set because the bar answers "refused" where the system answers "written"; ReadBack
    // because only the system's file then holds the new line.
    const Deliberate refused{Writes | ReadBack,
                             "names that would not read back as written (blanks at the ends, \"=\", \"]\", a "
                             "leading \";\" or \"[\") are refused rather than written"};
    // Without the Reads bit: before the writes, both sides must still read the code page bytes
    // alike.
    const Deliberate writtenAsUtf8{ReadBack,
                                   "a plain file is written as UTF-8 here, so that every language reads back; the "
                                   "system writes it in the ANSI code page and reads UTF-8 lines as that code page"};
    // For the lines a=1, =v and b=2 the system's list is just a, and here it is a and b. Reads are
    // not excused: b must be found by both.
    const Deliberate nameless{Listings | ReadBack,
                              "a line without a name ends the system's key list, hiding every key after it; here "
                              "it is skipped"};
    // The fields follow Row: label, file, reads, lists, writes and, if need be, the note. Literals
    // such as "\xC3" "b" are split because a hex escape takes in every hex digit after it, b
    // included. Where two Utf16() texts are joined, substr(2) drops the second mark. Tests are
    // named by position, so a row put in the middle renames those after it.
    return {
        // ---- Unicode files -----------------------------------------------------------------
        {"UTF-16 LE with mark",
         Utf16(u"[QuilletBar]\r\nnumSearches=12\r\nUseClipboard=0\r\n"),
         {{"QuilletBar", "numSearches"}, {"QuilletBar", "UseClipboard"}, {"quilletbar", "NUMSEARCHES"}},
         {"QuilletBar"},
         {{"QuilletBar", "numSearches", "13"}, {"QuilletBar", "KeepHistory", "1"}, {"Hotkey", "Win", "0"}}},
        {"UTF-16 LE, characters outside the code page",
         Utf16(u"[QuilletBar]\r\nbtnHint=caf\u00e9 \u20ac \u4e2d\u6587\r\ncustomURL=http://\u00e9.example/?q=*\r\n"),
         {{"QuilletBar", "btnHint"}, {"QuilletBar", "customURL"}},
         {"QuilletBar"},
         {{"QuilletBar", "customURL", "http://x\xC3\xA9\xE2\x82\xACy/*"}}},
        {"UTF-16 LE, non-ASCII names", Utf16(u"[Caf\u00e9]\r\nn\u00e9=1\r\n\u00c9t\u00e9=2\r\n"),
         {{"Caf\xC3\xA9", "n\xC3\xA9"}, {"Caf\xC3\xA9", "\xC3\x89t\xC3\xA9"}, {"CAF\xC3\xA9", "N\xC3\xA9"},
          {"Caf\xC3\xA9", "\xC3\xA9t\xC3\xA9"}},
         {"Caf\xC3\xA9"},
         {{"Caf\xC3\xA9", "n\xC3\xA9", "3"}, {"Caf\xC3\xA9", "\xC3\xBC", "4"}}},
        {"UTF-16 LE, LF line ends and no final line end", Utf16(u"[S]\nk=1\nj=2"),
         {{"S", "k"}, {"S", "j"}}, {"S"}, {{"S", "j", "3"}, {"S", "new", "4"}}},
        {"UTF-16 LE, nothing but the mark", Utf16(u""), {{"S", "k"}}, {"S"}, {{"S", "k", "1"}}},
        {"UTF-16 BE with mark", Utf16(u"[S]\r\nk=1\r\nname=\u00e9\r\n", true),
         {{"S", "k"}, {"S", "name"}}, {"S"}, {{"S", "k", "2"}, {"T", "x", "\xC3\xA9"}}},
        {"UTF-16 LE with a lone surrogate", Utf16(u"[S]\r\nk=1") + Bytes("\x00\xD8", 2) + Utf16(u"\r\nj=2").substr(2),
         {{"S", "k"}, {"S", "j"}}, {}, {{"S", "j", "3"}}},
        {"UTF-8 with mark", Utf8Marked("[QuilletBar]\r\nnumSearches=12\r\nbtnHint=caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD\r\n"),
         {{"QuilletBar", "numSearches"}, {"QuilletBar", "btnHint"}},
         {"QuilletBar"},
         {{"QuilletBar", "numSearches", "13"}, {"QuilletBar", "btnHint", "x\xC3\xA9\xE2\x82\xACy"}, {"New", "k", "1"}}},
        {"UTF-8 with mark, bytes that are not UTF-8", Utf8Marked("[S]\nk=a\xFF\xC3" "b\nj=\xE9\n"),
         {{"S", "k"}, {"S", "j"}}, {}, {{"S", "j", "1"}},
         {Reads | ReadBack, "a file with a UTF-8 mark keeps its bytes that are not UTF-8 as they are (the face shows "
                            "each as U+FFFD); the system reads each as U+FFFD"}},
        {"UTF-8 with mark, non-ASCII names", Utf8Marked("[Caf\xC3\xA9]\nn\xC3\xA9=1\n"),
         {{"Caf\xC3\xA9", "n\xC3\xA9"}}, {"Caf\xC3\xA9"}, {{"Caf\xC3\xA9", "n\xC3\xA9", "2"}}},
        {"code page bytes, with and without a meaning", "[S]\nk=caf\xE9 \x81\x8D\x90\n\xC9t\xE9=1\n",
         {{"S", "k"}, {"S", "\xC3\x89t\xC3\xA9"}, {"S", "\xC3\xA9t\xC3\xA9"}}, {"S"}, {{"S", "n\xC3\xA9", "x\xC3\xA9\xC2\x81y"}},
         writtenAsUtf8},

        // ---- NUL bytes -----------------------------------------------------------------------
        {"NULs after the last value", Bytes("[QuilletBar]\r\nnumSearches=12\0\0\0\0", 33),
         {{"QuilletBar", "numSearches"}}, {"QuilletBar"}, {{"QuilletBar", "numSearches", "13"}}},
        {"NUL after a key name", Bytes("[Hotkey]\nAlt\0=0\nCtrl=1\n", 24),
         {{"Hotkey", "Alt"}, {"Hotkey", "Ctrl"}}, {"Hotkey"}, {{"Hotkey", "Alt", "1"}}},
        {"NUL inside a value", Bytes("[S]\nk=a\0b\nq=\"a\"\0junk\n", 22), {{"S", "k"}, {"S", "q"}}, {},
         {{"S", "k", "c"}}},
        {"NUL inside a section name", Bytes("[Hot\0key]\nk=1\n[T\0]\nj=2\n", 24),
         {{"Hot", "k"}, {"Hotkey", "k"}, {"T", "j"}}, {"Hot"}, {{"Hot", "k", "3"}}},
        {"blank before a NUL stays in the name", Bytes("[S]\nAlt \0 x=0\n[ T \0 ]\nk=1\n", 27),
         {{"S", "Alt"}, {"T", "k"}}, {}, {{"S", "Alt", "1"}},
         {ReadBack, "the system writes the whole file again from what it read, so \"Alt \\0 x\" comes back as "
                    "\"Alt \" and then reads as \"Alt\"; here the lines not written keep their bytes"}},
        {"a run of NULs between lines", Bytes("[S]\nk=1\n\0\0\0\nj=2\n", 17), {{"S", "k"}, {"S", "j"}}, {"S"},
         {{"S", "j", "3"}}},
        {"NUL at the start of a key line", Bytes("[S]\n\0Alt=0\nB=1\n", 16), {{"S", "Alt"}, {"S", "B"}}, {"S"},
         {{"S", "B", "2"}}, nameless},

        // ---- blanks ----------------------------------------------------------------------------
        {"form feed before a name", "[Hotkey]\n\fCtrl=0\n", {{"Hotkey", "Ctrl"}}, {"Hotkey"},
         {{"Hotkey", "Ctrl", "1"}}},
        {"Ctrl-Z at the end of the file", "[Hotkey]\r\nWin=0\x1A", {{"Hotkey", "Win"}}, {"Hotkey"},
         {{"Hotkey", "Win", "1"}, {"Hotkey", "Shift", "1"}}},
        {"VT around name and value", "[S]\n\vA\v=\v1\v\n", {{"S", "A"}}, {"S"}, {{"S", "A", "2"}}},
        {"blanks inside the brackets", "[\f S\x1A]\nk=1\n[\vT\t]\nj=2\n", {{"S", "k"}, {"T", "j"}}, {},
         {{"S", "k", "2"}}},
        {"Ctrl-Z around a header", "\x1A[S]\x1A\nk=v\x1A\x1A\n", {{"S", "k"}}, {"S"}, {{"S", "k", "w"}}},
        {"no-break space is no blank", "[S]\n\xA0k\xA0=\xA0v\xA0\nk=1\n", {{"S", "k"}, {"S", "\xC2\xA0k\xC2\xA0"}}, {"S"},
         {{"S", "k", "2"}}, writtenAsUtf8},
        {"tab inside a name", "[S]\nk\tx = 1\n", {{"S", "k\tx"}, {"S", "k"}}, {"S"}, {}},

        // ---- section names -------------------------------------------------------------------
        {"a header with a second bracket",
         "[QuilletBar]]\nnumSearches=4\n[QuilletBar]\nnumSearches=40\n",
         {{"QuilletBar", "numSearches"}, {"QuilletBar]", "numSearches"}},
         {"QuilletBar"},
         {{"QuilletBar", "numSearches", "41"}}},
        {"text after the bracket", "[S] ; a]b\nk=1\n[S] ; note\nk=2\n", {{"S] ; a", "k"}, {"S", "k"}}, {}, {}},
        {"bracket inside the name", "[a]b]\nk=1\n", {{"a]b", "k"}, {"a", "k"}}, {"a]b"}, {{"a]b", "k", "2"}}},
        {"header without a closing bracket", "[S]\n[T=2\nk=1\n[U\nj=3\n", {{"S", "k"}, {"S", "[T"}, {"U", "j"}},
         {"S"}, {{"S", "k", "4"}}},
        {"duplicate sections", "[S]\nk=1\n[s]\nk=2\nj=3\n", {{"S", "k"}, {"S", "j"}}, {"S"},
         {{"S", "j", "4"}, {"S", "k", "5"}}},

        // ---- what hand-edited files hold ---------------------------------------------------------
        {"blank lines and comments", "; settings\n\n[S]\n\n; k=0\nk=1\n\n[T]\n", {{"S", "k"}, {"S", "; k"}}, {"S"},
         {{"S", "j", "2"}, {"T", "x", "1"}},
         {Reads | ReadBack, "a line starting with \";\" is a comment here; the system still finds it when asked for "
                            "that name, which the bar never does (the writer refuses such names)"}},
        {"blanks around =", "[S]\n  k  =  v  \n\tj\t=\t\n", {{"S", "k"}, {"S", "j"}}, {"S"}, {{"S", "j", "w"}}},
        {"quotes", "[S]\na=\"a b\"\nb='x'\nc=\"  c  \"\nd='a'b'\ne=\"a'\nf=\"\ng=\"\"\nh=\"abc\n",
         {{"S", "a"}, {"S", "b"}, {"S", "c"}, {"S", "d"}, {"S", "e"}, {"S", "f"}, {"S", "g"}, {"S", "h"}}, {}, {}},
        {"missing final line end", "[S]\nk=v", {{"S", "k"}}, {"S"}, {{"S", "j", "2"}, {"T", "x", "1"}}},
        {"CR-only line ends", "[S]\rk=v\rj=w\r[T]\rx=1", {{"S", "k"}, {"S", "j"}, {"T", "x"}}, {"S"},
         {{"S", "k", "1"}, {"S", "new", "2"}}},
        {"CR LF line ends", "[S]\r\nk=v\r\n\r\n[T]\r\n", {{"S", "k"}}, {"S"}, {{"T", "x", "1"}}},
        {"duplicate keys", "[S]\nk=1\nK=2\nj=3\n", {{"S", "k"}, {"S", "j"}}, {"S"}, {{"S", "K", "4"}},
         {Listings | ReadBack, "a key that appears again is listed once: it names one setting"}},
        {"long values", "[S]\nk=" + long3000 + "\nq=\"" + long3000 + "\"\n", {{"S", "k"}, {"S", "q"}}, {}, {}},
        {"exactly 2,047 characters", "[S]\nk=" + std::string(2047, 'w') + "\n", {{"S", "k"}}, {},
         {{"S", "j", std::string(2047, 'x')}}},
        {"empty values", "[S]\nk=\nj=   \n", {{"S", "k"}, {"S", "j"}}, {"S"}, {{"S", "k", "v"}, {"S", "e", ""}}},
        {"lines without =", "[S]\nk\nj=1\n", {{"S", "k"}, {"S", "j"}}, {"S"}, {{"S", "k", "2"}}},
        {"a bare name before the same key with a value", "[S]\nk\nK=1\nj=2\n", {{"S", "k"}, {"S", "j"}}, {"S"}, {},
         {Listings, "a key is listed only when it can be read: the first line of a name decides, as for reading; "
                    "the system lists the name of a later line that it never reads"}},
        {"equals signs in the value", "[S]\nk=a=b\n", {{"S", "k"}}, {}, {{"S", "k", "x=y"}}},
        {"case of names", "[quilletbar]\nNUMSEARCHES=5\n", {{"QuilletBar", "numSearches"}}, {"QuilletBar"},
         {{"QuilletBar", "numSearches", "6"}}},
        {"keys before the first header", "k=1\n[S]\nj=2\n", {{"S", "k"}, {"S", "j"}}, {"S"}, {{"S", "k", "3"}}},
        {"the unnamed section before the first header", "k=1\n[S]\nj=2\n", {{"", "k"}}, {}, {},
         {Reads, "lines before the first header belong to no section; the bar never asks for one without a name"}},
        {"a line without a name", "[S]\na=1\n=v\nb=2\n", {{"S", "a"}, {"S", "b"}}, {"S"}, {}, nameless},
        {"integers as text", "[Hotkey]\nhotkeyIndex=0x0A\nCtrl= 1 \nAlt=ten\n",
         {{"Hotkey", "hotkeyIndex"}, {"Hotkey", "Ctrl"}, {"Hotkey", "Alt"}}, {}, {}},
        {"a custom engine list", "[SearchEngines]\nWiki = https://w.example/?q=*\n; Old=x\nNews=https://n/*\n",
         {{"SearchEngines", "Wiki"}, {"SearchEngines", "News"}}, {"SearchEngines", "Other"}, {}},
        {"empty file", "", {{"S", "k"}}, {"S"}, {{"S", "k", "v"}}},
        {"no file", std::nullopt, {{"S", "k"}}, {}, {{"QuilletBar", "SearchEngine", "0"}, {"Hotkey", "Ctrl", "0"}}},
        {"a value with blanks at its ends", "[S]\nk=1\n", {}, {}, {{"S", "k", "  a  "}}, quoted},
        {"a value with a line break", "[S]\nk=1\n", {}, {}, {{"S", "k", "a\nb=2"}}, quoted},
        {"a key name with an equals sign", "[S]\nk=1\n", {}, {}, {{"S", "a=b", "1"}}, refused},
        {"a key name with blanks at its ends", "[S]\nk=1\n", {}, {}, {{"S", " k ", "2"}}, refused},
        {"many long names", manyNames, {{"Many", "k1169" + std::string(94, '_')}}, {"Many"}, {},
         {Listings, "the system cuts its list inside a name; here the list ends with the last whole name"}},
    };
}

// GoogleTest allows only letters, digits and underscores in these names, which rules out the
// labels; the index is also sure to be unique.
INSTANTIATE_TEST_SUITE_P(Files, ProfileDifferential, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return "row" + std::to_string(info.index); });

// The system's functions must really work on the files of the table: a value written through
// them is in the file on disk, and a file written here is read by them.
TEST(ProfileOracle, WorksOnTheFilesThemselves) {
    TempFolder dir;
    const auto file = dir / "check.ini";
    // Nothing below means anything if this write fails, hence ASSERT.
    ASSERT_TRUE(oracle::WriteString(file, "QuilletBar", "numSearches", "12"))
        << "WritePrivateProfileStringA failed, error " << GetLastError();
    // Looks at the raw bytes instead of asking the system, which might answer from a copy it holds
    // in memory.
    EXPECT_NE(TempFolder::Read(file).find("numSearches=12"), std::string::npos) << Shown(TempFolder::Read(file));
    // Replaces the file behind the system's back. An answer of 12 below would mean it still uses
    // what it wrote earlier; 7 shows that it reads the file anew.
    TempFolder::Write(file, "[QuilletBar]\nnumSearches=7\n");
    EXPECT_EQ(oracle::ReadString(file, "QuilletBar", "numSearches", Missing), "7");
}

// Its TearDown runs once, after the last test, when the totals are complete. With a test filter
// they cover only the rows that ran.
class TotalsReport : public ::testing::Environment {
public:
    void TearDown() override {
        std::printf("profile answers compared: %d; agreeing: %d; deliberate differences: %d (in %d files)\n",
                    totals.answers, totals.agreeing, totals.deliberate, totals.rowsWithDeliberate);
    }
};
// Registration has to happen before the tests start, which the initializer of this variable sees
// to; nothing reads the variable. GoogleTest takes ownership of the object, so it must not be
// deleted here.
const auto* const report = ::testing::AddGlobalTestEnvironment(new TotalsReport);

} // namespace
} // namespace quillet
