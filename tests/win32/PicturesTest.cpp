// The compiled pictures as premultiplied 32-bit bitmaps, at any size.
#include <gtest/gtest.h>

#include "TestPictures.h"
#include "ui/win32/Pictures.h"

namespace quillet {
namespace {

// Owns its handle and deletes it at the end of the scope. A copy would delete the same handle
// twice, so the tests build each one in place.
struct Bitmap {
    HBITMAP handle;
    ~Bitmap() {
        if (handle) DeleteObject(handle);
    }
    // GetObject fills the whole DIBSECTION only for a bitmap made as a DIB section. The bmBits
    // pointer in it belongs to the bitmap and is valid only as long as the handle.
    DIBSECTION Section() const {
        DIBSECTION section{};
        GetObjectA(handle, sizeof section, &section);
        return section;
    }
    std::uint32_t At(int x, int y) const {
        const DIBSECTION section = Section();
        // At 32 bits a pixel the rows need no padding, so the width is also the stride: in a
        // bitmap 16 wide, (3, 11) is element 179.
        return static_cast<const std::uint32_t*>(section.dsBm.bmBits)[y * section.dsBm.bmWidth + x];
    }
};

TEST(Pictures, EngineNamesFollowTheEngineNumbers) {
    const auto names = test::PictureNames();
    for (int index = 0; index <= 9; ++index) EXPECT_EQ(EnginePictureName(index), names[static_cast<std::size_t>(index)]);
    EXPECT_EQ(EnginePictureName(-1), "");
    EXPECT_EQ(EnginePictureName(10), "");
}

TEST(Pictures, TheOwnSizeIsTheCompiledRenderingAsItIs) {
    Bitmap bitmap{CreatePictureBitmap("engine-msn", 16)};
    ASSERT_NE(bitmap.handle, nullptr);
    const DIBSECTION section = bitmap.Section();
    EXPECT_EQ(section.dsBm.bmBitsPixel, 32);
    EXPECT_EQ(section.dsBm.bmHeight, 16);
    // Top-down rows, like the compiled ones.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{15, 0}, std::pair{3, 11}, std::pair{15, 15}})
        EXPECT_EQ(bitmap.At(x, y), test::PixelOf(2, 0, x, y));
}

TEST(Pictures, LargerSizesComeFromTheLargerRendering) {
    // 24 pixels (150 %): made from the 32-pixel rendering, never enlarged from the 16-pixel one.
    Bitmap bitmap{CreatePictureBitmap("engine-google", 24)};
    ASSERT_NE(bitmap.handle, nullptr);
    EXPECT_EQ(bitmap.Section().dsBm.bmWidth, 24);
    // PixelOf puts the rendering number in bit 15, the top of the green byte. Every pixel of
    // rendering 1 has green of at least 0x80, and so has any average of them; the 16-pixel
    // rendering reaches only 0x0F.
    EXPECT_EQ((bitmap.At(0, 0) >> 15) & 1, 1u) << "from rendering 1";
    EXPECT_EQ(bitmap.At(0, 0) >> 24, 0xFFu) << "opaque stays opaque";

    Bitmap exact{CreatePictureBitmap("engine-google", 32)};
    EXPECT_EQ(exact.At(31, 31), test::PixelOf(0, 1, 31, 31));

    Bitmap donate{CreatePictureBitmap("donate", 62, 31)};
    ASSERT_NE(donate.handle, nullptr);
    EXPECT_EQ(donate.Section().dsBm.bmWidth, 62);
    EXPECT_EQ(donate.Section().dsBm.bmHeight, 31);
    EXPECT_EQ(donate.At(61, 30), test::PixelOf(11, 0, 61, 30));
}

TEST(Pictures, UnknownPicturesAndEmptySizesGiveNone) {
    EXPECT_EQ(CreatePictureBitmap("no-such-picture", 16), nullptr);
    EXPECT_EQ(CreatePictureBitmap("", 16), nullptr);
    // The name is a known one here, so only the zero size can be the reason for the null.
    EXPECT_EQ(CreatePictureBitmap("engine-aol", 0), nullptr);
}

} // namespace
} // namespace quillet
