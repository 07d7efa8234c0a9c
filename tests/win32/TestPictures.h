#pragma once
// What the test pictures (TestPictures.cpp) hold.
#include <cstdint>
#include <string_view>
#include <vector>

namespace quillet::test {

struct PictureSize {
    int width;
    int height;
};

// Engine pictures 0 to 9 in order, then "quillet" and "donate".
std::vector<std::string_view> PictureNames();
PictureSize OwnSize(std::string_view name);
// The pixel at `x`, `y` of rendering `rendering` (0: own size, 1: twice) of picture number `picture`.
std::uint32_t PixelOf(int picture, int rendering, int x, int y);

} // namespace quillet::test
