// The engine button: its picture, its tooltip, its click and the menu it drops below itself.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <vector>

#include "FaceTestSupport.h"
#include "TestPictures.h"
#include "ui/win32/WinEngineButton.h"
#include "ui/win32/WinPopupMenu.h"

namespace quillet {
namespace {

// Copies the pixel words out of a DIB section. GetObjectA fills a whole DIBSECTION only for such a
// bitmap, so a null or device-dependent one gives an empty vector and leaves width and height as
// the caller set them.
std::vector<std::uint32_t> PixelsOf(HBITMAP bitmap, int* width, int* height) {
    DIBSECTION section{};
    if (!bitmap || GetObjectA(bitmap, sizeof section, &section) != sizeof section) return {};
    *width = section.dsBm.bmWidth;
    *height = section.dsBm.bmHeight;
    const auto* bits = static_cast<const std::uint32_t*>(section.dsBm.bmBits);
    // Counts one 32-bit word per pixel with no row padding, so it holds only for 32-bit pictures.
    return std::vector<std::uint32_t>(bits, bits + static_cast<std::size_t>(*width) * *height);
}

// The host is declared before the button because the button is built on its handle; members are
// destroyed in reverse, so the button goes first.
struct EngineButtonFixture : ::testing::Test {
    test::HostWindow host;
    WinEngineButton button{host.get(), RECT{2, 2, 39, 24}, 96};
    void SetUp() override { ASSERT_NE(button.window(), nullptr) << "the button window was not made"; }
};

TEST_F(EngineButtonFixture, ShowsThePictureOfItsImageIndex) {
    const RECT bounds = test::BoundsInParent(button.window());
    // Right and bottom edges are exclusive: 39 - 2 = 37 wide and 24 - 2 = 22 high.
    EXPECT_EQ(bounds.right - bounds.left, 37);
    EXPECT_EQ(bounds.bottom - bounds.top, 22);
    for (int index = 0; index <= 9; ++index) {
        button.SetImageIndex(index);
        EXPECT_EQ(button.ImageIndex(), index);
        int width = 0;
        int height = 0;
        const auto pixels = PixelsOf(button.picture(), &width, &height);
        // A missing picture leaves width at 0 and stops the test here, before an empty vector is
        // indexed.
        ASSERT_EQ(width, 16) << "picture " << index;
        ASSERT_EQ(height, 16);
        // Top-down rows, the compiled words as they are.
        EXPECT_EQ(pixels[0], test::PixelOf(index, 0, 0, 0));
        // Column 7 of row 5 is word 16 * 5 + 7 = 87; a bottom-up picture would have row 10 there.
        EXPECT_EQ(pixels[16 * 5 + 7], test::PixelOf(index, 0, 7, 5));
    }
}

TEST_F(EngineButtonFixture, AnIndexOutsideTheListShowsNoPicture) {
    for (const int index : {-1, 10, 1000}) {
        button.SetImageIndex(index);
        EXPECT_EQ(button.ImageIndex(), index);
        EXPECT_EQ(button.picture(), nullptr);
    }
}

TEST_F(EngineButtonFixture, TheHintIsItsTooltipAsPlainText) {
    ASSERT_NE(button.tooltip(), nullptr) << "no tooltip control";
    EXPECT_EQ(SendMessageA(button.tooltip(), TTM_GETTOOLCOUNT, 0, 0), 1);
    EXPECT_TRUE(GetWindowLongPtrA(button.tooltip(), GWL_STYLE) & TTS_NOPREFIX) << "'&' must stay visible";
    const std::string hint = "AT&T Search (Click or press F1 to change)";
    button.SetHint(hint);
    EXPECT_EQ(button.Hint(), hint);

    char text[256] = {};
    TTTOOLINFOA info{};
    info.cbSize = TTTOOLINFOA_V2_SIZE;
    info.hwnd = host.get();
    // The tooltip finds a tool by owner window and id together, so both must match those it was
    // registered with.
    info.uId = reinterpret_cast<UINT_PTR>(button.window());
    info.lpszText = text;
    SendMessageA(button.tooltip(), TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&info));
    EXPECT_STREQ(text, hint.c_str());
}

TEST_F(EngineButtonFixture, APressClicksFirstThenDropsTheMenuBelowTheButton) {
    ShowWindow(host.get(), SW_SHOW);
    WinPopupMenu menu(16);
    menu.Add(MenuItemFields{"Google1", "Google", "", 0, true});
    button.SetMenu(&menu);

    std::vector<std::string> order;
    button.onClick = [&] { order.push_back("click"); };
    // The zero point means "not measured yet": WM_ENTERIDLE can come repeatedly, and only the
    // first one measures and posts Escape.
    POINT menuAt{};
    host.onMessage = [&](UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_INITMENUPOPUP && reinterpret_cast<HMENU>(wParam) == menu.handle()) {
            order.push_back("menu");
        } else if (message == WM_ENTERIDLE && wParam == MSGF_MENU && menuAt.x == 0 && menuAt.y == 0) {
            // The menu is up: where its window stands, then close it.
            RECT shown{};
            // For MSGF_MENU, lParam is the handle of the window showing the menu.
            GetWindowRect(reinterpret_cast<HWND>(lParam), &shown);
            menuAt = POINT{shown.left, shown.top};
            // Posted, not sent, so that the menu's own modal loop takes it from the queue and
            // closes.
            PostMessageA(host.get(), WM_KEYDOWN, VK_ESCAPE, 0);
        }
    };
    // Returns only once the menu has closed, so the callback must be in place before and both
    // results are complete after.
    SendMessageA(button.window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(order, (std::vector<std::string>{"click", "menu"}));

    RECT bounds{};
    GetWindowRect(button.window(), &bounds);
    EXPECT_EQ(menuAt.x, bounds.left);
    EXPECT_EQ(menuAt.y, bounds.bottom);
}

TEST_F(EngineButtonFixture, NeverTakesTheFocus) {
    ShowWindow(host.get(), SW_SHOW);
    SetForegroundWindow(host.get());
    HWND other = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 50, 2, 100, 20, host.get(), nullptr, nullptr, nullptr);
    SetFocus(other);
    button.onClick = [] {};
    SendMessageA(button.window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)); // no menu set: no drop-down
    EXPECT_EQ(GetFocus(), other);
    DestroyWindow(other);
}

} // namespace
} // namespace quillet
