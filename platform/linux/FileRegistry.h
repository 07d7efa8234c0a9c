#pragma once
// The per-user registry on Linux: a small text file holding the keys and typed values that the
// bar would read from HKEY_CURRENT_USER on Windows. Its place and format: REGISTRY.md.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "core/RegistryReader.h"

namespace quillet {

// Keys and value names folded to lower case (both are case-insensitive).
struct RegistryContent {
    std::map<std::string, std::map<std::string, RegValue>> keys;
};

// Lines that do not follow the format are skipped; the rest still count.
RegistryContent ParseRegistryText(std::string_view text);

// "\Software\\Google\" -> "software\google": one spelling per key for lookups.
std::string NormalizeRegistryKey(std::string_view key);

// $XDG_CONFIG_HOME/quillet/registry.ini, or ~/.config/quillet/registry.ini.
std::filesystem::path DefaultRegistryFile();

class FileRegistryReader final : public RegistryReader {
public:
    // Larger files are not a registry of ours: they read as empty.
    static constexpr std::uintmax_t MaxFileSize = 1u << 20;

    explicit FileRegistryReader(std::filesystem::path file) : file_(std::move(file)) {}

    // The file is read on every call, so an edit takes effect without a restart, as in the registry.
    bool KeyExists(const std::string& key) const override;
    std::optional<RegValue> ReadValue(const std::string& key, const std::string& name) const override;

    // The file's content, or nothing when it is missing, unreadable, not a regular file, too large,
    // binary (holds a NUL byte), owned by another user, or writable by group or others.
    RegistryContent Load() const;

private:
    std::filesystem::path file_;
};

} // namespace quillet
