/*
 * Builds and reads the byte packet by which a second copy wakes the running one. Encoding writes a
 * fixed header and adds a trailer and token only when the token is well formed. Parsing works on
 * whatever has arrived so far and keeps no state, so a receiver calls it again with the longer
 * buffer until the status is no longer Incomplete. A bad token costs only the token, whereas a bad
 * header rejects the packet.
 */
#include "platform/ActivationPacket.h"

namespace quillet {

namespace {

// Lowest byte first, whatever the machine's own order: 0x303A in 4 bytes becomes 3A 30 00 00.
void PutLE(std::uint8_t* out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t GetLE(const std::uint8_t* in, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    return value;
}

// Tested before the byte is cast to Kind, so a parsed token holds one of these two values.
bool KnownKind(std::uint8_t kind) {
    return kind == static_cast<std::uint8_t>(ActivationToken::Kind::XdgActivation)
        || kind == static_cast<std::uint8_t>(ActivationToken::Kind::StartupId);
}

} // namespace

bool IsWellFormedActivationToken(const std::string& value) {
    if (value.empty() || value.size() > MaxActivationTokenSize) return false;
    for (const char c : value) {
        // Keeps printable ASCII without the space. Bytes from 0x80 up fail whether char is signed
        // (negative, below 0x21) or unsigned (above 0x7E).
        if (c < 0x21 || c > 0x7E) return false;
    }
    return true;
}

std::vector<std::uint8_t> EncodeActivation(const ActivationToken& token) {
    // Decides both the version byte and whether a trailer follows; the two must agree, since the
    // parser looks for a trailer only in version 1.
    const bool withToken = !token.empty() && IsWellFormedActivationToken(token.value);
    std::vector<std::uint8_t> packet(ActivationHeaderSize, 0);
    PutLE(packet.data(), ActivationMessage, 4);
    PutLE(packet.data() + 4, ActivationWordCheck, 2);
    packet[6] = withToken ? ActivationVersionToken : ActivationVersionBare; // byte 7 stays zero
    PutLE(packet.data() + 8, ActivationLongCheck, 4);
    if (!withToken) return packet;
    packet.push_back(static_cast<std::uint8_t>(token.kind));
    packet.push_back(0);
    // The length goes low byte first. A 5-character token gives 05 00 and a packet of 12 + 4 + 5 =
    // 21 bytes.
    packet.push_back(static_cast<std::uint8_t>(token.value.size()));
    packet.push_back(static_cast<std::uint8_t>(token.value.size() >> 8));
    packet.insert(packet.end(), token.value.begin(), token.value.end());
    return packet;
}

ActivationParse ParseActivation(std::span<const std::uint8_t> received) {
    using Status = ActivationParse::Status;
    ActivationParse result;
    // The result starts as Incomplete, so returning it untouched asks for more bytes. Below 12
    // bytes nothing is judged, not even a wrong first byte, and the fixed offsets that follow stay
    // inside the buffer.
    if (received.size() < ActivationHeaderSize) return result;
    const std::uint8_t* p = received.data();
    const std::uint8_t version = p[6];
    if (GetLE(p, 4) != ActivationMessage || GetLE(p + 4, 2) != ActivationWordCheck || p[7] != 0
        || GetLE(p + 8, 4) != ActivationLongCheck
        || (version != ActivationVersionBare && version != ActivationVersionToken)) {
        result.status = Status::Rejected;
        return result;
    }
    if (version == ActivationVersionBare) {
        result.status = Status::Complete;
        result.size = ActivationHeaderSize;
        return result;
    }
    if (received.size() < ActivationHeaderSize + ActivationTrailerSize) return result;
    const std::uint8_t* trailer = p + ActivationHeaderSize;
    const std::size_t length = GetLE(trailer + 2, 2);
    // Checked before waiting for the token's bytes, so an oversize length cannot keep the receiver
    // waiting for them.
    if (length > MaxActivationTokenSize) {
        // Not read at all: the wake stands, the token does not.
        result.status = Status::Complete;
        result.size = ActivationHeaderSize + ActivationTrailerSize;
        result.tokenUnread = true;
        return result;
    }
    const std::size_t whole = ActivationHeaderSize + ActivationTrailerSize + length;
    if (received.size() < whole) return result;
    result.status = Status::Complete;
    result.size = whole;
    std::string value(reinterpret_cast<const char*>(trailer + ActivationTrailerSize), length);
    // When a check fails the token stays empty, yet the size set above still counts its bytes, so
    // the caller knows where the packet ends.
    if (KnownKind(trailer[0]) && trailer[1] == 0 && IsWellFormedActivationToken(value)) {
        result.token.kind = static_cast<ActivationToken::Kind>(trailer[0]);
        result.token.value = std::move(value);
    }
    return result;
}

bool IsValidActivation(std::span<const std::uint8_t> packet) {
    const ActivationParse parse = ParseActivation(packet);
    // The size comparison refuses trailing bytes: a bare packet followed by one extra byte parses
    // as Complete with size 12, but 12 is not 13. An empty or partial buffer fails on the status.
    return parse.status == ActivationParse::Status::Complete && parse.size == packet.size();
}

} // namespace quillet
