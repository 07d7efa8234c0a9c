// Pictures for the face's tests: each engine picture and the program's pictures at their own
// size and twice that, every pixel telling its picture, rendering and place.
#include "ui/IconPixels.h"

#include <array>
#include <string_view>
#include <vector>

#include "TestPictures.h"

namespace quillet {
namespace {

// Three layers that point downwards: pictures hold spans over the arrays in renderings, and those
// hold pointers into pixels. The lower vectors must not change once the upper ones are filled.
struct Store {
    std::vector<std::vector<std::uint32_t>> pixels;
    std::vector<std::array<IconRendering, 2>> renderings;
    std::vector<IconPicture> pictures;
};

// Built on the first call and kept until the program ends, so the span from CompiledPictures stays
// valid. Moving the vectors out of the lambda keeps their buffers, and with them the pointers
// inside.
const Store& TheStore() {
    static const Store store = [] {
        Store s;
        const auto names = test::PictureNames();
        s.pixels.reserve(names.size() * 2);
        s.renderings.reserve(names.size());
        for (std::size_t p = 0; p < names.size(); ++p) {
            const test::PictureSize own = test::OwnSize(names[p]);
            std::array<IconRendering, 2> renderings{};
            for (int r = 0; r < 2; ++r) {
                const int width = own.width * (r + 1);
                const int height = own.height * (r + 1);
                std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
                for (int y = 0; y < height; ++y) {
                    for (int x = 0; x < width; ++x) pixels[static_cast<std::size_t>(y) * width + x] = test::PixelOf(static_cast<int>(p), r, x, y);
                }
                s.pixels.push_back(std::move(pixels));
                // Taken after the move into the store, from the buffer that stays there.
                renderings[static_cast<std::size_t>(r)] = IconRendering{width, height, s.pixels.back().data()};
            }
            s.renderings.push_back(renderings);
        }
        // A second loop, because a span points at the array inside the renderings vector: all of
        // them must be in place before the first span is made.
        for (std::size_t p = 0; p < names.size(); ++p)
            s.pictures.push_back(IconPicture{names[p], std::span<const IconRendering>(s.renderings[p])});
        return s;
    }();
    return store;
}

} // namespace

std::span<const IconPicture> CompiledPictures() {
    return TheStore().pictures;
}

namespace test {

std::vector<std::string_view> PictureNames() {
    return {"engine-google", "engine-yahoo",     "engine-msn",        "engine-altavista", "engine-aol",
            "engine-mamma",  "engine-custom",    "engine-wikipedia",  "engine-dictionary", "engine-desktop",
            "quillet",       "donate"};
}

PictureSize OwnSize(std::string_view name) {
    return name == "donate" ? PictureSize{62, 31} : PictureSize{16, 16};
}

// From the top byte down: alpha, picture + 1, the rendering bit with seven bits of x, then y.
// PixelOf(2, 0, 3, 11) is 0xFF03030B. The widest rendering, donate at 124 pixels, still fits in
// the seven bits.
std::uint32_t PixelOf(int picture, int rendering, int x, int y) {
    // Opaque, so the premultiplied value is the colour itself.
    return 0xFF000000u | static_cast<std::uint32_t>(picture + 1) << 16 | static_cast<std::uint32_t>(rendering) << 15 |
           static_cast<std::uint32_t>(x & 0x7F) << 8 | static_cast<std::uint32_t>(y & 0xFF);
}

} // namespace test
} // namespace quillet
