// The search box over an EDIT control: text in the system code page, selection, focus, its
// limit.
#include <gtest/gtest.h>

#include "FaceTestSupport.h"
#include "ui/win32/WinSearchBox.h"

namespace quillet {
namespace {

struct SearchBoxFixture : ::testing::Test {
    test::HostWindow host;
    WinSearchBox box{host.get(), RECT{42, 3, 319, 24}, 7};

    void SetUp() override { ASSERT_NE(box.window(), nullptr) << "the edit control was not made"; }

    std::pair<DWORD, DWORD> Selection() const {
        DWORD start = 0;
        DWORD end = 0;
        SendMessageA(box.window(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }
};

TEST_F(SearchBoxFixture, IsAnEditAtItsPlace) {
    EXPECT_EQ(test::ClassOf(box.window()), "Edit");
    const RECT bounds = test::BoundsInParent(box.window());
    EXPECT_EQ(bounds.left, 42);
    EXPECT_EQ(bounds.top, 3);
    EXPECT_EQ(bounds.right - bounds.left, 277);
    EXPECT_EQ(bounds.bottom - bounds.top, 21);
    EXPECT_EQ(GetDlgCtrlID(box.window()), 7);
}

TEST_F(SearchBoxFixture, KeepsTheBytesItIsGiven) {
    for (const std::string text : {"", "weather in Paris", "caf\xE9 cr\xE8me", "C# & AT&T 1+1"}) {
        box.SetText(text);
        EXPECT_EQ(box.Text(), text);
        char raw[64] = {};
        GetWindowTextA(box.window(), raw, sizeof raw);
        EXPECT_EQ(std::string(raw), text) << "the control itself holds it";
    }
}

TEST_F(SearchBoxFixture, SelectAllSelectsTheWholeText) {
    box.SetText("select me");
    SendMessageA(box.window(), EM_SETSEL, 3, 3);
    box.SelectAll();
    EXPECT_EQ(Selection(), std::make_pair(DWORD{0}, DWORD{9}));
}

TEST_F(SearchBoxFixture, TakesTheFocus) {
    ShowWindow(host.get(), SW_SHOW);
    SetForegroundWindow(host.get());
    SetFocus(host.get());
    box.SetFocus();
    EXPECT_EQ(GetFocus(), box.window());
}

TEST_F(SearchBoxFixture, HoldsAtMost32767Characters) {
    EXPECT_EQ(SendMessageA(box.window(), EM_GETLIMITTEXT, 0, 0), SearchBoxMaxLength);
    box.SetText(std::string(40000, 'q'));
    EXPECT_EQ(box.Text(), std::string(SearchBoxMaxLength, 'q'));
    box.SetText(std::string(SearchBoxMaxLength, 'w'));
    EXPECT_EQ(box.Text().size(), static_cast<std::size_t>(SearchBoxMaxLength));
}

TEST(CutToLength, CutsOnlyLongerTexts) {
    EXPECT_EQ(CutToLength("short", 10), "short");
    EXPECT_EQ(CutToLength("exactly10!", 10), "exactly10!");
    EXPECT_EQ(CutToLength("eleven chars", 6), "eleven");
    EXPECT_EQ(CutToLength("", 0), "");
}

} // namespace
} // namespace quillet
