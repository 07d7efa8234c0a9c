#include "platform/ActivationPacket.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillet {
namespace {

std::vector<std::uint8_t> Valid() {
    const auto p = EncodeActivation();
    return {p.begin(), p.end()};
}

TEST(ActivationPacket, CarriesTheMessageAndBothChecksLittleEndian) {
    EXPECT_EQ(Valid(), (std::vector<std::uint8_t>{0x3A, 0x30, 0, 0, 0x42, 0x51, 0, 0, 0x6C, 0x6C, 0x75, 0x51}));
    EXPECT_TRUE(IsValidActivation(Valid()));
}

struct Damage {
    const char* name;
    std::vector<std::uint8_t> packet;
};

class DamagedActivation : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedActivation, IsRejected) { EXPECT_FALSE(IsValidActivation(GetParam().packet)); }

std::vector<std::uint8_t> With(std::size_t index, std::uint8_t value) {
    auto p = Valid();
    p[index] = value;
    return p;
}

std::vector<std::uint8_t> Resized(std::size_t size) {
    auto p = Valid();
    p.resize(size, 0);
    return p;
}

INSTANTIATE_TEST_SUITE_P(
    Packets, DamagedActivation,
    ::testing::Values(Damage{"Empty", {}}, Damage{"Short", Resized(11)}, Damage{"Long", Resized(13)},
                      Damage{"TwoPackets", [] { auto p = Valid(); auto q = Valid(); p.insert(p.end(), q.begin(), q.end()); return p; }()},
                      Damage{"WrongMessage", With(0, 0x3B)}, Damage{"MessageHighBytes", With(3, 1)},
                      Damage{"WrongWordCheck", With(4, 0x43)}, Damage{"PaddingNotZero", With(6, 1)},
                      Damage{"WrongLongCheck", With(11, 0x52)}, Damage{"AllZero", std::vector<std::uint8_t>(12, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quillet
