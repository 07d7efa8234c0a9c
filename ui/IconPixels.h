#pragma once
// The program's pictures, rasterised from their SVG sources when the program is built (see
// ui/icons/RasterizeIcons.cpp): the bar shows them without loading any SVG code.
#include <cstdint>
#include <span>
#include <string_view>

namespace quillet {

// One rendering: premultiplied ARGB, one 32-bit word a pixel, rows top to bottom.
struct IconRendering {
    int width;
    int height;
    const std::uint32_t* pixels;
};

struct IconPicture {
    std::string_view name;                     // the SVG file's base name, e.g. "engine-google"
    std::span<const IconRendering> renderings; // the first at the picture's own size, then larger
};

std::span<const IconPicture> CompiledPictures();

} // namespace quillet
