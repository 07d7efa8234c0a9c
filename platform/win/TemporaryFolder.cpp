/*
 * Decides whether a program path lies under the user's temporary folder by comparing text.
 * RunsFromTemporaryFolder brings both paths to their long form, then IsInsideFolder normalises
 * separators and prefixes and compares the beginnings.
 */
#include "platform/win/TemporaryFolder.h"

#include <windows.h>

namespace quillet {
namespace {

std::wstring Normalised(std::wstring_view path) {
    // The prefix goes before slashes are converted, so only its backslash spelling is recognised;
    // a "\\?\UNC\" path keeps it.
    if (path.starts_with(L"\\\\?\\") && !path.starts_with(L"\\\\?\\UNC\\")) path.remove_prefix(4);
    std::wstring text(path);
    for (wchar_t& c : text) {
        if (c == L'/') c = L'\\';
    }
    while (!text.empty() && text.back() == L'\\') text.pop_back();
    return text;
}

bool IsDriveRoot(const std::wstring& folder) {
    return folder.size() <= 2;
}

std::wstring LongForm(const std::wstring& path) {
    const DWORD needed = GetLongPathNameW(path.c_str(), nullptr, 0);
    if (needed == 0) return path;
    std::wstring longer(needed, L'\0');
    const DWORD length = GetLongPathNameW(path.c_str(), longer.data(), needed);
    // On success the second call returns the length without the NUL that `needed` counts; a
    // failure gives the path back unchanged.
    if (length == 0 || length >= needed) return path;
    longer.resize(length);
    return longer;
}

} // namespace

bool IsInsideFolder(std::wstring_view path, std::wstring_view folder) {
    const std::wstring inner = Normalised(path);
    const std::wstring outer = Normalised(folder);
    // The separator test keeps "C:\Temp2\a.exe" out of "C:\Temp": index 7 holds "2", not "\".
    if (IsDriveRoot(outer) || inner.size() <= outer.size() + 1 || inner[outer.size()] != L'\\') return false;
    return CompareStringOrdinal(inner.c_str(), static_cast<int>(outer.size()), outer.c_str(),
                                static_cast<int>(outer.size()), TRUE) == CSTR_EQUAL;
}

bool RunsFromTemporaryFolder(const std::wstring& exePath) {
    wchar_t temp[MAX_PATH + 1]{};
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH) return false;
    return IsInsideFolder(LongForm(exePath), LongForm(std::wstring(temp, length)));
}

} // namespace quillet
