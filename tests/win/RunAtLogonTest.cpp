// The per-user run-at-logon entry in the real registry.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/AppError.h"
#include "platform/RunAtLogon.h"
#include "platform/win/WinRegistryReader.h"
#include "platform/win/WinRunAtLogon.h"

namespace quillet {
namespace {

std::optional<RegValue> RunEntry() {
    return WinRegistryReader(HKEY_CURRENT_USER).ReadValue(RunAtLogonKey, RunAtLogonValueName);
}

// Puts back whatever entry the user had.
class WinRunAtLogon : public ::testing::Test {
protected:
    void SetUp() override { saved_ = RunEntry(); }
    void TearDown() override {
        if (saved_) {
            RegSetKeyValueA(HKEY_CURRENT_USER, RunAtLogonKey, RunAtLogonValueName, REG_SZ, saved_->text.c_str(),
                            static_cast<DWORD>(saved_->text.size() + 1));
        } else {
            RegDeleteKeyValueA(HKEY_CURRENT_USER, RunAtLogonKey, RunAtLogonValueName);
        }
        RegDeleteTreeA(HKEY_CURRENT_USER, ScratchKey);
    }

    static constexpr const char* ScratchKey = "Software\\QuilletTests";
    std::optional<RegValue> saved_;
};

TEST_F(WinRunAtLogon, OnWritesTheQuotedPathOffRemovesIt) {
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

    SetRunAtLogon(false, exe);
    EXPECT_FALSE(RunEntry().has_value());
    EXPECT_NO_THROW(SetRunAtLogon(false, exe)) << "removing an entry that is not there";
}

TEST_F(WinRunAtLogon, TheRunKeyIsMadeWhenMissing) {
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
    RegCloseKey(volatileKey);
    const std::string run = parent + "\\Run";

    try {
        SetRunAtLogonIn(HKEY_CURRENT_USER, run, true, "C:\\q.exe");
        ADD_FAILURE() << "the write was reported as done";
    } catch (const AppError& e) {
        EXPECT_STREQ(e.what(), "Failed to set data for 'QuilletBar'");
    }
    EXPECT_NO_THROW(SetRunAtLogonIn(HKEY_CURRENT_USER, run, false, "C:\\q.exe"));
}

} // namespace
} // namespace quillet
