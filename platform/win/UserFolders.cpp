#include "platform/UserFolders.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <string>

#include "platform/Desktop.h"
#include "platform/win/ComOnDemand.h"
#include "platform/win/SystemDll.h"
#include "platform/win/Utf16.h"

namespace quillet {

namespace {

std::string RoamingAppDataFolder() {
    const auto knownFolder = SystemFunction<decltype(&SHGetKnownFolderPath)>(L"shell32.dll", "SHGetKnownFolderPath");
    PWSTR path = nullptr;
    std::string dir;
    if (knownFolder && SUCCEEDED(knownFolder(FOLDERID_RoamingAppData, 0, nullptr, &path)) && path && path[0])
        dir = Utf8FromUtf16(path) + "\\Quillet\\";
    FreeComMemory(path);
    return dir;
}

// Creating a file is the test that holds: a folder's read-only attribute means nothing for the
// files in it, while its security descriptor does.
bool FolderWritable(const std::string& dir) {
    const std::wstring name = Utf16FromUtf8(dir) + L".quillet-write-test-" + std::to_wstring(GetCurrentProcessId()) +
                              L"-" + std::to_wstring(GetTickCount64());
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

bool FileExists(const std::string& file) {
    return GetFileAttributesW(Utf16FromUtf8(file).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The folder inherits the security of %APPDATA%, which is the user's own.
bool CreatePrivateFolder(const std::string& dir) {
    std::wstring path = Utf16FromUtf8(dir);
    while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return CreateDirectoryW(path.c_str(), nullptr) || IsFolder(path);
}

} // namespace

UserFolderSystem ThisUserFolderSystem() {
    const std::string dir = RoamingAppDataFolder();
    return {dir, dir, FolderWritable, FileExists, CreatePrivateFolder};
}

UserFiles LocateUserFiles() {
    const std::string programDir = ExecutableDir();
    // The shell is asked for %APPDATA% only by a copy whose own folder cannot be written: with no
    // per-user folder the files stay beside the program.
    if (FolderWritable(programDir)) return ChooseUserFiles(programDir, {{}, {}, FolderWritable, FileExists, CreatePrivateFolder});
    return ChooseUserFiles(programDir, ThisUserFolderSystem());
}

} // namespace quillet
