// Targets, documents and file reveals reach the program the shell starts, as one argument each
// and in the asked-for window state; only web addresses are handed to the shell as targets.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "WinTestSupport.h"
#include "platform/win/WinLauncher.h"

namespace quillet {
namespace {

using test::HelperPath;
using test::ScratchFolder;

// Checks what WinLauncher asks the shell to start, in two ways. The WinShell tests register a
// recorder program as the handler in the registry, launch for real, then wait for the record file
// and parse it into Started. The rule tests pass a lambda in place of the shell and compare the
// calls it collects, so they start no program. Registry values that may belong to the user are
// saved before they are overwritten and restored by destructors, while the test's own classes are
// deleted in TearDown.
struct Started {
    // Stays at -2 when the record has no show line, which equals none of the SW_ values the tests
    // compare with.
    int show = -2;
    std::vector<std::string> args;
};

Started ParseRecord(const std::string& text) {
    Started started;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // rfind with position 0 is a starts-with test: show=3 gives 3. Each arg= line adds one
        // argument in order, an empty one included, and other lines are skipped.
        if (line.rfind("show=", 0) == 0) started.show = std::stoi(line.substr(5));
        else if (line.rfind("arg=", 0) == 0) started.args.push_back(line.substr(4));
    }
    return started;
}

// A class's open command, put back as it was when the test ends: the browser's entries are not
// ours to leave changed.
class SavedCommand {
public:
    SavedCommand(HKEY root, std::string top, std::string key) : root_(root), top_(std::move(top)), key_(std::move(key)) {
        HKEY probe = nullptr;
        // Whether the top key existed decides how much the destructor removes, so it is noted
        // before the test writes below it.
        topExisted_ = RegOpenKeyExA(root_, top_.c_str(), 0, KEY_READ, &probe) == ERROR_SUCCESS;
        if (probe) RegCloseKey(probe);
        char buffer[4096];
        DWORD size = sizeof buffer;
        // RRF_NOEXPAND returns variables such as %SystemRoot% unexpanded. Together with the stored
        // type, this lets the value be written back as it was.
        existed_ = RegGetValueA(root_, key_.c_str(), nullptr, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                                &type_, buffer, &size) == ERROR_SUCCESS;
        // RegGetValueA terminates the string it returns, so assigning from the plain buffer is
        // enough.
        if (existed_) value_.assign(buffer);
    }
    ~SavedCommand() {
        // Three cases: a top key that was not there goes with its whole tree, a former value is
        // written back with its type, and a value that was missing under an existing top key is
        // deleted alone.
        if (!topExisted_) RegDeleteTreeA(root_, top_.c_str());
        else if (existed_)
            RegSetKeyValueA(root_, key_.c_str(), nullptr, type_, value_.c_str(), static_cast<DWORD>(value_.size() + 1));
        else RegDeleteKeyValueA(root_, key_.c_str(), nullptr);
    }
    // Two copies would both write to the registry when destroyed.
    SavedCommand(const SavedCommand&) = delete;
    SavedCommand& operator=(const SavedCommand&) = delete;

private:
    HKEY root_;
    std::string top_;
    std::string key_;
    bool topExisted_ = false;
    bool existed_ = false;
    DWORD type_ = REG_SZ;
    std::string value_;
};

// Starts the recorder in the shell's place and tells what it saw. Handlers are registered per
// user; Wine's class root does not show the per-user classes, so there they go into the class
// root itself as well.
class WinShell : public ::testing::Test {
protected:
    void SetUp() override {
        record_ = scratch_.path() + "started.txt";
        // Child processes inherit the environment, which is how the recorder learns where to write
        // its record.
        SetEnvironmentVariableA("QUILLET_RECORD", record_.c_str());
        // Runs while userClassesMerged_ still has its initial true, so the probe goes into the
        // user's classes alone. Finding it under HKEY_CLASSES_ROOT afterwards then proves that the
        // two are merged.
        SetClass("QuilletTest.Probe", "");
        HKEY seen = nullptr;
        userClassesMerged_ = RegOpenKeyExA(HKEY_CLASSES_ROOT, "QuilletTest.Probe", 0, KEY_READ, &seen) == ERROR_SUCCESS;
        if (seen) RegCloseKey(seen);
    }
    void TearDown() override {
        // Clearing the vector runs the SavedCommand destructors, which put the http commands back.
        saved_.clear();
        SetEnvironmentVariableA("QUILLET_RECORD", nullptr);
        // These are the classes the tests create through SetClass, apart from the browser program
        // ids, which WinPrivateWindow removes itself. A key the test did not create makes the
        // delete fail, and that result is ignored.
        for (const char* key : {"QuilletTest.Probe", "quillet-test", ".quillettest", "QuilletTest.Document"}) {
            RegDeleteTreeA(HKEY_CURRENT_USER, (std::string("Software\\Classes\\") + key).c_str());
            if (!userClassesMerged_) RegDeleteTreeA(HKEY_CLASSES_ROOT, key);
        }
    }

