/*
 * Passes questions on to the Windows profile functions, turning UTF-8 texts into UTF-16 on the way
 * in and the answers back into UTF-8. The functions share no state; each call names its file by
 * full path.
 */
#include "tests/win/ProfileOracle.h"

#include <windows.h>

#include <vector>

#include "platform/win/Utf16.h"

namespace quillet::test::oracle {

// The profile functions take a full path; a bare name would mean a file in the Windows folder.
static std::wstring FullPath(const std::filesystem::path& file) { return std::filesystem::absolute(file).wstring(); }

std::string ReadString(const std::filesystem::path& file, const std::string& section, const std::string& key,
                       const std::string& def) {
    // Room for 2,047 characters and the terminator; a longer value comes back cut. The returned n
    // doesn't count the terminator.
    wchar_t buffer[2048];
    const DWORD n = GetPrivateProfileStringW(Utf16FromUtf8(section).c_str(), Utf16FromUtf8(key).c_str(),
                                             Utf16FromUtf8(def).c_str(), buffer, 2048, FullPath(file).c_str());
    return Utf8FromUtf16(std::wstring_view(buffer, n));
}

std::vector<std::string> ReadSectionKeys(const std::filesystem::path& file, const std::string& section) {
    std::vector<wchar_t> buffer(16384);
    const DWORD n = GetPrivateProfileStringW(Utf16FromUtf8(section).c_str(), nullptr, L"", buffer.data(),
                                             static_cast<DWORD>(buffer.size()), FullPath(file).c_str());
    std::vector<std::string> names;
    // With no key given, the names arrive one after another, each closed by a NUL: "a", NUL, "b",
    // NUL gives two. An empty name ends the list, and n bounds the search when the last name was
    // cut.
    for (std::size_t pos = 0; pos < n && buffer[pos] != L'\0';) {
        std::size_t end = pos;
        while (end < n && buffer[end] != L'\0') ++end;
        names.push_back(Utf8FromUtf16(std::wstring_view(buffer.data() + pos, end - pos)));
        pos = end + 1;
    }
    return names;
}

bool WriteString(const std::filesystem::path& file, const std::string& section, const std::string& key,
                 const std::string& value) {
    return WritePrivateProfileStringW(Utf16FromUtf8(section).c_str(), Utf16FromUtf8(key).c_str(),
                                      Utf16FromUtf8(value).c_str(), FullPath(file).c_str()) != FALSE;
}

} // namespace quillet::test::oracle
