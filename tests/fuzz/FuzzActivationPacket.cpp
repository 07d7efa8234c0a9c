// The activation check on whatever a peer sends through the local socket: only the one packet a
// second copy sends may pass, whatever its length or contents.
#include <algorithm>
#include <cstdint>
#include <span>

#include "platform/ActivationPacket.h"
#include "tests/fuzz/ScratchFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quillet;
    const std::span<const std::uint8_t> bytes(data, size);
    const auto genuine = EncodeActivation();
    const bool same = size == genuine.size() && std::equal(genuine.begin(), genuine.end(), data);
    QUILLET_FUZZ_CHECK(IsValidActivation(bytes) == same);

    // Every strict prefix (a half packet) and every longer run of bytes starting with the packet
    // is refused as well.
    for (std::size_t n = 0; n < size && n < 32; ++n) {
        QUILLET_FUZZ_CHECK(IsValidActivation(bytes.first(n)) == (n == genuine.size() && std::equal(genuine.begin(), genuine.end(), data)));
    }
    return 0;
}