    // The record, read until it holds something: a read at the moment the file appeared has come
    // back empty on a busy machine.
    Started WaitForStart() {
        std::string text;
        test::PumpUntil([&] {
            text = ReadRecord();
            return !text.empty();
        });
        // EXPECT lets the function go on and return a value: an empty text parses to show -2 and
        // no arguments, so the caller's checks fail as well.
        EXPECT_FALSE(text.empty()) << "the program was never started";
        return ParseRecord(text);
    }
    std::string ReadRecord() const {
        // Before the recorder has created the file the stream fails to open and the result is an
        // empty string, which WaitForStart takes as not yet.
        std::ifstream in(record_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Sets a value (the default one when `name` is null) of a key under the classes.
    void SetClass(const std::string& key, const std::string& value, const char* name = nullptr) {
        const std::string userKey = "Software\\Classes\\" + key;
        // Creates missing subkeys on the way, so a key such as name\shell\open\command needs no
        // separate step. The size counts the terminating null. A failed ASSERT leaves this helper
        // alone, and the calling test runs on.
        ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, userKey.c_str(), name, REG_SZ, value.c_str(),
                                  static_cast<DWORD>(value.size() + 1)),
                  ERROR_SUCCESS);
        if (userClassesMerged_) return;
        ASSERT_EQ(RegSetKeyValueA(HKEY_CLASSES_ROOT, key.c_str(), name, REG_SZ, value.c_str(),
                                  static_cast<DWORD>(value.size() + 1)),
                  ERROR_SUCCESS);
    }
    // The quotes around %1 keep a target with spaces together as one argument.
    static std::string OpenCommand() { return "\"" + HelperPath("quillet_win_recorder.exe") + "\" \"%1\""; }

    // The recorder as the browser: the open command of the http scheme, for this test only.
    void RecordWebAddresses() {
        // Saved before the new command is written; in the other order the recorder's own command
        // would be taken for the user's.
        saved_.push_back(std::make_unique<SavedCommand>(HKEY_CURRENT_USER, "Software\\Classes\\http",
                                                        "Software\\Classes\\http\\shell\\open\\command"));
        if (!userClassesMerged_)
            saved_.push_back(std::make_unique<SavedCommand>(HKEY_CLASSES_ROOT, "http", "http\\shell\\open\\command"));
        const std::string command = OpenCommand();
        ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, "Software\\Classes\\http\\shell\\open\\command", nullptr, REG_SZ,
                                  command.c_str(), static_cast<DWORD>(command.size() + 1)),
                  ERROR_SUCCESS);
        // Without merged classes the shell would look in the class root and miss the per-user
        // command, so it is written there too.
        if (!userClassesMerged_) {
            ASSERT_EQ(RegSetKeyValueA(HKEY_CLASSES_ROOT, "http\\shell\\open\\command", nullptr, REG_SZ, command.c_str(),
                                      static_cast<DWORD>(command.size() + 1)),
                      ERROR_SUCCESS);
        }
    }

    ScratchFolder scratch_;
    std::string record_;
    bool userClassesMerged_ = true;
    std::vector<std::unique_ptr<SavedCommand>> saved_;
};

