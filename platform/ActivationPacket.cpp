#include "platform/ActivationPacket.h"

namespace quillet {

namespace {

void PutLE(std::uint8_t* out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t GetLE(const std::uint8_t* in, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    return value;
}

} // namespace

std::array<std::uint8_t, ActivationPacketSize> EncodeActivation() {
    std::array<std::uint8_t, ActivationPacketSize> packet{};
    PutLE(packet.data(), ActivationMessage, 4);
    PutLE(packet.data() + 4, ActivationWordCheck, 2); // bytes 6 and 7 stay zero
    PutLE(packet.data() + 8, ActivationLongCheck, 4);
    return packet;
}

bool IsValidActivation(std::span<const std::uint8_t> packet) {
    if (packet.size() != ActivationPacketSize) return false;
    return GetLE(packet.data(), 4) == ActivationMessage
        && GetLE(packet.data() + 4, 4) == ActivationWordCheck // padding must be zero too
        && GetLE(packet.data() + 8, 4) == ActivationLongCheck;
}

} // namespace quillet
