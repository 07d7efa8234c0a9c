#include "tests/win/ProfileOracle.h"

#include <windows.h>

#include <vector>

namespace quillet::test::oracle {

// The profile functions take a full path; a bare name would mean a file in the Windows folder.
static std::string FullPath(const std::filesystem::path& file) { return std::filesystem::absolute(file).string(); }

std::string ReadString(const std::filesystem::path& file, const std::string& section, const std::string& key,
                       const std::string& def) {
    char buffer[2048];
    const DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), def.c_str(), buffer, sizeof buffer,
                                             FullPath(file).c_str());
    return std::string(buffer, n);
}

std::vector<std::string> ReadSectionKeys(const std::filesystem::path& file, const std::string& section) {
    std::vector<char> buffer(16384);
    const DWORD n = GetPrivateProfileStringA(section.c_str(), nullptr, "", buffer.data(),
                                             static_cast<DWORD>(buffer.size()), FullPath(file).c_str());
    std::vector<std::string> names;
    for (std::size_t pos = 0; pos < n && buffer[pos] != '\0';) {
        std::size_t end = pos;
        while (end < n && buffer[end] != '\0') ++end;
        names.emplace_back(buffer.data() + pos, end - pos);
        pos = end + 1;
    }
    return names;
}

bool WriteString(const std::filesystem::path& file, const std::string& section, const std::string& key,
                 const std::string& value) {
    return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), FullPath(file).c_str()) != FALSE;
}

} // namespace quillet::test::oracle
