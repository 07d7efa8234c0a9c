// The combination as the desktop portal is asked for it, in the form of the XDG shortcuts format.
#include "platform/linux/PortalHotKeyBackend.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

// The braces fill the modifiers in the order Ctrl, Alt, Shift, Logo: {true, true, false, false}
// with 'Q' expects "CTRL+ALT+Q". Empty braces leave the four unset, so 'K' expects "K" with no
// leading plus sign.
struct TriggerRow {
    const char* name;
    int virtualKey;
    HotKeyModifiers modifiers;
    const char* trigger;
};

// gtest finds this by argument-dependent lookup, so a failing row is reported by its name instead
// of as raw bytes.
void PrintTo(const TriggerRow& row, std::ostream* os) { *os << row.name; }

class PortalTrigger : public ::testing::TestWithParam<TriggerRow> {};

TEST_P(PortalTrigger, NamesModifiersInOrderThenTheKey) {
    EXPECT_EQ(PreferredTrigger(GetParam().virtualKey, GetParam().modifiers), GetParam().trigger);
}

INSTANTIATE_TEST_SUITE_P(
    Combinations, PortalTrigger,
    ::testing::Values(TriggerRow{"WinS", 'S', {false, false, false, true}, "LOGO+S"},
                      TriggerRow{"CtrlAltQ", 'Q', {true, true, false, false}, "CTRL+ALT+Q"},
                      TriggerRow{"All", 'A', {true, true, true, true}, "CTRL+ALT+SHIFT+LOGO+A"},
                      TriggerRow{"ShiftZ", 'Z', {false, false, true, false}, "SHIFT+Z"},
                      TriggerRow{"KeyAlone", 'K', {}, "K"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quillet
