#pragma once
// Read access to the per-user registry (a file-backed store on Linux, the real one on Windows).
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quillet {

enum class RegValueType { String, ExpandString, Integer, Binary };

struct RegValue {
    RegValueType type = RegValueType::String;
    std::string text;                 // String, ExpandString (never expanded)
    std::uint32_t number = 0;         // Integer
    std::vector<std::uint8_t> bytes;  // Binary
};

class RegistryReader {
public:
    virtual ~RegistryReader() = default;
    // Key paths use "\" between parts, e.g. "Software\\Google\\Google Desktop\\API"; case-insensitive.
    virtual bool KeyExists(const std::string& key) const = 0;
    // nullopt when the key or the value does not exist.
    virtual std::optional<RegValue> ReadValue(const std::string& key, const std::string& name) const = 0;
};

} // namespace quillet
