// A program opened inside a zip runs from under the temporary folder; one extracted anywhere
// else does not.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win/TemporaryFolder.h"

namespace quillet {
namespace {

struct InsideRow {
    const wchar_t* path;
    const wchar_t* folder;
    bool inside;
};

class WinInsideFolder : public ::testing::TestWithParam<InsideRow> {};

TEST_P(WinInsideFolder, AsTheFileSystemSeesIt) {
    const InsideRow& row = GetParam();
    EXPECT_EQ(IsInsideFolder(row.path, row.folder), row.inside);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WinInsideFolder,
    ::testing::Values(
        // Explorer's folder for a zip's contents, and 7-Zip's.
        InsideRow{L"C:\\Users\\Ann\\AppData\\Local\\Temp\\Temp1_quillet.zip\\quillet.exe",
                  L"C:\\Users\\Ann\\AppData\\Local\\Temp\\", true},
        InsideRow{L"C:\\Users\\Ann\\AppData\\Local\\Temp\\7zO1234\\quillet.exe", L"C:\\Users\\Ann\\AppData\\Local\\Temp",
                  true},
        InsideRow{L"c:\\users\\ann\\appdata\\local\\TEMP\\x\\quillet.exe", L"C:\\Users\\Ann\\AppData\\Local\\Temp\\",
                  true},
        InsideRow{L"C:/Users/Ann/AppData/Local/Temp/x/quillet.exe", L"C:\\Users\\Ann\\AppData\\Local\\Temp\\", true},
        InsideRow{L"\\\\?\\C:\\Users\\Ann\\AppData\\Local\\Temp\\x\\quillet.exe",
                  L"C:\\Users\\Ann\\AppData\\Local\\Temp\\", true},
        // Letters outside ASCII compare without case as the file system does.
        InsideRow{L"C:\\Users\\\u00c9lodie\\Temp\\x\\quillet.exe", L"C:\\Users\\\u00e9lodie\\Temp\\", true},
        // A sibling whose name only starts like the temporary folder.
        InsideRow{L"C:\\Users\\Ann\\AppData\\Local\\Temporary Tools\\quillet.exe",
                  L"C:\\Users\\Ann\\AppData\\Local\\Temp\\", false},
        InsideRow{L"C:\\Users\\Ann\\AppData\\Local\\Temp", L"C:\\Users\\Ann\\AppData\\Local\\Temp\\", false},
        InsideRow{L"C:\\Users\\Ann\\Downloads\\quillet\\quillet.exe", L"C:\\Users\\Ann\\AppData\\Local\\Temp\\",
                  false},
        InsideRow{L"D:\\Users\\Ann\\AppData\\Local\\Temp\\x\\quillet.exe", L"C:\\Users\\Ann\\AppData\\Local\\Temp\\",
                  false},
        // A temporary folder set to a drive's root would make every program there a temporary one.
        InsideRow{L"C:\\Tools\\quillet.exe", L"C:\\", false}, InsideRow{L"C:\\Tools\\quillet.exe", L"", false}));

// The temporary folder as Windows often gives it, in 8.3 form, and the program's path long.
TEST(WinTemporaryFolder, ShortFormOfTheTemporaryFolderStillMatches) {
    wchar_t temp[MAX_PATH + 1]{};
    ASSERT_NE(GetTempPathW(MAX_PATH + 1, temp), 0u);
    const std::filesystem::path folder =
        std::filesystem::path(temp) / ("Quillet long temporary name " + std::to_string(GetCurrentProcessId()));
    const std::filesystem::path zipFolder = folder / "Temp1_quillet portable.zip";
    std::filesystem::create_directories(zipFolder);
    const std::filesystem::path exe = zipFolder / "quillet.exe";
    std::ofstream(exe).put('x');

    wchar_t shortForm[MAX_PATH + 1]{};
    ASSERT_NE(GetShortPathNameW(folder.wstring().c_str(), shortForm, MAX_PATH + 1), 0u);
    ASSERT_NE(std::wstring(shortForm), folder.wstring()) << "the file system gave no short name";
    wchar_t savedTmp[MAX_PATH + 1]{};
    const bool hadTmp = GetEnvironmentVariableW(L"TMP", savedTmp, MAX_PATH + 1) != 0;
    SetEnvironmentVariableW(L"TMP", shortForm);

    const bool fromTemporary = RunsFromTemporaryFolder(exe.wstring());
    const bool fromElsewhere = RunsFromTemporaryFolder(L"C:\\windows\\notepad.exe");

    SetEnvironmentVariableW(L"TMP", hadTmp ? savedTmp : nullptr);
    std::filesystem::remove_all(folder);
    EXPECT_TRUE(fromTemporary);
    EXPECT_FALSE(fromElsewhere);
}

} // namespace
} // namespace quillet
