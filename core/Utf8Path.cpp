#include "core/Utf8Path.h"

#include <system_error>
#include <type_traits>

#include "core/LegacyText.h"

namespace quillet {
namespace {

// `bytes` with every byte that starts no well-formed sequence replaced by U+FFFD.
std::string WellFormed(std::string_view bytes) {
    if (IsValidUtf8(bytes)) return std::string(bytes);
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::string_view sequence = bytes.substr(i, length);
        if (IsValidUtf8(sequence)) {
            out.append(sequence);
            i += sequence.size();
        } else {
            AppendUtf8(out, 0xFFFD);
            ++i;
        }
    }
    return out;
}

// Paths of bytes are handed to the system unchanged.
constexpr bool PathsAreBytes = std::is_same_v<std::filesystem::path::value_type, char>;

} // namespace

std::filesystem::path PathFromUtf8(std::string_view utf8) {
    if constexpr (PathsAreBytes) return std::filesystem::path(std::string(utf8));
    const std::string text = WellFormed(utf8);
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
    if constexpr (PathsAreBytes) return path.string();
    try {
        const std::u8string text = path.u8string();
        return std::string(reinterpret_cast<const char*>(text.data()), text.size());
    } catch (const std::system_error&) {
        // A Windows name holding half of a surrogate pair has no UTF-8 form.
        return {};
    }
}

} // namespace quillet
