#pragma once
#include <string>

namespace quillet {

// Does the typed text name an existing file? Made as a directory search: "*" and "?" match as
// in a listing, a relative text is taken from the current folder, and the answer is true when the
// first entry found is not a folder.
class FileProbe {
public:
    virtual ~FileProbe() = default;
    virtual bool NamesExistingFile(const std::string& text) const = 0;
};

// The real file system through std::filesystem.
class DirectorySearchProbe final : public FileProbe {
public:
    bool NamesExistingFile(const std::string& text) const override;
};

} // namespace quillet
