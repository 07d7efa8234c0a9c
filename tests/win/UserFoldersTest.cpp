// Where the user's files go on Windows: %APPDATA%\Quillet\ when the program's folder cannot be
// written, and the check that decides it.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "platform/Desktop.h"
#include "platform/UserFolders.h"
#include "platform/win/Utf16.h"

namespace quillet {
namespace {

std::string Env(const wchar_t* name) {
    wchar_t buffer[32768];
    const DWORD length = GetEnvironmentVariableW(name, buffer, 32768);
    return length == 0 || length >= 32768 ? std::string() : Utf8FromUtf16(std::wstring_view(buffer, length));
}

// A fresh folder under the temporary folder, removed with what is in it.
class ScratchFolder {
public:
    ScratchFolder() {
        wchar_t temp[MAX_PATH + 1];
        const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
        path_ = Utf8FromUtf16(std::wstring_view(temp, length)) + "quillet-user-folders-" +
                std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryW(Utf16FromUtf8(path_).c_str(), nullptr);
    }
    ~ScratchFolder() {
        // The shell's list of paths: without the trailing separator, ended by two NULs.
        std::wstring from = Utf16FromUtf8(path_);
        from.back() = L'\0';
        SHFILEOPSTRUCTW op{};
        op.wFunc = FO_DELETE;
        op.pFrom = from.c_str();
        op.fFlags = FOF_NO_UI;
        SHFileOperationW(&op);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

int EntriesIn(const std::string& dir) {
    int count = 0;
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileW(Utf16FromUtf8(dir + "*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return -1;
    do {
        const std::wstring name = found.cFileName;
        count += name != L"." && name != L"..";
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return count;
}

TEST(WinUserFolders, OneFolderInTheRoamingAppData) {
    const UserFolderSystem system = ThisUserFolderSystem();
    const std::string appData = Env(L"APPDATA");
    ASSERT_FALSE(appData.empty()) << "no APPDATA in this Wine prefix";
    EXPECT_EQ(system.configDir, appData + "\\Quillet\\");
    EXPECT_EQ(system.stateDir, system.configDir);
}

TEST(WinUserFolders, WritableIsTriedByCreatingAFileThatDoesNotStay) {
    const UserFolderSystem system = ThisUserFolderSystem();
    ScratchFolder scratch;
    EXPECT_TRUE(system.writable(scratch.path()));
    EXPECT_EQ(EntriesIn(scratch.path()), 0) << "the test file stayed";

    // A folder that is not there, and one whose parent is a file: nothing can be made there.
    EXPECT_FALSE(system.writable(scratch.path() + "missing\\"));
    const std::wstring blocker = Utf16FromUtf8(scratch.path() + "blocker");
    const HANDLE file = CreateFileW(blocker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_FALSE(system.writable(scratch.path() + "blocker\\"));
}

TEST(WinUserFolders, FolderIsMadeOnceAndFoundAfter) {
    const UserFolderSystem system = ThisUserFolderSystem();
    ScratchFolder scratch;
    const std::string dir = scratch.path() + "Quillet\\";
    EXPECT_TRUE(system.createPrivateFolder(dir));
    EXPECT_TRUE(system.createPrivateFolder(dir)) << "an existing folder is fine";
    EXPECT_TRUE(system.exists(scratch.path() + "Quillet"));
    EXPECT_FALSE(system.createPrivateFolder(scratch.path() + "no\\such\\"));
}

// The program's folder is chosen whenever it can be written, as this one can.
TEST(WinUserFolders, WritableProgramFolderKeepsTheFiles) {
    const UserFiles files = LocateUserFiles();
    EXPECT_EQ(files.settings, ExecutableDir() + "settings.ini");
    EXPECT_EQ(files.history, ExecutableDir() + "history.dat");
    EXPECT_EQ(files.engines, ExecutableDir() + "engines.ini");
}

// A program folder that cannot be written sends the files to %APPDATA%\Quillet\, made then.
TEST(WinUserFolders, UnwritableProgramFolderSendsTheFilesToTheAppData) {
    ScratchFolder scratch;
    const std::string appData = scratch.path() + "Roaming\\";
    ASSERT_TRUE(CreateDirectoryW(Utf16FromUtf8(appData).c_str(), nullptr));
    UserFolderSystem system = ThisUserFolderSystem();
    system.configDir = system.stateDir = appData + "Quillet\\";
    const UserFiles files = ChooseUserFiles(scratch.path() + "blocked\\", system);
    EXPECT_EQ(files.settings, appData + "Quillet\\settings.ini");
    EXPECT_EQ(files.history, appData + "Quillet\\history.dat");
    EXPECT_TRUE(system.exists(appData + "Quillet")) << "the folder was not made";
}

} // namespace
} // namespace quillet
