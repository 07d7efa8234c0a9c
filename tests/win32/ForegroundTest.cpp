// Taking the keyboard when summoned: what the bar does once Windows gave or kept the foreground.
// Wine never keeps it (it has no foreground lock), so the refusals are shown on the decision.
#include <gtest/gtest.h>

#include "FaceTestSupport.h"
#include "ui/win32/Foreground.h"

namespace quillet {
namespace {

struct HolderRow {
    const char* name;
    ForegroundHolder holder;
    AfterSummon next;
};

class WinForegroundDecision : public ::testing::TestWithParam<HolderRow> {};

TEST_P(WinForegroundDecision, FollowsWhoHoldsTheForeground) {
    EXPECT_EQ(DecideAfterSummon(GetParam().holder), GetParam().next);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WinForegroundDecision,
    ::testing::Values(
        HolderRow{"TheBar", ForegroundHolder::Bar, AfterSummon::KeyboardInTheBar},
        // The bar's own message box or dialog in front keeps the keys: no flashing at the user.
        HolderRow{"OurDialog", ForegroundHolder::AnotherOfOurs, AfterSummon::LeftToOurWindow},
        // A menu open in another program, LockSetForegroundWindow, a start with no right to hand
        // the foreground on: the keys would go there while the bar shows on top.
        HolderRow{"AnotherProgram", ForegroundHolder::AnotherProgram, AfterSummon::FlashForAClick},
        // Between two windows, or the secure desktop in front.
        HolderRow{"Nobody", ForegroundHolder::Nobody, AfterSummon::FlashForAClick}),
    [](const ::testing::TestParamInfo<HolderRow>& info) { return std::string(info.param.name); });

// Where Windows gives the foreground (always, under Wine), the keys are the bar's.
TEST(WinForeground, AGrantedForegroundGivesTheKeyboard) {
    test::HostWindow window;
    ShowWindow(window.get(), SW_SHOW);
    EXPECT_EQ(TakeForeground(window.get()), AfterSummon::KeyboardInTheBar);
    EXPECT_EQ(GetForegroundWindow(), window.get());
    ShowWindow(window.get(), SW_HIDE);
}

} // namespace
} // namespace quillet
