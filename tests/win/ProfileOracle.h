#pragma once
// The system's own profile functions (Wine's, under Wine), the W ones with the bar's UTF-8 texts, asked the way the bar's file class asks
// them: the answers the bar's profile reader must give.
#include <filesystem>
#include <string>
#include <vector>

namespace quillet::test::oracle {

// GetPrivateProfileStringW with a 2,048-character buffer; `def` when the key is missing.
std::string ReadString(const std::filesystem::path& file, const std::string& section, const std::string& key,
                       const std::string& def);

// GetPrivateProfileStringW with no key and a 16,384-byte buffer, split as a key list is read from
// it: names up to the first empty one.
std::vector<std::string> ReadSectionKeys(const std::filesystem::path& file, const std::string& section);

// WritePrivateProfileStringW; false when it fails.
bool WriteString(const std::filesystem::path& file, const std::string& section, const std::string& key,
                 const std::string& value);

} // namespace quillet::test::oracle
