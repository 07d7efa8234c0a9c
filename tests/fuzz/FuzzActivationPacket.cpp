// The activation check on whatever a peer sends through the local socket: only a packet a second
// copy sends may pass, whatever its length or contents, and a token read back is well formed.
#include <algorithm>
#include <cstdint>
#include <span>

#include "platform/ActivationPacket.h"
#include "tests/fuzz/ScratchFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quillet;
    const std::span<const std::uint8_t> bytes(data, size);
    const ActivationParse parse = ParseActivation(bytes);
    if (parse.status == ActivationParse::Status::Complete) {
        QUILLET_FUZZ_CHECK(parse.size <= size && parse.size <= MaxActivationPacketSize);
        // The fixed part is the genuine one, version byte aside.
        const auto genuine = EncodeActivation();
        QUILLET_FUZZ_CHECK(std::equal(genuine.begin(), genuine.begin() + 6, data));
        QUILLET_FUZZ_CHECK(std::equal(genuine.begin() + 7, genuine.end(), data + 7));
        // A token that is read is one a sender would send, and sent again it reads the same.
        if (!parse.token.empty()) {
            QUILLET_FUZZ_CHECK(IsWellFormedActivationToken(parse.token.value));
            QUILLET_FUZZ_CHECK(ParseActivation(EncodeActivation(parse.token)).token == parse.token);
        }
        // A whole packet is valid alone, never with a byte more.
        QUILLET_FUZZ_CHECK(IsValidActivation(bytes.first(parse.size)));
        if (size > parse.size) QUILLET_FUZZ_CHECK(!IsValidActivation(bytes.first(parse.size + 1)));
    }
    QUILLET_FUZZ_CHECK(IsValidActivation(bytes) == (parse.status == ActivationParse::Status::Complete && parse.size == size));
    return 0;
}
