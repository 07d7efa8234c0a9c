// The per-user run-at-logon entry in the real registry.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/AppError.h"
#include "platform/RunAtLogon.h"
#include "platform/win/WinRegistryReader.h"
#include "platform/win/WinRunAtLogon.h"

namespace quillet {
namespace {

// An empty optional means there is no entry, which TearDown needs to tell apart from an entry with
// an empty text.
std::optional<RegValue> RunEntry() {
    return WinRegistryReader(HKEY_CURRENT_USER).ReadValue(RunAtLogonKey, RunAtLogonValueName);
}

// Puts back whatever entry the user had.
class WinRunAtLogon : public ::testing::Test {
protected:
    // The real entry is taken before the test body can change it. TearDown puts it back even when
    // a failed ASSERT leaves the body early, which a restore at the end of the body would not.
    void SetUp() override { saved_ = RunEntry(); }
    void TearDown() override {
        if (saved_) {
            // The size counts the terminating NUL, as string data in the registry should include
            // it: a text of 10 characters is written as 11 bytes.
            RegSetKeyValueA(HKEY_CURRENT_USER, RunAtLogonKey, RunAtLogonValueName, REG_SZ, saved_->text.c_str(),
                            static_cast<DWORD>(saved_->text.size() + 1));
        } else {
            RegDeleteKeyValueA(HKEY_CURRENT_USER, RunAtLogonKey, RunAtLogonValueName);
        }
        // The result is ignored because tests that touch only the real Run key never make the
        // scratch key.
        RegDeleteTreeA(HKEY_CURRENT_USER, ScratchKey);
    }

    // Keys made for the functions that take a key path all lie below this one, so a single tree
    // deletion clears them and each test starts without leftovers.
    static constexpr const char* ScratchKey = "Software\\QuilletTests";
    std::optional<RegValue> saved_;
};

TEST_F(WinRunAtLogon, OnWritesTheQuotedPathOffRemovesIt) {
    // The folder names contain spaces, so without quotes the end of the program's path would be
    // ambiguous in a command line.
    const std::string exe = "C:\\Program Files\\Quillet, the bar\\quillet.exe";
    SetRunAtLogon(true, exe);
    auto entry = RunEntry();
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->type, RegValueType::String);
    EXPECT_EQ(entry->text, "\"" + exe + "\"");

    SetRunAtLogon(true, "D:\\moved\\quillet.exe");
    entry = RunEntry();
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->text, "\"D:\\moved\\quillet.exe\"") << "the current path replaces the old one";

    // The entry now holds the D: path while the older C: path is passed, so this also shows that
    // removal does not depend on the path matching.
    SetRunAtLogon(false, exe);
    EXPECT_FALSE(RunEntry().has_value());
    EXPECT_NO_THROW(SetRunAtLogon(false, exe)) << "removing an entry that is not there";
}

TEST_F(WinRunAtLogon, TheRunKeyIsMadeWhenMissing) {
    // Neither Fresh nor Run exists at this point, so the write has to create more than one level
    // of keys.
    const std::string run = std::string(ScratchKey) + "\\Fresh\\Run";
    SetRunAtLogonIn(HKEY_CURRENT_USER, run, true, "C:\\q.exe");
    const auto entry = WinRegistryReader(HKEY_CURRENT_USER).ReadValue(run, RunAtLogonValueName);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->text, "\"C:\\q.exe\"");
}

TEST_F(WinRunAtLogon, AFailedWriteIsReportedAFailedRemovalIsNot) {
    // Under a volatile key only volatile keys may be made: creating the Run key there fails.
    HKEY volatileKey = nullptr;
    const std::string parent = std::string(ScratchKey) + "\\Volatile";
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, parent.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_WRITE, nullptr,
                              &volatileKey, nullptr),
              ERROR_SUCCESS);
    // Closing the handle does not delete the key. It stays volatile under its parent until
    // TearDown removes the tree.
    RegCloseKey(volatileKey);
    const std::string run = parent + "\\Run";

    try {
        SetRunAtLogonIn(HKEY_CURRENT_USER, run, true, "C:\\q.exe");
        // Without this line a call that returned normally would skip the catch block and the test
        // would pass.
        ADD_FAILURE() << "the write was reported as done";
    } catch (const AppError& e) {
        EXPECT_STREQ(e.what(), "Failed to set data for 'QuilletBar'");
    }
    // The failed write left no Run key behind, so the removal has nothing to open and must still
    // stay quiet.
    EXPECT_NO_THROW(SetRunAtLogonIn(HKEY_CURRENT_USER, run, false, "C:\\q.exe"));
}

// Task Manager's switch beside the entry, as it writes it: on (02), off (03 and the time of the
// switch); anything else it would not write is no switch.
struct SwitchRow {
    // Used as the suffix of the test's name, so it must be unique among the rows and hold only
    // letters, digits and underscores.
    const char* name;
    DWORD type;
    std::vector<BYTE> data;
    bool off;
};

// WinRunAtLogon already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class WinStartupApproved : public WinRunAtLogon, public ::testing::WithParamInterface<SwitchRow> {};