TEST_F(WinShell, TargetOpensMaximisedInTheBrowser) {
    RecordWebAddresses();

    // Percent escapes, an ampersand and a comma could be altered or split on the way through a
    // command line; they have to arrive unchanged.
    const std::string target = "http://search.example/q?q=C%23%20tutorial&engine=a,b";
    WinLauncher().OpenTarget(target);

    const Started started = WaitForStart();
    EXPECT_EQ(started.show, SW_SHOWMAXIMIZED);
    ASSERT_EQ(started.args.size(), 1u);
    EXPECT_EQ(started.args[0], target);
}

TEST_F(WinShell, TargetOfAnotherSchemeNeverReachesItsHandler) {
    // A registered protocol of its own, and a web address after it: only the web address starts
    // a program.
    SetClass("quillet-test", "URL:Quillet test");
    // The presence of this value, even empty, marks a class as a URL protocol for the shell.
    // Without it the refused target might fail to start merely for lack of a handler.
    SetClass("quillet-test", "", "URL Protocol");
    SetClass("quillet-test\\shell\\open\\command", OpenCommand());
    RecordWebAddresses();

    WinLauncher().OpenTarget("quillet-test://search?q=www");
    // That nothing started cannot be waited for. A second target that does start gives
    // WaitForStart an end, and its address shows which of the two was recorded.
    const std::string web = "http://search.example/after";
    WinLauncher().OpenTarget(web);

    const Started started = WaitForStart();
    ASSERT_EQ(started.args.size(), 1u);
    EXPECT_EQ(started.args[0], web);
}

