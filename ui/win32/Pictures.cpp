/*
 * Finds a compiled-in picture by name, picks one of its renderings and makes a GDI bitmap of
 * exactly the requested size from it; DrawPictureBitmap later blends such a bitmap onto a DC. A
 * rendering of the same size is copied as it is, otherwise each target pixel is computed by
 * Sample.
 */
#include "ui/win32/Pictures.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "ui/IconPixels.h"

namespace quillet {
namespace {

const IconRendering* NearestRendering(std::string_view name, int width, int height) {
    for (const IconPicture& picture : CompiledPictures()) {
        if (picture.name != name || picture.renderings.empty()) continue;
        // The first rendering that covers the target both ways wins, so the nearest one is found
        // only if the list runs from small to large: of 16, 24 and 32, a request for 20 takes 24.
        // When none is large enough, the last one is enlarged.
        for (const IconRendering& rendering : picture.renderings) {
            if (rendering.width >= width && rendering.height >= height) return &rendering;
        }
        return &picture.renderings.back();
    }
    return nullptr;
}

// One pixel of the target: the average of the source pixels it covers (premultiplied, so plain
// averaging keeps the edges clean), or the nearest one when enlarging.
std::uint32_t Sample(const IconRendering& source, int x, int y, int width, int height) {
    const int x0 = x * source.width / width;
    const int y0 = y * source.height / height;
    // The max keeps one source pixel in the range when enlarging. From 32 down to 16, x = 3
    // averages columns 6 and 7; from 16 up to 32, x = 4 gives 2 to 2, widened to column 2 alone.
    const int x1 = std::max(x0 + 1, (x + 1) * source.width / width);
    const int y1 = std::max(y0 + 1, (y + 1) * source.height / height);
    std::uint32_t sum[4] = {0, 0, 0, 0};
    std::uint32_t count = 0;
    for (int sy = y0; sy < y1; ++sy) {
        for (int sx = x0; sx < x1; ++sx) {
            const std::uint32_t pixel = source.pixels[sy * source.width + sx];
            for (int channel = 0; channel < 4; ++channel) sum[channel] += (pixel >> (channel * 8)) & 0xFF;
            ++count;
        }
    }
    std::uint32_t result = 0;
    // Adding half the count rounds to the nearest value: a sum of 10 over 4 pixels gives (10 + 2)
    // / 4 = 3.
    for (int channel = 0; channel < 4; ++channel) result |= ((sum[channel] + count / 2) / count) << (channel * 8);
    return result;
}

} // namespace

std::string_view EnginePictureName(int index) {
    if (index < 0 || index >= static_cast<int>(EnginePictureNames.size())) return {};
    return EnginePictureNames[static_cast<std::size_t>(index)];
}

HBITMAP CreatePictureBitmap(std::string_view name, int width, int height) {
    if (name.empty() || width <= 0 || height <= 0) return nullptr;
    const IconRendering* source = NearestRendering(name, width, height);
    if (!source || source->width <= 0 || source->height <= 0) return nullptr;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down, like the compiled rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        if (bitmap) DeleteObject(bitmap);
        return nullptr;
    }
    // A 32-bit DIB keeps each pixel as B, G, R, A bytes: the ARGB word as it lies in memory.
    auto* out = static_cast<std::uint32_t*>(bits);
    if (source->width == width && source->height == height) {
        std::memcpy(out, source->pixels, static_cast<std::size_t>(width) * height * sizeof(std::uint32_t));
    } else {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) out[y * width + x] = Sample(*source, x, y, width, height);
        }
    }
    GdiFlush();
    return bitmap;
}

void DrawPictureBitmap(HDC dc, HBITMAP bitmap, int x, int y) {
    if (!bitmap) return;
    BITMAP facts{};
    if (!GetObjectW(bitmap, sizeof facts, &facts)) return;
    HDC memory = CreateCompatibleDC(dc);
    if (!memory) return;
    HGDIOBJ previous = SelectObject(memory, bitmap);
    // The constant alpha of 255 adds no fading, so each pixel's own alpha alone decides.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    GdiAlphaBlend(dc, x, y, facts.bmWidth, facts.bmHeight, memory, 0, 0, facts.bmWidth, facts.bmHeight, blend);
    // GDI does not delete a bitmap that is still selected into a DC, and the caller must be able
    // to delete this one.
    SelectObject(memory, previous);
    DeleteDC(memory);
}

} // namespace quillet
