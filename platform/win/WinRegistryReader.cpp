/*
 * Looks up keys and values under `root_`, opening the key anew for each question and keeping
 * nothing between calls. ReadValue fetches the raw bytes first and only then decodes them by their
 * registry type. A key or value that cannot be opened or read is reported just like a missing one.
 */
#include "platform/win/WinRegistryReader.h"

#include <algorithm>

#include "platform/Desktop.h"
#include "platform/win/RegistryKey.h"
#include "platform/win/Utf16.h"

namespace quillet {
namespace {

// A REG_SZ's UTF-16 text up to its first NUL; the NUL may be missing and the size odd.
std::wstring StringData(const std::vector<std::uint8_t>& data) {
    // Halving the size drops an odd last byte. Each pair is joined low byte first: 41 00 gives
    // 0x0041, "A".
    std::wstring text(data.size() / 2, L'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<wchar_t>(data[2 * i] | data[2 * i + 1] << 8);
    return text.substr(0, text.find(L'\0'));
}

} // namespace

bool WinRegistryReader::KeyExists(const std::string& key) const {
    RegistryKey opened;
    return RegOpenKeyExW(root_, Utf16FromUtf8(key).c_str(), 0, KEY_READ, opened.receive()) == ERROR_SUCCESS;
}

std::optional<RegValue> WinRegistryReader::ReadValue(const std::string& key, const std::string& name) const {
    RegistryKey opened;
    const std::wstring valueName = Utf16FromUtf8(name);
    if (RegOpenKeyExW(root_, Utf16FromUtf8(key).c_str(), 0, KEY_QUERY_VALUE, opened.receive()) != ERROR_SUCCESS) return std::nullopt;

    DWORD type = REG_NONE;
    std::vector<std::uint8_t> data;
    LONG result = ERROR_MORE_DATA;
    // The value may grow between asking for its size and reading it: ask again then.
    while (result == ERROR_MORE_DATA) {
        DWORD size = 0;
        result = RegQueryValueExW(opened.get(), valueName.c_str(), nullptr, &type, nullptr, &size);
        if (result != ERROR_SUCCESS) return std::nullopt;
        data.assign(size, 0);
        result = RegQueryValueExW(opened.get(), valueName.c_str(), nullptr, &type, data.data(), &size);
        // The value may also have shrunk since its size was asked; only the bytes really read are
        // kept.
        if (result == ERROR_SUCCESS) data.resize(size);
    }
    if (result != ERROR_SUCCESS) return std::nullopt;

    RegValue value;
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        value.type = type == REG_SZ ? RegValueType::String : RegValueType::ExpandString;
        value.text = Utf8FromUtf16(StringData(data));
        return value;
    case REG_DWORD:
        // A REG_DWORD of another length leaves the switch and is handed on as Binary with its
        // bytes untouched.
        if (data.size() == sizeof(std::uint32_t)) {
            value.type = RegValueType::Integer;
            // Low byte first: 01 02 00 00 is 1 + 2 * 256 = 513. The casts come before the shifts
            // so that a high byte of 0x80 or more stays unsigned.
            value.number = static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
                           static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
            return value;
        }
        break;
    default:
        break;
    }
    value.type = RegValueType::Binary;
    value.bytes = std::move(data);
    return value;
}

std::unique_ptr<RegistryReader> CreateRegistryReader() {
    return std::make_unique<WinRegistryReader>(HKEY_CURRENT_USER);
}

} // namespace quillet
