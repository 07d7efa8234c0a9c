// The desktop search lookups and the value type rules against the real registry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/AppError.h"
#include "core/DesktopSearch.h"
#include "platform/win/WinRegistryReader.h"

namespace quillet {
namespace {

std::vector<BYTE> Bytes(const char* text, std::size_t size) {
    return std::vector<BYTE>(reinterpret_cast<const BYTE*>(text), reinterpret_cast<const BYTE*>(text) + size);
}
// For an empty text this is one zero byte, not an empty vector.
std::vector<BYTE> Terminated(const char* text) {
    return Bytes(text, std::strlen(text) + 1);
}

// The desktop search product's keys exist only for the length of a test. The suite refuses to
// run where the product really is installed rather than touch its keys.
class WinDesktopSearchRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        if (WinRegistryReader().KeyExists(DesktopSearchKey)) GTEST_SKIP() << "a desktop search product is installed";
        // Set only past the skip. GoogleTest calls TearDown after a skipped SetUp as well, and
        // without this flag it would delete the keys of an installed product.
        created_ = true;
    }
    void TearDown() override {
        if (!created_) return;
        // Takes the API key below it along. TearDown also runs after a failed test, so the next
        // one starts without the keys.
        RegDeleteTreeA(HKEY_CURRENT_USER, DesktopSearchKey);
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Google"); // fails, as it should, when not empty
    }

    // Creates missing parent keys too, so asking for the API key makes the product key as well. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    static void MakeKey(const char* key) {
        HKEY made = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_WRITE, nullptr, &made, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(made);
    }
    static void SetUrlValue(DWORD type, const std::vector<BYTE>& data) {
        ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, DesktopSearchApiKey, DesktopSearchUrlValue, type, data.data(),
                                  static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
    }

    WinRegistryReader registry_;
    bool created_ = false;
};

// Goes from no key at all to the product key alone. The first two checks also show that no earlier
// test left keys behind.
TEST_F(WinDesktopSearchRegistry, InstalledFollowsTheProductKey) {
    EXPECT_FALSE(DesktopSearchInstalled(registry_));
    EXPECT_EQ(DesktopSearchUrl(registry_), "");
    MakeKey(DesktopSearchKey);
    EXPECT_TRUE(DesktopSearchInstalled(registry_));
    EXPECT_TRUE(registry_.KeyExists("SOFTWARE\\google\\GOOGLE DESKTOP")) << "key names are case-insensitive";
    EXPECT_EQ(DesktopSearchUrl(registry_), "") << "no API key yet";
}

// A missing value is not a value of the wrong type: the lookup gives an empty URL here and doesn't
// throw.
TEST_F(WinDesktopSearchRegistry, ApiKeyWithoutTheValueGivesAnEmptyUrl) {
    MakeKey(DesktopSearchApiKey);
    EXPECT_EQ(DesktopSearchUrl(registry_), "");
    EXPECT_FALSE(registry_.ReadValue(DesktopSearchApiKey, DesktopSearchUrlValue).has_value());
}

struct ValueRow {
    // Becomes the end of the test's name, so letters and digits only, and no two alike.
    const char* name;
    DWORD type;
    std::vector<BYTE> data;
    RegValueType readAs;
    // An empty text differs from nullptr: the EmptyString row expects a lookup that succeeds with
    // "".
    const char* url; // nullptr: the lookup fails with the type error
};

// The base fixture already derives from ::testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class WinSearchUrlValue : public WinDesktopSearchRegistry, public ::testing::WithParamInterface<ValueRow> {};

TEST_P(WinSearchUrlValue, TypeDecidesBetweenTheTextAndTheError) {
    const ValueRow& row = GetParam();
    MakeKey(DesktopSearchApiKey);
    SetUrlValue(row.type, row.data);

    // Checks the reader by itself first, so a failure tells whether the type was read wrongly or
    // the lookup judged it wrongly.
    const auto value = registry_.ReadValue(DesktopSearchApiKey, DesktopSearchUrlValue);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->type, row.readAs);

    if (row.url) {
        EXPECT_EQ(DesktopSearchUrl(registry_), row.url);
        return;
    }
    // The lookup has to throw, so the line after it is reached only when the value was accepted.
    // An exception other than AppError isn't caught here and fails the test.
    try {
        DesktopSearchUrl(registry_);
        ADD_FAILURE() << "a " << row.name << " value was taken as text";
    } catch (const AppError& e) {
        EXPECT_STREQ(e.what(), "Invalid data type for 'search_url'");
    }
}

