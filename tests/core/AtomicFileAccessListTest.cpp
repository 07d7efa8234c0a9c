// Windows: a save's new file is created with the old file's access list, and a protected list that
// cannot be given to it keeps the old file.
#include <gtest/gtest.h>

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/AtomicFile.h"
#include "core/FileCalls.h"
#include "platform/win/NewFileAccessList.h"
#include "tests/support/TempFolder.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

struct LocalFreer {
    void operator()(void* p) const { LocalFree(p); }
};
using LocalPtr = std::unique_ptr<void, LocalFreer>;

// A file's access list as read back, in SDDL ("D:P(A;;FA;;;...)"): protected or not, every entry.
std::wstring AccessList(const fs::path& file) {
    PSECURITY_DESCRIPTOR raw = nullptr;
    const DWORD read = GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                             nullptr, nullptr, &raw);
    if (read != ERROR_SUCCESS) return L"(unreadable: " + std::to_wstring(read) + L")";
    const LocalPtr descriptor(raw);
    LPWSTR text = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(raw, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr))
        return L"(no text)";
    const LocalPtr owned(text);
    return text;
}

// A security descriptor made from SDDL.
LocalPtr Descriptor(const std::wstring& sddl) {
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &raw, nullptr)) return nullptr;
    return LocalPtr(raw);
}

// `file` created with the list of `sddl`, as a user who closed it to others would have it.
void CreateWithList(const fs::path& file, const std::wstring& sddl, std::string_view bytes) {
    const LocalPtr descriptor = Descriptor(sddl);
    ASSERT_TRUE(descriptor);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE) << GetLastError();
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    CloseHandle(handle);
}

// The user's SID, as SDDL writes it.
std::wstring UserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    std::vector<unsigned char> buffer(256);
    DWORD size = 0;
    const bool got = GetTokenInformation(token, TokenUser, buffer.data(), static_cast<DWORD>(buffer.size()), &size);
    CloseHandle(token);
    if (!got) return {};
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) return {};
    const LocalPtr owned(text);
    return text;
}

// The system and the user, nobody else: protected from what the folder hands down.
std::wstring OwnerOnlyList() { return L"D:P(A;;FA;;;SY)(A;;FA;;;" + UserSid() + L")"; }

// Wine keeps no list of its own on a file (it shows the file's mode as one), so the list here is
// one a folder does not give: the user's and the system's entries only, no one else's.
TEST(AtomicFileAccessList, TheNewFileHoldsTheOldListBeforeAByteIsWritten) {
    TempFolder folder;
    const auto file = folder / "settings.ini";
    CreateWithList(file, OwnerOnlyList(), "old\r\n");
    const std::wstring old = AccessList(file);
    TempFolder::Write(folder / "other.ini", "");
    ASSERT_NE(old, AccessList(folder / "other.ini")) << "a new file gets the same list from its folder";
    fs::remove(folder / "other.ini");

    // The temporary file as created, still empty.
    const auto temp = folder / ".settings.ini.tmp-probe";
    const filecalls::Replacement created = filecalls::CreateReplacement(file, temp);
    ASSERT_NE(created.handle, filecalls::NoFile) << created.error.message();
    EXPECT_EQ(AccessList(temp), old);
    EXPECT_FALSE(filecalls::Close(created.handle));
    fs::remove(temp);

    // And the saved file.
    WriteFileAtomically(file, "new\r\n");
    EXPECT_EQ(ReadWholeFile(file), "new\r\n");
    EXPECT_EQ(AccessList(file), old);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"settings.ini"});
}

// A protected list the new file does not hold, as read back, leaves no file: the save stops there
// and the old file stays. Wine holds no protected list on a file, so there the refusal is what
// happens; on Windows the file holds the list exactly.
TEST(AtomicFileAccessList, AProtectedListTheNewFileCannotHoldLeavesNoFile) {
    TempFolder folder;
    const auto temp = folder / ".settings.ini.tmp-probe";
    const LocalPtr wanted = Descriptor(OwnerOnlyList());
    ASSERT_TRUE(wanted);

    const filecalls::Replacement created = filecalls::CreateWithAccessList(temp, wanted.get());

    if (created.handle == filecalls::NoFile) {
        EXPECT_TRUE(created.protectionLost);
        EXPECT_TRUE(created.error);
        EXPECT_TRUE(folder.Names().empty());
    } else {
        filecalls::Close(created.handle);
        EXPECT_EQ(AccessList(temp), OwnerOnlyList());
    }
}

} // namespace
} // namespace quillet
