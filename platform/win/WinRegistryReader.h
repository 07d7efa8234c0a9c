#pragma once
// Reads the real registry under one root key (HKEY_CURRENT_USER for the bar).
#include <windows.h>

#include "core/RegistryReader.h"

namespace quillet {

// Value types: REG_SZ is String, REG_EXPAND_SZ ExpandString (left unexpanded), a four-byte
// REG_DWORD Integer; every other type (multi-string, 64-bit, big-endian, none) is Binary, so the
// callers that want a text see a non-string type. Texts end at their first NUL and are given as
// UTF-8.
class WinRegistryReader final : public RegistryReader {
public:
    explicit WinRegistryReader(HKEY root = HKEY_CURRENT_USER) : root_(root) {}

    bool KeyExists(const std::string& key) const override;
    std::optional<RegValue> ReadValue(const std::string& key, const std::string& name) const override;

private:
    HKEY root_;
};

} // namespace quillet