// Little-endian bytes of 0x12345678, the number the port check further down expects.
const BYTE Dword[] = {0x78, 0x56, 0x34, 0x12};
const BYTE Qword[] = {1, 2, 3, 4, 5, 6, 7, 8};

// Only the two string types give a URL, and the expandable one keeps its %COMPUTERNAME% as it
// stands. Multi-string and 64-bit values read as Binary, so they end in the type error like real
// binary data.
INSTANTIATE_TEST_SUITE_P(
    Win, WinSearchUrlValue,
    ::testing::Values(
        ValueRow{"String", REG_SZ, Terminated("http://127.0.0.1:4664/search&s=x1y2&q="), RegValueType::String,
                 "http://127.0.0.1:4664/search&s=x1y2&q="},
        ValueRow{"ExpandStringStaysUnexpanded", REG_EXPAND_SZ, Terminated("http://%COMPUTERNAME%:4664/?q="),
                 RegValueType::ExpandString, "http://%COMPUTERNAME%:4664/?q="},
        ValueRow{"StringWithoutTerminator", REG_SZ, Bytes("http://h/?q=", 12), RegValueType::String, "http://h/?q="},
        ValueRow{"StringEndsAtItsFirstNul", REG_SZ, Bytes("http://h/?q=\0junk", 18), RegValueType::String,
                 "http://h/?q="},
        ValueRow{"EmptyString", REG_SZ, Terminated(""), RegValueType::String, ""},
        ValueRow{"Integer", REG_DWORD, std::vector<BYTE>(Dword, Dword + 4), RegValueType::Integer, nullptr},
        ValueRow{"Binary", REG_BINARY, Bytes("http://h/", 9), RegValueType::Binary, nullptr},
        ValueRow{"MultiString", REG_MULTI_SZ, Bytes("http://h/\0\0", 11), RegValueType::Binary, nullptr},
        ValueRow{"SixtyFourBit", REG_QWORD, std::vector<BYTE>(Qword, Qword + 8), RegValueType::Binary, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WinDesktopSearchRegistry, IntegerAndBinaryValuesReadBackExactly) {
    MakeKey(DesktopSearchApiKey);
    const std::vector<BYTE> dword(Dword, Dword + 4);
    ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, DesktopSearchApiKey, "port", REG_DWORD, dword.data(), 4), ERROR_SUCCESS);
    // Zeros at both ends and a byte above 0x7F: treated as text, the data would be cut or
    // converted.
    const BYTE blob[] = {0, 0xFF, 0x10, 0};
    ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, DesktopSearchApiKey, "blob", REG_BINARY, blob, 4), ERROR_SUCCESS);

    const auto port = registry_.ReadValue(DesktopSearchApiKey, "port");
    ASSERT_TRUE(port.has_value());
    EXPECT_EQ(port->number, 0x12345678u);
    const auto bytes = registry_.ReadValue(DesktopSearchApiKey, "blob");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->bytes, (std::vector<std::uint8_t>{0, 0xFF, 0x10, 0}));
}

// The value is stored through the wide function, so no code page touches it on the way in, and
// must come out as UTF-8: U+00E9 as C3 A9, U+691C as E6 A4 9C.
TEST_F(WinDesktopSearchRegistry, TextIsUtf8WhateverTheCodePage) {
    MakeKey(DesktopSearchApiKey);
    const wchar_t url[] = L"http://h/caf\u00e9/\u0438\u0441\u043a/\u691c\u7d22?q=";
    // Key and value are spelled out as wide literals and must stay the same as the narrow
    // constants that DesktopSearchUrl() looks up. The size is in bytes and includes the
    // terminator.
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Google\\Google Desktop\\API", L"search_url", REG_SZ, url,
                              sizeof url),
              ERROR_SUCCESS);
    EXPECT_EQ(DesktopSearchUrl(registry_),
              "http://h/caf\xC3\xA9/\xD0\xB8\xD1\x81\xD0\xBA/\xE6\xA4\x9C\xE7\xB4\xA2?q=");
}

} // namespace
} // namespace quillet
