// The file-backed registry: its format, and every way the file can be wrong.
#include "platform/Desktop.h"
#include "platform/linux/FileRegistry.h"

#include "core/AppError.h"
#include "core/DesktopSearch.h"

#include "TestSupport.h"
#include "tests/support/Unprivileged.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace quillet {
namespace {

using test::ScopedEnv;
using test::TempFolder;
using test::WriteFile;

// Writes registry files into temporary folders and checks what a FileRegistryReader makes of them.
// One table looks up keys and names in the sample text below, where a malformed line must cost
// only itself and not its neighbours. A second table builds unusable files, which must read as if
// they held nothing. The remaining tests cover key existence, edits seen by a living reader, the
// desktop search functions on top, the size and permission limits that still pass, and the default
// location taken from the environment.
constexpr const char* Sample =
    "# desktop search\n"
    "[Software\\Google\\Google Desktop]\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Google\\Google Desktop\\API]\n"
    "search_url = sz:http://127.0.0.1:8000/search?s=Ab1&q=\n"
    "  Expanded=expand_sz:%USERPROFILE%\\search \n"
    "count = dword:42\n"
    "mask=dword:0xFFFFFFFF\n"
    "blob = hex:01,ab, ff 00\n"
    "empty = sz:\n"
    "@ = sz:default value\r\n"
    "; not a value: no type, unknown type, bad number, bad bytes, no '='\n"
    "untyped = plain text\n"
    "odd = qword:1\n"
    "big = dword:4294967296\n"
    "negative = dword:-1\n"
    "broken = hex:0g\n"
    "no equals sign\n"
    "[Unclosed\n"
    "stray = sz:belongs to no key\n";

// Serves both text types, String and ExpandString; the number and bytes stay at their defaults,
// which Same also compares.
RegValue Text(RegValueType type, std::string text) {
    RegValue v;
    v.type = type;
    v.text = std::move(text);
    return v;
}

// Two absent values are equal, and an absent one never equals a present one. Otherwise all four
// fields must match, so a reader that leaves stray text in an integer value fails too.
bool Same(const std::optional<RegValue>& a, const std::optional<RegValue>& b) {
    if (!a || !b) return a.has_value() == b.has_value();
    return a->type == b->type && a->text == b->text && a->number == b->number && a->bytes == b->bytes;
}

struct Lookup {
    const char* key;
    const char* name;
    std::optional<RegValue> expected;
};

void PrintTo(const Lookup& l, std::ostream* os) { *os << l.key << " / " << l.name; }

class RegistryFormat : public ::testing::TestWithParam<Lookup> {};

std::optional<RegValue> Number(std::uint32_t n) {
    RegValue v;
    v.type = RegValueType::Integer;
    v.number = n;
    return v;
}

std::optional<RegValue> Bytes(std::vector<std::uint8_t> b) {
    RegValue v;
    v.type = RegValueType::Binary;
    v.bytes = std::move(b);
    return v;
}

TEST_P(RegistryFormat, ReadsWhatTheLineSays) {
    TempFolder folder;
    // Mode 0600 matters: a file that others can write to is refused, and every lookup would then
    // come back empty.
    WriteFile(folder / "registry.ini", Sample, 0600);
    const FileRegistryReader reader(folder / "registry.ini");
    const Lookup& l = GetParam();
    EXPECT_TRUE(Same(reader.ReadValue(l.key, l.name), l.expected)) << l.key << " / " << l.name;
}

constexpr const char* Api = "Software\\Google\\Google Desktop\\API";

// The sample's API section starts with HKEY_CURRENT_USER, yet the keys here omit it, and case or
// extra backslashes make no difference. An empty name finds the "@" line, whose carriage return is
// dropped although the trailing space of "Expanded" is kept. The integer limit is 32 bits:
// 0xFFFFFFFF is read, while 4294967296, one more, gives no value. "[Unclosed" opens no key, so
// "stray" cannot be found under it.
INSTANTIATE_TEST_SUITE_P(
    Lines, RegistryFormat,
    ::testing::Values(
        Lookup{Api, "search_url", Text(RegValueType::String, "http://127.0.0.1:8000/search?s=Ab1&q=")},
        Lookup{"software\\GOOGLE\\google desktop\\api", "SEARCH_URL", Text(RegValueType::String, "http://127.0.0.1:8000/search?s=Ab1&q=")},
        Lookup{"\\Software\\\\Google\\Google Desktop\\API\\", "search_url", Text(RegValueType::String, "http://127.0.0.1:8000/search?s=Ab1&q=")},
        // Unexpanded, and the text after the type kept to the end of the line.
        Lookup{Api, "Expanded", Text(RegValueType::ExpandString, "%USERPROFILE%\\search ")},
        Lookup{Api, "count", Number(42)},
        Lookup{Api, "mask", Number(0xFFFFFFFFu)},
        Lookup{Api, "blob", Bytes({0x01, 0xab, 0xff, 0x00})},
        Lookup{Api, "empty", Text(RegValueType::String, "")},
        Lookup{Api, "", Text(RegValueType::String, "default value")},
        Lookup{Api, "untyped", std::nullopt}, Lookup{Api, "odd", std::nullopt},
        Lookup{Api, "big", std::nullopt}, Lookup{Api, "negative", std::nullopt},
        Lookup{Api, "broken", std::nullopt}, Lookup{Api, "missing", std::nullopt},
        Lookup{"Software\\Google\\Google Desktop", "search_url", std::nullopt},
        Lookup{"Unclosed", "stray", std::nullopt}));

TEST(FileRegistry, KeyExistsWhenListedOrWhenASubkeyIs) {
    TempFolder folder;
    WriteFile(folder / "registry.ini", "[Software\\Vendor\\Product\\Deep]\nx = dword:1\n", 0600);
    const FileRegistryReader reader(folder / "registry.ini");
    EXPECT_TRUE(reader.KeyExists("Software\\Vendor\\Product\\Deep"));
    EXPECT_TRUE(reader.KeyExists("software\\vendor"));
    EXPECT_TRUE(reader.KeyExists("Software"));
    // Parents match by whole path components: "Software\Vend" is a prefix of the listed text but
    // names no key.
    EXPECT_FALSE(reader.KeyExists("Software\\Vend"));
    EXPECT_FALSE(reader.KeyExists("Software\\Vendor\\Product\\Deep\\Deeper"));
}

TEST(FileRegistry, EditsTakeEffectWithoutANewReader) {
    TempFolder folder;
    // The reader is made before the file exists, so the second check passes only if the contents
    // are looked up at the time of the call.
    const FileRegistryReader reader(folder / "registry.ini");
    EXPECT_FALSE(reader.KeyExists("Software\\Google\\Google Desktop"));
    WriteFile(folder / "registry.ini", "[Software\\Google\\Google Desktop]\n", 0600);
    EXPECT_TRUE(reader.KeyExists("Software\\Google\\Google Desktop"));
}

// What the bar's desktop search rules make of the file.
TEST(FileRegistry, DesktopSearchRulesOnTopOfIt) {
    TempFolder folder;
    const FileRegistryReader reader(folder / "registry.ini");
    EXPECT_FALSE(DesktopSearchInstalled(reader));
    EXPECT_EQ(DesktopSearchUrl(reader), "");

    WriteFile(folder / "registry.ini",
              "[Software\\Google\\Google Desktop\\API]\nsearch_url=expand_sz:http://%HOST%/q=\n", 0600);
    EXPECT_TRUE(DesktopSearchInstalled(reader));
    // The expand_sz text comes back with %HOST% still in it; nothing on this path replaces the
    // variable.
    EXPECT_EQ(DesktopSearchUrl(reader), "http://%HOST%/q=");

    WriteFile(folder / "registry.ini", "[Software\\Google\\Google Desktop\\API]\nsearch_url=dword:7\n", 0600);
    try {
        // A value of the wrong type is an error, unlike a missing one, which gave an empty string
        // above. The next line is reached only if nothing was thrown.
        DesktopSearchUrl(reader);
        ADD_FAILURE() << "no error for an integer value";
    } catch (const AppError& e) {
        EXPECT_STREQ(e.what(), "Invalid data type for 'search_url'");
    }
}

// A file that is not what it should be reads as empty, quickly and quietly.
struct BadFile {
    const char* name;
    // Receives the path of a file that does not exist yet and may leave it so, as the "Missing"
    // row does.
    std::function<void(const std::filesystem::path&)> make;
    // Root can read a file whatever its permission bits say, so the "Unreadable" row would prove
    // nothing when run as root.
    bool unprivileged = false; // permission bits: run as "nobody" when run as root
};

void PrintTo(const BadFile& f, std::ostream* os) { *os << f.name; }

class UnusableRegistryFile : public ::testing::TestWithParam<BadFile> {};

// Holds exactly the key and value that ReadsAsEmpty looks for. Rows that write it therefore pass
// only because the file is refused, not because there was nothing to find.
const std::string Valid = "[Software\\Google\\Google Desktop\\API]\nsearch_url = sz:http://x/\n";

TEST_P(UnusableRegistryFile, ReadsAsEmpty) {
    if (GetParam().unprivileged && !test::AsUnprivilegedUser()) return;
    TempFolder folder;
    const auto file = folder / "registry.ini";
    GetParam().make(file);
    // A skip or a fatal assertion inside make returns only from that lambda, so the test has to
    // stop here itself.
    if (IsSkipped() || HasFatalFailure()) return;
    const FileRegistryReader reader(file);
    EXPECT_FALSE(reader.KeyExists("Software\\Google\\Google Desktop"));
    EXPECT_FALSE(reader.ReadValue(Api, "search_url").has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnusableRegistryFile,
    ::testing::Values(
        BadFile{"Missing", [](const auto&) {}},
        BadFile{"Folder", [](const auto& f) { std::filesystem::create_directory(f); }},
        // Opening a FIFO for reading would wait for a writer forever.
        BadFile{"Fifo", [](const auto& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
        BadFile{"Binary", [](const auto& f) { WriteFile(f, Valid + std::string("\0\x01\x02", 3), 0600); }},
        BadFile{"Huge", [](const auto& f) {
                    // The padding alone is MaxFileSize long, so the file exceeds the limit by the
                    // length of Valid.
                    WriteFile(f, Valid + std::string(FileRegistryReader::MaxFileSize, '#'), 0600);
                }},
        BadFile{"WritableByOthers", [](const auto& f) { WriteFile(f, Valid, 0666); }},
        BadFile{"WritableByAnotherGroup", [](const auto& f) {
                    // Group write is the only permission beyond the owner's, so the refusal
                    // depends on which group that is.
                    WriteFile(f, Valid, 0620);
                    // An owner of -1 leaves the owner unchanged. The group becomes 65534, or 0 if
                    // 65534 is already the process's own, so it always differs from the effective
                    // group. Without the right to make that change the row is skipped.
                    if (::chown(f.c_str(), static_cast<uid_t>(-1), ::getegid() == 65534 ? 0 : 65534) != 0) GTEST_SKIP();
                }},
        BadFile{"OwnedByAnotherUser", [](const auto& f) {
                    // The mode is the accepted 0600, which leaves ownership as the only reason to
                    // refuse the file.
                    WriteFile(f, Valid, 0600);
                    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the file away";
                    ASSERT_EQ(::chown(f.c_str(), 65534, 65534), 0);
                }},
        BadFile{"Unreadable", [](const auto& f) { WriteFile(f, Valid, 0000); }, true},
        BadFile{"DanglingLink", [](const auto& f) {
                    std::filesystem::create_symlink(f.parent_path() / "nowhere", f);
                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileRegistry, FileReadableByOthersIsStillRead) {
    TempFolder folder;
    // Only write access for others disqualifies a file: 0644 passes where 0666 does not.
    WriteFile(folder / "registry.ini", Valid, 0644);
    const FileRegistryReader reader(folder / "registry.ini");
    EXPECT_TRUE(reader.ReadValue(Api, "search_url").has_value());
}

TEST(FileRegistry, FileJustUnderTheLimitIsRead) {
    TempFolder folder;
    // Brings the total to exactly MaxFileSize, so the limit itself is still accepted. The padding
    // follows a newline and forms a single comment line.
    const std::string text = Valid + std::string(FileRegistryReader::MaxFileSize - Valid.size(), '#');
    WriteFile(folder / "registry.ini", text, 0600);
    const FileRegistryReader reader(folder / "registry.ini");
    EXPECT_TRUE(reader.ReadValue(Api, "search_url").has_value());
}

TEST(FileRegistry, LivesInTheUsersConfigFolder) {
    TempFolder home;
    ScopedEnv h("HOME", home.path().string());
    {
        // With the variable unset, the folder falls back to .config under HOME.
        ScopedEnv x("XDG_CONFIG_HOME", std::nullopt);
        EXPECT_EQ(DefaultRegistryFile(), home / ".config/quillet/registry.ini");
    }
    {
        // A relative path counts as unset, so the result is the same as without the variable.
        ScopedEnv x("XDG_CONFIG_HOME", "relative/ignored");
        EXPECT_EQ(DefaultRegistryFile(), home / ".config/quillet/registry.ini");
    }
    ScopedEnv x("XDG_CONFIG_HOME", (home / "cfg").string());
    EXPECT_EQ(DefaultRegistryFile(), home / "cfg/quillet/registry.ini");
    std::filesystem::create_directories(home / "cfg/quillet");
    WriteFile(home / "cfg/quillet/registry.ini", "[Software\\Google\\Google Desktop]\n", 0600);
    // The reader is given no path, so it finds this file only through the environment set above;
    // both ScopedEnv objects must still be alive here.
    EXPECT_TRUE(DesktopSearchInstalled(*CreateRegistryReader()));
}

} // namespace
} // namespace quillet
