#pragma once
// The program's pictures, rasterised from their SVG sources when the program is built (see
// ui/icons/RasterizeIcons.cpp): the bar shows them without loading any SVG code.
#include <array>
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

// The engine pictures' names, numbered like the engines.
inline constexpr std::array<std::string_view, 10> EnginePictureNames{
    "engine-google", "engine-yahoo",  "engine-msn",       "engine-altavista",  "engine-aol",
    "engine-mamma",  "engine-custom", "engine-wikipedia", "engine-dictionary", "engine-desktop",
};

} // namespace quillet