TEST_P(WinStartupApproved, TheSwitchIsReadAsTaskManagerWritesIt) {
    const SwitchRow& row = GetParam();
    const std::string key = std::string(ScratchKey) + "\\StartupApproved\\Run";
    // The Empty row stores a value that exists but has no bytes, which is a different case from a
    // missing value.
    ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, key.c_str(), RunAtLogonValueName, row.type,
                              row.data.empty() ? nullptr : row.data.data(), static_cast<DWORD>(row.data.size())),
              ERROR_SUCCESS);
    EXPECT_EQ(RunAtLogonSwitchedOffIn(HKEY_CURRENT_USER, key), row.off);
}

// In the binary rows the first byte decides: 2 and 6 read as on, 3 and 7 as off. The 300-byte row
// must still read as off, so data longer than the usual 12 bytes may not be rejected. NotBinary
// also starts with 3 but reads as on because of its type.
INSTANTIATE_TEST_SUITE_P(
    Rows, WinStartupApproved,
    ::testing::Values(SwitchRow{"On", REG_BINARY, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
                      SwitchRow{"OffWithItsTime", REG_BINARY, {3, 0, 0, 0, 0xd4, 0x0d, 0x43, 0x8d, 0xc8, 0x3b, 0xd9, 1},
                                true},
                      SwitchRow{"OnAsSettingsWritesIt", REG_BINARY, {6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
                      SwitchRow{"OffAsSettingsWritesIt", REG_BINARY, {7, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}, true},
                      SwitchRow{"LongerThanUsual", REG_BINARY, std::vector<BYTE>(300, 3), true},
                      SwitchRow{"Empty", REG_BINARY, {}, false},
                      SwitchRow{"NotBinary", REG_DWORD, {3, 0, 0, 0}, false}),
    [](const ::testing::TestParamInfo<SwitchRow>& info) { return std::string(info.param.name); });

TEST_F(WinRunAtLogon, NoSwitchAtAllIsOn) {
    EXPECT_FALSE(RunAtLogonSwitchedOffIn(HKEY_CURRENT_USER, std::string(ScratchKey) + "\\Missing\\Run"));
    const std::string key = std::string(ScratchKey) + "\\StartupApproved\\Run";
    // One byte is stored, without the literal's NUL. That byte would read as off if the lookup
    // took any value in the key instead of the one with our name.
    ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, key.c_str(), "AnotherProgram", REG_BINARY, "\x03", 1), ERROR_SUCCESS);
    EXPECT_FALSE(RunAtLogonSwitchedOffIn(HKEY_CURRENT_USER, key)) << "another entry's switch";
}

TEST_F(WinRunAtLogon, SwitchingOnWritesWhatTaskManagerWrites) {
    const std::string key = std::string(ScratchKey) + "\\StartupApproved\\Run";
    const BYTE off[12] = {3, 0, 0, 0, 0xd4, 0x0d, 0x43, 0x8d, 0xc8, 0x3b, 0xd9, 1};
    ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, key.c_str(), RunAtLogonValueName, REG_BINARY, off, sizeof off),
              ERROR_SUCCESS);
    // Makes sure the starting state really reads as off. Otherwise the check after switching on
    // could pass without any change.
    ASSERT_TRUE(RunAtLogonSwitchedOffIn(HKEY_CURRENT_USER, key));

    SwitchRunAtLogonOnIn(HKEY_CURRENT_USER, key);
    // The buffer is larger than the 12 bytes expected, so a value written too long shows up in the
    // comparison instead of failing the read.
    BYTE data[32]{};
    DWORD type = 0;
    DWORD size = sizeof data;
    ASSERT_EQ(RegGetValueA(HKEY_CURRENT_USER, key.c_str(), RunAtLogonValueName, RRF_RT_ANY, &type, data, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    // RegGetValueA has set size to the stored length, so this compares the length as well as the
    // bytes. It also shows that the old time after the first byte is cleared to zeros.
    EXPECT_EQ(std::vector<BYTE>(data, data + size), (std::vector<BYTE>{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(RunAtLogonSwitchedOffIn(HKEY_CURRENT_USER, key));

    // A key never made (no entry ever switched) is made.
    const std::string fresh = std::string(ScratchKey) + "\\Fresh\\StartupApproved\\Run";
    SwitchRunAtLogonOnIn(HKEY_CURRENT_USER, fresh);
    EXPECT_FALSE(RunAtLogonSwitchedOffIn(HKEY_CURRENT_USER, fresh));
    // The check before this one would pass even if nothing had been written, since a missing
    // switch reads as on. This call succeeds only when the value exists and is binary, and the
    // null pointers mean its data is not wanted.
    EXPECT_EQ(RegGetValueA(HKEY_CURRENT_USER, fresh.c_str(), RunAtLogonValueName, RRF_RT_REG_BINARY, nullptr, nullptr,
                           nullptr),
              ERROR_SUCCESS);
}

TEST_F(WinRunAtLogon, AFailedSwitchIsReported) {
    HKEY volatileKey = nullptr;
    const std::string parent = std::string(ScratchKey) + "\\VolatileSwitch";
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, parent.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_WRITE, nullptr,
                              &volatileKey, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(volatileKey);
    try {
        // As in the failed write of the entry, the Run key cannot be made below a volatile parent,
        // so the call has to throw.
        SwitchRunAtLogonOnIn(HKEY_CURRENT_USER, parent + "\\Run");
        ADD_FAILURE() << "the switch was reported as written";
    } catch (const AppError& e) {
        EXPECT_STREQ(e.what(), "Failed to set data for 'QuilletBar'");
    }
}

} // namespace
} // namespace quillet
