#pragma once
// Sectioned key=value files (settings.ini, engines.ini) with the classic profile-file rules:
// case-insensitive names, values trimmed and unquoted, read up to 2,047 characters.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "settings/ShortDate.h"

namespace quillet {

inline constexpr std::size_t ProfileValueLimit = 2047;
inline constexpr std::size_t SectionKeysLimit = 16384;

class ProfileFile {
public:
    // Reads the file when it exists; a missing file reads as empty.
    explicit ProfileFile(std::filesystem::path file);

    const std::filesystem::path& path() const { return file_; }

    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
    std::int32_t ReadInteger(const std::string& section, const std::string& key, std::int32_t def) const;
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;
    std::chrono::year_month_day ReadDate(const std::string& section, const std::string& key,
                                         std::chrono::year_month_day def, const ShortDateFormat& format) const;

    // Key names of the section in file order, within 16,384 bytes of names (each counted with a NUL).
    std::vector<std::string> ReadSectionKeys(const std::string& section) const;

    // Each write replaces the value (adding key, section or file as needed), leaves every other
    // line alone, and replaces the file atomically. Throws AppError "Unable to write to <path>".
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, std::int32_t value);
    void WriteBool(const std::string& section, const std::string& key, bool value);
    void WriteDate(const std::string& section, const std::string& key, std::chrono::year_month_day value,
                   const ShortDateFormat& format);

private:
    std::filesystem::path file_;
    std::vector<std::string> lines_; // the file as read, line by line, kept for writing back
};

// The profile-file integer grammar; nullopt when the text is not a valid 32-bit signed integer.
std::optional<std::int32_t> ParseProfileInteger(std::string_view text);

} // namespace quillet
