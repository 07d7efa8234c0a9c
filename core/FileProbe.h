#pragma once
#include <optional>
#include <string>

namespace quillet {

// Does the typed text name an existing file? Made as a directory search: "*" and "?" match as
// in a listing, a relative text is taken from the current folder, and the text names a file when
// the first entry found is not a folder.
class FileProbe {
public:
    virtual ~FileProbe() = default;
    // The full path of the file the text names; nullopt when it names none. The reveal gets this
    // path, so the file manager is never handed a wildcard or a path relative to our folder.
    virtual std::optional<std::string> FindFile(const std::string& text) const = 0;

    bool NamesExistingFile(const std::string& text) const { return FindFile(text).has_value(); }
};

// The real file system through std::filesystem.
class DirectorySearchProbe final : public FileProbe {
public:
    std::optional<std::string> FindFile(const std::string& text) const override;
};

} // namespace quillet
