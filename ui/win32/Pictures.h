#pragma once
// The compiled-in pictures (ui/IconPixels.h) as 32-bit premultiplied bitmaps for GDI and menus.
#include <windows.h>

#include <string_view>

namespace quillet {

// The picture of engine image `index` (0 to 9); empty for any other number.
std::string_view EnginePictureName(int index);

// A top-down 32-bit DIB section of picture `name`, `width` x `height` pixels, premultiplied
// alpha, made from the nearest rendering at least that large. Null when there is no such
// picture. The caller deletes it.
HBITMAP CreatePictureBitmap(std::string_view name, int width, int height);
inline HBITMAP CreatePictureBitmap(std::string_view name, int size) {
    return CreatePictureBitmap(name, size, size);
}

// Draws a bitmap made above at `x`, `y` with its transparency.
void DrawPictureBitmap(HDC dc, HBITMAP bitmap, int x, int y);

} // namespace quillet