// Help: readme.txt maximised.
TEST_F(WinShell, DocumentOpensWithItsDefaultApplicationInTheAskedState) {
    SetClass(".quillettest", "QuilletTest.Document");
    SetClass("QuilletTest.Document\\shell\\open\\command", OpenCommand());
    // The space in the name shows that the path is not split into two arguments.
    const std::string document = scratch_.path() + "read me.quillettest";
    const HANDLE file = CreateFileA(document.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The file was opened without sharing, so the handle is closed before another program is asked
    // to open it.
    CloseHandle(file);

    WinLauncher().OpenDocument(document, ShowMode::Maximized);

    const Started started = WaitForStart();
    EXPECT_EQ(started.show, SW_SHOWMAXIMIZED);
    ASSERT_EQ(started.args.size(), 1u);
    EXPECT_EQ(started.args[0], document);
}

// The About links: the maker's pages, shown normally.
TEST_F(WinShell, PageOpensNormallyInTheBrowser) {
    RecordWebAddresses();

    const std::string page = "http://quillet.example.org/";
    WinLauncher().OpenPage(page);

    const Started started = WaitForStart();
    // Unlike OpenTarget, which asks for a maximised window for the same kind of address.
    EXPECT_EQ(started.show, SW_SHOWNORMAL);
    ASSERT_EQ(started.args.size(), 1u);
    EXPECT_EQ(started.args[0], page);
}

TEST_F(WinShell, RevealStartsTheFileManagerWithThePathAsOneArgument) {
    // A Windows folder of our own whose explorer.exe is the recorder.
    const std::string windowsDir = scratch_.path() + "windows dir";
    ASSERT_TRUE(CreateDirectoryA(windowsDir.c_str(), nullptr));
    ASSERT_TRUE(CopyFileA(HelperPath("quillet_win_recorder.exe").c_str(), (windowsDir + "\\explorer.exe").c_str(), TRUE));

    // Spaces and commas both matter, since Explorer separates its own switches with commas. The
    // file need not exist, because the recorder stands in for Explorer.
    const std::string path = "C:\\Users\\me\\my files, old\\notes 1,2.txt";
    WinLauncher(windowsDir).RevealFile(path);

    const Started started = WaitForStart();
    EXPECT_EQ(started.show, SW_SHOW);
    ASSERT_EQ(started.args.size(), 1u) << "the path was split";
    // The command line quotes the path after /select, and ordinary argument parsing removes those
    // quotes, so the recorder sees the bare path.
    EXPECT_EQ(started.args[0], "/select," + path);
}

// An empty commandLine means that the path is refused and no command is built.
struct CommandRow {
    const char* name;
    const char* windowsDir;
    const char* path;
    const char* commandLine;
};

class WinRevealCommand : public ::testing::TestWithParam<CommandRow> {};

TEST_P(WinRevealCommand, PathIsQuoted) {
    EXPECT_EQ(RevealCommandLine(GetParam().windowsDir, GetParam().path), GetParam().commandLine);
}

// The last path contains a quote, which would close the quoted part early and turn /root, into a
// switch of its own. Windows file names cannot contain quotes, so refusing it loses no real file.
INSTANTIATE_TEST_SUITE_P(
    Win, WinRevealCommand,
    ::testing::Values(
        CommandRow{"Plain", "C:\\Windows", "C:\\a.txt", "\"C:\\Windows\\explorer.exe\" /select,\"C:\\a.txt\""},
        CommandRow{"SpacesAndCommas", "C:\\Windows", "C:\\my files\\a,b c.txt",
                   "\"C:\\Windows\\explorer.exe\" /select,\"C:\\my files\\a,b c.txt\""},
        CommandRow{"QuoteInThePathStartsNothing", "C:\\Windows", "C:\\a\" /root,\"C:\\b", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// What reaches the shell for a target: the address AddressToOpen gives, maximised, or nothing.
struct TargetRow {
    const char* name;
    const char* target;
    const char* opened; // null: nothing reaches the shell
};

class WinTargetRule : public ::testing::TestWithParam<TargetRow> {};

TEST_P(WinTargetRule, OnlyWebAddressesReachTheShell) {
    std::vector<std::pair<std::string, int>> calls;
    // The second constructor argument takes the shell's place and notes the file and window state
    // instead of starting something.
    WinLauncher launcher("C:\\Windows", [&calls](const std::string& file, int show) { calls.emplace_back(file, show); });
    launcher.OpenTarget(GetParam().target);
    if (!GetParam().opened) {
        EXPECT_TRUE(calls.empty()) << "handed to the shell: " << (calls.empty() ? "" : calls[0].first);
        return;
    }
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, GetParam().opened);
    EXPECT_EQ(calls[0].second, SW_SHOWMAXIMIZED);
}

INSTANTIATE_TEST_SUITE_P(
    Win, WinTargetRule,
    ::testing::Values(
        TargetRow{"Https", "https://www.google.com/search?q=C%23", "https://www.google.com/search?q=C%23"},
        TargetRow{"HttpUpperCase", "HTTP://Example.org/", "HTTP://Example.org/"},
        TargetRow{"BareWwwGetsHttp", "www.example.org/a", "http://www.example.org/a"},
        TargetRow{"HostAndPort", "intranet:8080/wiki", "http://intranet:8080/wiki"},
        TargetRow{"LineBreakIsEncoded", "http://a.example/x\r\ncalc.exe", "http://a.example/x%0D%0Acalc.exe"},
        TargetRow{"DrivePath", "C:\\Windows\\System32\\calc.exe", nullptr},
        TargetRow{"UncShare", "\\\\www.example.org\\share\\setup.exe", nullptr},
        TargetRow{"ForwardSlashShare", "//www.example.org/share", nullptr},
        TargetRow{"FileScheme", "file:///C:/Windows/System32/calc.exe", nullptr},
        TargetRow{"OtherProtocol", "ms-settings:www", nullptr},
        TargetRow{"Script", "javascript:alert('www')", nullptr},
        TargetRow{"RelativePath", ".\\www\\run.bat", nullptr},
        TargetRow{"OnlyBlanks", " \t ", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Private windows --------------------------------------------------------------------------

// The user's https choice, put back as it was when the test ends.
class SavedUserChoice {
public:
    // The ProgId value under this key names the class that opens the user's https links.
    static constexpr const char* Key =
        "Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\https\\UserChoice";
    SavedUserChoice() {
        char buffer[1024];
        DWORD size = sizeof buffer;
        existed_ = RegGetValueA(HKEY_CURRENT_USER, Key, "ProgId", RRF_RT_REG_SZ, nullptr, buffer, &size) == ERROR_SUCCESS;
        if (existed_) value_.assign(buffer);
    }
    // When there was no choice before, the value is deleted but the key itself stays.
    ~SavedUserChoice() {
        if (existed_) Set(value_);
        else RegDeleteKeyValueA(HKEY_CURRENT_USER, Key, "ProgId");
    }
    SavedUserChoice(const SavedUserChoice&) = delete;
    SavedUserChoice& operator=(const SavedUserChoice&) = delete;
    // Reports failure so that the test can stop before it would look up some other browser.
    static bool Set(const std::string& progId) {
        return RegSetKeyValueA(HKEY_CURRENT_USER, Key, "ProgId", REG_SZ, progId.c_str(),
                               static_cast<DWORD>(progId.size() + 1)) == ERROR_SUCCESS;
    }

private:
    bool existed_ = false;
    std::string value_;
};

struct BrowserRow {
    const char* exeName;  // the recorder's copy, named as the browser's program is
    const char* progId;
    const char* privateSwitch; // null: an ordinary search
};

class WinPrivateWindow : public WinShell, public ::testing::WithParamInterface<BrowserRow> {
protected:
    // The program id comes from the row, so the base class's fixed list does not cover it. The
    // base teardown follows and handles the rest.
    void TearDown() override {
        RegDeleteTreeA(HKEY_CURRENT_USER, (std::string("Software\\Classes\\") + GetParam().progId).c_str());
        if (!userClassesMerged_) RegDeleteTreeA(HKEY_CLASSES_ROOT, GetParam().progId);
        WinShell::TearDown();
    }
    // Built with the fixture, before the test body changes the choice, and destroyed after
    // TearDown, which is when the old choice returns.
    SavedUserChoice choice_;
};

// The recorder registered as the default browser: its program id, whose open command starts a
// copy of it named as that browser's program, with the arguments browsers register.
TEST_P(WinPrivateWindow, StartsTheDefaultBrowserWithItsSwitchOrSearchesAsUsual) {
    const BrowserRow& row = GetParam();
    // The space means the program's path has to be taken from between the quotes of the command,
    // not up to the first blank.
    const std::string folder = scratch_.path() + "Browser Folder";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string program = folder + "\\" + row.exeName;
    ASSERT_TRUE(CopyFileA(HelperPath("quillet_win_recorder.exe").c_str(), program.c_str(), TRUE));
    // The registered -osint and -url arguments must not turn up in a private start: the comparison
    // at the end allows the switch and the target, nothing else.
    SetClass(std::string(row.progId) + "\\shell\\open\\command", "\"" + program + "\" -osint -url \"%1\"");
    ASSERT_TRUE(SavedUserChoice::Set(row.progId)) << "the user's https choice could not be set";
    RecordWebAddresses(); // the ordinary search's browser

    const std::optional<DefaultBrowser> found = DefaultHttpsBrowser();
    ASSERT_TRUE(found) << "the default browser was not found";
    EXPECT_EQ(found->progId, row.progId);
    EXPECT_EQ(found->executable, program);

    // A quote and a trailing backslash reach a browser started directly as one argument, as given.
    const std::string target =
        row.privateSwitch ? "http://search.example/q?q=\"a b\"\\" : "http://search.example/q?q=plain";
    WinLauncher().OpenPrivateTarget(target);

    const Started started = WaitForStart();
    EXPECT_EQ(started.show, SW_SHOWMAXIMIZED);
    if (row.privateSwitch) {
        EXPECT_EQ(started.args, (std::vector<std::string>{row.privateSwitch, target}));
    } else {
        EXPECT_EQ(started.args, (std::vector<std::string>{target}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Win, WinPrivateWindow,
    ::testing::Values(BrowserRow{"firefox.exe", "QuilletTest.FirefoxURL", "--private-window"},
                      BrowserRow{"chrome.exe", "QuilletTest.ChromeHTML", "--incognito"},
                      BrowserRow{"msedge.exe", "QuilletTest.MSEdgeHTM", "--inprivate"},
                      BrowserRow{"launcher.exe", "QuilletTest.OperaStable", "--private"},
                      BrowserRow{"surfer.exe", "QuilletTest.Surfer", nullptr}),
    [](const auto& info) {
        // Test names may hold letters, digits and underscores, so the name is cut at the dot:
        // firefox.exe becomes firefox.
        std::string name = info.param.exeName;
        return name.substr(0, name.find('.'));
    });

TEST(WinPrivateWindowRule, HostileAddressesStartNothing) {
    // Counts calls of the browser lookup, to show that a refused address is turned away before the
    // registry would be consulted.
    int lookups = 0;
    std::vector<std::string> shell;
    WinLauncher launcher(
        "C:\\Windows", [&shell](const std::string& file, int) { shell.push_back(file); },
        [&lookups]() -> std::optional<DefaultBrowser> {
            ++lookups;
            return std::nullopt;
        });
    for (const char* target : {"C:\\Windows\\System32\\calc.exe", "file:///C:/x.exe", "\\\\host\\share", "ms-settings:x",
                               " "})
        launcher.OpenPrivateTarget(target);
    EXPECT_EQ(lookups, 0);
    EXPECT_TRUE(shell.empty());
    launcher.OpenPrivateTarget("www.example.org");
    EXPECT_EQ(shell, (std::vector<std::string>{"http://www.example.org"}));
}

TEST(WinPrivateWindowRule, CommandsAndTheirExecutables) {
    // A quoted command gives the text between the quotes. An unquoted one runs through .exe in
    // either case, spaces included, or to the first blank when there is no .exe. Leading blanks
    // are skipped, and an unclosed quote or empty command gives an empty result.
    const std::pair<const char*, const char*> rows[] = {
        {"\"C:\\Program Files\\Mozilla Firefox\\firefox.exe\" -osint -url \"%1\"",
         "C:\\Program Files\\Mozilla Firefox\\firefox.exe"},
        {"C:\\Program Files\\Opera\\launcher.exe -noautoupdate -- \"%1\"", "C:\\Program Files\\Opera\\launcher.exe"},
        {"C:\\Tools\\BROWSER.EXE", "C:\\Tools\\BROWSER.EXE"},
        {"browser %1", "browser"},
        {"  \"C:\\a b\\c.exe\"", "C:\\a b\\c.exe"},
        {"\"unclosed", ""},
        {"", ""},
    };
    for (const auto& [command, executable] : rows) EXPECT_EQ(CommandExecutable(command), executable) << command;

    // Inside the quoted argument each quote gets a backslash, and the trailing backslash is
    // doubled; left single, it would escape the closing quote and the argument would not end
    // there.
    EXPECT_EQ(PrivateWindowCommandLine("C:\\P F\\b.exe", "--incognito", "https://a.example/?q=\"x\"\\"),
              "\"C:\\P F\\b.exe\" --incognito \"https://a.example/?q=\\\"x\\\"\\\\\"");
}

// Each way of opening, with the window state the shell is asked for.
TEST(WinLauncherShow, EachCallAsksTheShellForItsWindowState) {
    std::vector<std::pair<std::string, int>> calls;
    WinLauncher launcher("C:\\Windows", [&calls](const std::string& file, int show) { calls.emplace_back(file, show); });
    launcher.OpenDocument("C:\\Quillet\\readme.txt", ShowMode::Maximized);  // Help
    launcher.OpenDocument("C:\\Quillet\\engines.ini", ShowMode::Shown);     // the Options link
    launcher.OpenDocument("C:\\Quillet\\notes.txt", ShowMode::Normal);
    launcher.OpenPage("https://quillet.example.org/");                       // the About links
    launcher.OpenPage("file:///C:/Windows/System32/calc.exe");               // never a local program
    launcher.OpenTarget("https://www.google.com/search?q=x");                // a search
    // Six calls but five entries: the file: address given to OpenPage leaves no trace. The vector
    // comparison also fixes the order.
    const std::vector<std::pair<std::string, int>> expected{
        {"C:\\Quillet\\readme.txt", SW_SHOWMAXIMIZED},
        {"C:\\Quillet\\engines.ini", SW_SHOW},
        {"C:\\Quillet\\notes.txt", SW_SHOWNORMAL},
        {"https://quillet.example.org/", SW_SHOWNORMAL},
        {"https://www.google.com/search?q=x", SW_SHOWMAXIMIZED},
    };
    EXPECT_EQ(calls, expected);
}

TEST(WinLauncherPlaces, WindowsDirIsAFolderWithoutTrailingSeparator) {
    const std::string dir = WindowsDir();
    ASSERT_FALSE(dir.empty());
    // The Explorer command is built by adding \explorer.exe to this folder, so a trailing
    // separator would be doubled.
    EXPECT_NE(dir.back(), '\\');
    const DWORD attributes = GetFileAttributesA(dir.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace
} // namespace quillet
