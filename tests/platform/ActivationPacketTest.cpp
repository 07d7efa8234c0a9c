/*
 * Pins the byte layout of the activation packet and what the parser makes of whole, partial and
 * malformed input. Valid() supplies the twelve-byte packet without a token, which the other tests
 * compare against, cut short or damage. Encoded packets are parsed back, their strict prefixes
 * have to read as incomplete, and a parameterized suite feeds in malformed packets that must be
 * refused.
 */
#include "platform/ActivationPacket.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillet {
namespace {

std::vector<std::uint8_t> Valid() { return EncodeActivation(); }

TEST(ActivationPacket, CarriesTheMessageAndBothChecksLittleEndian) {
    // The message fills bytes 0 to 3, so 0x3A, 0x30, 0, 0 reads as 0x0000303A. The word check
    // follows as 0x5142, then the version and padding bytes, then the long check as 0x51756C6C.
    EXPECT_EQ(Valid(), (std::vector<std::uint8_t>{0x3A, 0x30, 0, 0, 0x42, 0x51, 0, 0, 0x6C, 0x6C, 0x75, 0x51}));
    EXPECT_TRUE(IsValidActivation(Valid()));
}

TEST(ActivationPacket, CarriesTheTokenAfterTheHeader) {
    const ActivationToken token{ActivationToken::Kind::XdgActivation, "ab"};
    // A token changes byte 6 from 0 to 1; four more bytes and the two characters follow without a
    // terminator, 12 + 4 + 2 = 18 bytes.
    EXPECT_EQ(EncodeActivation(token), (std::vector<std::uint8_t>{0x3A, 0x30, 0, 0, 0x42, 0x51, 1, 0, 0x6C, 0x6C,
                                                                  0x75, 0x51, 1, 0, 2, 0, 'a', 'b'}));
    const ActivationParse parse = ParseActivation(EncodeActivation(token));
    EXPECT_EQ(parse.status, ActivationParse::Status::Complete);
    EXPECT_EQ(parse.token, token);
}

// What a sender leaves out rather than send: the receiver would drop it anyway.
TEST(ActivationPacket, ATokenThatIsNoTokenIsLeftOut) {
    const ActivationToken none[] = {{ActivationToken::Kind::None, "abc"},
                                    {ActivationToken::Kind::StartupId, ""},
                                    {ActivationToken::Kind::StartupId, "a\tb"},
                                    {ActivationToken::Kind::StartupId, std::string(MaxActivationTokenSize + 1, 'a')}};
    for (const ActivationToken& token : none) EXPECT_EQ(EncodeActivation(token), Valid()) << token.value;
}

// A packet arrives in pieces: every strict prefix waits for more, whatever its version.
TEST(ActivationPacket, EveryPrefixIsIncomplete) {
    for (const auto& packet : {Valid(), EncodeActivation({ActivationToken::Kind::StartupId, "id_TIME5"})}) {
        // The loop stops one byte short of the whole packet, which is checked separately below.
        for (std::size_t n = 0; n < packet.size(); ++n) {
            EXPECT_EQ(ParseActivation(std::span(packet).first(n)).status, ActivationParse::Status::Incomplete) << n;
        }
        EXPECT_TRUE(IsValidActivation(packet));
    }
}

// The name becomes part of the test's name, so it must be unique and free of spaces and
// punctuation.
struct Damage {
    const char* name;
    std::vector<std::uint8_t> packet;
};

class DamagedActivation : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedActivation, IsRejected) { EXPECT_FALSE(IsValidActivation(GetParam().packet)); }

// The index must be below 12, as nothing checks it. The other bytes stay valid, so a refusal can
// only come from the changed one.
std::vector<std::uint8_t> With(std::size_t index, std::uint8_t value) {
    auto p = Valid();
    p[index] = value;
    return p;
}

// Cuts from the end or pads with zeros: 11 loses the last byte of the long check, 13 gains a zero
// after it.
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
                      Damage{"WrongWordCheck", With(4, 0x43)}, Damage{"VersionWithoutTrailer", With(6, 1)},
                      Damage{"UnknownVersion", With(6, 2)}, Damage{"PaddingNotZero", With(7, 1)},
                      Damage{"WrongLongCheck", With(11, 0x52)}, Damage{"AllZero", std::vector<std::uint8_t>(12, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quillet
