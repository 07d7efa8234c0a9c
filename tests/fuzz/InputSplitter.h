#pragma once
// Splits one fuzz input into several values, the way libFuzzer's data provider does (strings from
// the front, ended by a backslash and another character; numbers from the back), so that the
// targets also build without clang and replay their corpus in the ordinary test run.
#include <cstddef>
#include <cstdint>
#include <string>

namespace quillet::fuzz {

class InputSplitter {
public:
    InputSplitter(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    // Up to `most` bytes; "\\\\" stands for one backslash, a backslash and anything else ends it.
    std::string TakeString(std::size_t most) {
        std::string out;
        while (size_ > 0 && out.size() < most) {
            char c = static_cast<char>(data_[0]);
            ++data_;
            --size_;
            if (c == '\\' && size_ > 0) {
                c = static_cast<char>(data_[0]);
                ++data_;
                --size_;
                if (c != '\\') break;
            }
            out.push_back(c);
        }
        return out;
    }

    // A value in [low, high] from as many bytes at the back as the range needs (low when none are left).
    std::int64_t TakeInRange(std::int64_t low, std::int64_t high) {
        const std::uint64_t range = static_cast<std::uint64_t>(high - low);
        std::uint64_t value = 0;
        for (std::size_t bits = 0; bits < 64 && (range >> bits) > 0 && size_ > 0; bits += 8) {
            value = (value << 8) | data_[size_ - 1];
            --size_;
        }
        if (range != UINT64_MAX) value %= range + 1;
        return low + static_cast<std::int64_t>(value);
    }

    bool TakeBool() { return (TakeInRange(0, 255) & 1) != 0; }

    std::string TakeRest() {
        std::string out(reinterpret_cast<const char*>(data_), size_);
        data_ += size_;
        size_ = 0;
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

} // namespace quillet::fuzz
