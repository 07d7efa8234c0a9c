#pragma once
// The activation a second copy sends: message number 0x303A and the two check values, then,
// from version 1 on, the activation token the second copy was started with.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/ActivationToken.h"

namespace quillet {

inline constexpr std::uint32_t ActivationMessage = 0x303A;
inline constexpr std::uint16_t ActivationWordCheck = 0x5142;      // word parameter
inline constexpr std::uint32_t ActivationLongCheck = 0x51756C6Cu; // long parameter

// The fixed part every version starts with.
inline constexpr std::size_t ActivationHeaderSize = 12;
// Version 1 adds: token kind, a zero byte, the token's length (16 bits), the token.
inline constexpr std::size_t ActivationTrailerSize = 4;
inline constexpr std::uint8_t ActivationVersionBare = 0;
inline constexpr std::uint8_t ActivationVersionToken = 1;
inline constexpr std::size_t MaxActivationPacketSize =
    ActivationHeaderSize + ActivationTrailerSize + MaxActivationTokenSize;

// The receiver's one-byte answer to a packet it accepted.
inline constexpr std::uint8_t ActivationAck = 0x06;

// Framed little-endian: message (4 bytes), word check (2), version (1), zero (1), long check (4);
// with a token that is well formed, the trailer and the token follow. Any other token is left out.
std::vector<std::uint8_t> EncodeActivation(const ActivationToken& token = {});

struct ActivationParse {
    enum class Status { Incomplete, Rejected, Complete };
    Status status = Status::Incomplete;
    // Bytes the packet takes (Complete only); a sender that sends more is no sender of ours.
    std::size_t size = 0;
    // The token's length was over the limit: its bytes were not read and may still follow.
    bool tokenUnread = false;
    // Empty when none was sent, or when the one sent was oversize or malformed: the packet
    // still wakes the bar then.
    ActivationToken token;
};

// Reads the bytes received so far. Incomplete: wait for more (never more than
// MaxActivationPacketSize in all). A token longer than MaxActivationTokenSize is not read: the
// packet is Complete after its trailer.
ActivationParse ParseActivation(std::span<const std::uint8_t> received);

// True only for exactly one whole packet whose three values all match.
bool IsValidActivation(std::span<const std::uint8_t> packet);

} // namespace quillet
