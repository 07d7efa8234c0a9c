#pragma once
// The activation a second copy sends: message number 0x303A and the two check values.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace quillet {

inline constexpr std::uint32_t ActivationMessage = 0x303A;
inline constexpr std::uint16_t ActivationWordCheck = 0x5142;      // word parameter
inline constexpr std::uint32_t ActivationLongCheck = 0x51756C6Cu; // long parameter

inline constexpr std::size_t ActivationPacketSize = 12;

// The receiver's one-byte answer to a packet it accepted.
inline constexpr std::uint8_t ActivationAck = 0x06;

// Framed little-endian: message, word check (padded to 4 bytes), long check.
std::array<std::uint8_t, ActivationPacketSize> EncodeActivation();

// True only for a packet of exactly the right size whose three values all match.
bool IsValidActivation(std::span<const std::uint8_t> packet);

} // namespace quillet
