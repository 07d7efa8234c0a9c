#pragma once
// Explorer runs a program opened inside a zip from a folder under the user's temporary folder,
// which is emptied behind it: the settings and history kept beside it are lost.
#include <string>
#include <string_view>

namespace quillet {

inline constexpr const char* TemporaryFolderWarning =
    "Quillet is running from a temporary folder: extract the zip first, or your settings and history will be lost.";

// Whether `path` lies inside `folder`, both full Windows paths: case ignored as the file system
// ignores it, "/" taken for "\", a "\\?\" prefix ignored. A drive root contains nothing here: a
// temporary folder set to "C:\" must not make every program on C: a temporary one.
bool IsInsideFolder(std::wstring_view path, std::wstring_view folder);

// Whether `exePath` lies under the user's temporary folder. Both are compared in their long form:
// the temporary folder is often given in 8.3 form ("C:\Users\JOHNSM~1\...") and the program's
// path seldom.
bool RunsFromTemporaryFolder(const std::wstring& exePath);

} // namespace quillet
