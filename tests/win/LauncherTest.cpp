// Targets, documents and file reveals reach the program the shell starts, as one argument each
// and in the asked-for window state.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "WinTestSupport.h"
#include "platform/win/WinLauncher.h"

namespace quillet {
namespace {

using test::HelperPath;
using test::ScratchFolder;
using test::WaitForFile;

struct Started {
    int show = -2;
    std::vector<std::string> args;
};

Started ParseRecord(const std::string& text) {
    Started started;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("show=", 0) == 0) started.show = std::stoi(line.substr(5));
        else if (line.rfind("arg=", 0) == 0) started.args.push_back(line.substr(4));
    }
    return started;
}

// Starts the recorder in the shell's place and tells what it saw. Handlers are registered per
// user; Wine's class root does not show the per-user classes, so there they go into the class
// root itself as well.
class WinShell : public ::testing::Test {
protected:
    void SetUp() override {
        record_ = scratch_.path() + "started.txt";
        SetEnvironmentVariableA("QUILLET_RECORD", record_.c_str());
        SetClass("QuilletTest.Probe", "");
        HKEY seen = nullptr;
        userClassesMerged_ = RegOpenKeyExA(HKEY_CLASSES_ROOT, "QuilletTest.Probe", 0, KEY_READ, &seen) == ERROR_SUCCESS;
        if (seen) RegCloseKey(seen);
    }
    void TearDown() override {
        SetEnvironmentVariableA("QUILLET_RECORD", nullptr);
        for (const char* key : {"QuilletTest.Probe", "quillet-test", ".quillettest", "QuilletTest.Document"}) {
            RegDeleteTreeA(HKEY_CURRENT_USER, (std::string("Software\\Classes\\") + key).c_str());
            if (!userClassesMerged_) RegDeleteTreeA(HKEY_CLASSES_ROOT, key);
        }
    }

    Started WaitForStart() {
        const std::string text = WaitForFile(record_);
        EXPECT_FALSE(text.empty()) << "the program was never started";
        return ParseRecord(text);
    }

    // Sets a value (the default one when `name` is null) of a key under the classes.
    void SetClass(const std::string& key, const std::string& value, const char* name = nullptr) {
        const std::string userKey = "Software\\Classes\\" + key;
        ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, userKey.c_str(), name, REG_SZ, value.c_str(),
                                  static_cast<DWORD>(value.size() + 1)),
                  ERROR_SUCCESS);
        if (userClassesMerged_) return;
        ASSERT_EQ(RegSetKeyValueA(HKEY_CLASSES_ROOT, key.c_str(), name, REG_SZ, value.c_str(),
                                  static_cast<DWORD>(value.size() + 1)),
                  ERROR_SUCCESS);
    }
    static std::string OpenCommand() { return "\"" + HelperPath("quillet_win_recorder.exe") + "\" \"%1\""; }

    ScratchFolder scratch_;
    std::string record_;
    bool userClassesMerged_ = true;
};

TEST_F(WinShell, TargetOpensMaximisedWithItsHandler) {
    // The way a browser claims its address scheme.
    SetClass("quillet-test", "URL:Quillet test");
    SetClass("quillet-test", "", "URL Protocol");
    SetClass("quillet-test\\shell\\open\\command", OpenCommand());

    const std::string target = "quillet-test://search?q=C%23%20tutorial&engine=a,b";
    WinLauncher().OpenTarget(target);

    const Started started = WaitForStart();
    EXPECT_EQ(started.show, SW_SHOWMAXIMIZED);
    ASSERT_EQ(started.args.size(), 1u);
    EXPECT_EQ(started.args[0], target);
}

TEST_F(WinShell, DocumentOpensWithItsDefaultApplication) {
    SetClass(".quillettest", "QuilletTest.Document");
    SetClass("QuilletTest.Document\\shell\\open\\command", OpenCommand());
    const std::string document = scratch_.path() + "read me.quillettest";
    const HANDLE file = CreateFileA(document.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);

    WinLauncher().OpenDocument(document, ShowMode::Normal);

    const Started started = WaitForStart();
    EXPECT_EQ(started.show, SW_SHOWNORMAL);
    ASSERT_EQ(started.args.size(), 1u);
    EXPECT_EQ(started.args[0], document);
}

TEST_F(WinShell, RevealStartsTheFileManagerWithThePathAsOneArgument) {
    // A Windows folder of our own whose explorer.exe is the recorder.
    const std::string windowsDir = scratch_.path() + "windows dir";
    ASSERT_TRUE(CreateDirectoryA(windowsDir.c_str(), nullptr));
    ASSERT_TRUE(CopyFileA(HelperPath("quillet_win_recorder.exe").c_str(), (windowsDir + "\\explorer.exe").c_str(), TRUE));

    const std::string path = "C:\\Users\\me\\my files, old\\notes 1,2.txt";
    WinLauncher(windowsDir).RevealFile(path);

    const Started started = WaitForStart();
    EXPECT_EQ(started.show, SW_SHOW);
    ASSERT_EQ(started.args.size(), 1u) << "the path was split";
    EXPECT_EQ(started.args[0], "/select," + path);
}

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

INSTANTIATE_TEST_SUITE_P(
    Win, WinRevealCommand,
    ::testing::Values(
        CommandRow{"Plain", "C:\\Windows", "C:\\a.txt", "\"C:\\Windows\\explorer.exe\" /select,\"C:\\a.txt\""},
        CommandRow{"SpacesAndCommas", "C:\\Windows", "C:\\my files\\a,b c.txt",
                   "\"C:\\Windows\\explorer.exe\" /select,\"C:\\my files\\a,b c.txt\""},
        CommandRow{"QuoteInThePathStartsNothing", "C:\\Windows", "C:\\a\" /root,\"C:\\b", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WinLauncherPlaces, WindowsDirIsAFolderWithoutTrailingSeparator) {
    const std::string dir = WindowsDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_NE(dir.back(), '\\');
    const DWORD attributes = GetFileAttributesA(dir.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace
} // namespace quillet
