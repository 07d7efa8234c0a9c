// The search box over an EDIT control: UTF-8 text in any script, selection, focus, its limit.
#include <gtest/gtest.h>

#include "FaceTestSupport.h"
#include "ui/win32/WinSearchBox.h"

namespace quillet {
namespace {

// The order of the members matters: the host window must exist before the box is made inside it,
// and it is destroyed after the box.
struct SearchBoxFixture : ::testing::Test {
    test::HostWindow host;
    WinSearchBox box{host.get(), RECT{42, 3, 319, 24}, 7};

    // A fatal failure in SetUp keeps the test body from running, so the tests can use the window
    // without checking it again.
    void SetUp() override { ASSERT_NE(box.window(), nullptr) << "the edit control was not made"; }

    // Asks through the two pointers because the message's return value has only 16 bits for each
    // position.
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
    // The RECT given to the box holds corners, not a size: 319 - 42 = 277 wide and 24 - 3 = 21
    // high.
    EXPECT_EQ(bounds.right - bounds.left, 277);
    EXPECT_EQ(bounds.bottom - bounds.top, 21);
    EXPECT_EQ(GetDlgCtrlID(box.window()), 7);
}

TEST_F(SearchBoxFixture, KeepsTheTextItIsGiven) {
    struct Row {
        const char* utf8;
        const wchar_t* shown;
    };
    for (const Row row : {Row{"", L""}, Row{"weather in Paris", L"weather in Paris"},
                          Row{"caf\xC3\xA9 cr\xC3\xA8me", L"caf\u00E9 cr\u00E8me"},
                          Row{"\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 \xE6\x97\xA5\xE6\x9C\xAC", L"\u041C\u043E\u0441\u043A\u0432\u0430 \u65E5\u672C"},
                          Row{"\xF0\x9F\x98\x80 C# & AT&T 1+1", L"\U0001F600 C# & AT&T 1+1"}}) {
        box.SetText(row.utf8);
        EXPECT_EQ(box.Text(), row.utf8);
        wchar_t raw[64] = {};
        // Read with the wide call, past the box's own conversion, so that two opposite errors in
        // SetText and Text cannot hide each other.
        GetWindowTextW(box.window(), raw, 64);
        EXPECT_EQ(std::wstring(raw), row.shown) << "the control itself holds the characters";
    }
}

TEST_F(SearchBoxFixture, SelectAllSelectsTheWholeText) {
    box.SetText("select me");
    // Starts from an empty selection at 3, so the expected 0 to 9 can only come from SelectAll.
    SendMessageA(box.window(), EM_SETSEL, 3, 3);
    box.SelectAll();
    EXPECT_EQ(Selection(), std::make_pair(DWORD{0}, DWORD{9}));
}

TEST_F(SearchBoxFixture, TakesTheFocus) {
    ShowWindow(host.get(), SW_SHOW);
    SetForegroundWindow(host.get());
    // The host takes the focus first, so that the box has to win it from another window.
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
    // Counted in characters, not in the bytes of their UTF-8.
    const std::string cyrillic = "\xD0\x96"; // U+0416
    std::string many;
    for (int i = 0; i < 40000; ++i) many += cyrillic;
    box.SetText(many);
    // Each letter is one UTF-16 unit but two bytes of UTF-8, so the 32767 letters kept come back
    // as 65534 bytes.
    EXPECT_EQ(box.Text().size(), 2u * SearchBoxMaxLength);
}

TEST(CutToLength, CutsOnlyLongerTextsAndNeverASurrogatePair) {
    EXPECT_EQ(CutToLength(L"short", 10), L"short");
    EXPECT_EQ(CutToLength(L"exactly10!", 10), L"exactly10!");
    EXPECT_EQ(CutToLength(L"eleven chars", 6), L"eleven");
    EXPECT_EQ(CutToLength(L"", 0), L"");
    // The emoji takes two UTF-16 units, at 2 and 3. A limit of 3 would keep only its first half,
    // so the cut moves back to 2; a limit of 4 holds it all.
    EXPECT_EQ(CutToLength(L"ab\U0001F600", 3), L"ab") << "the pair goes whole or not at all";
    EXPECT_EQ(CutToLength(L"ab\U0001F600", 4), L"ab\U0001F600");
}

} // namespace
} // namespace quillet
