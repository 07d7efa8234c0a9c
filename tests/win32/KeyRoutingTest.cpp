// The bar's key messages to the handlers: which handlers see a message, in which order, and
// what is left for the search box.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ui/win32/KeyRouting.h"

namespace quillet {
namespace {

// Records every call; consumes the keys it is told to, in the handler it is told to.
struct Recorder final : BarKeyHandlers {
    std::vector<std::string> calls;
    std::set<std::string> consumeIn; // handler names that set the key to 0

    // Logs the handler's name, the key as it came in and the modifiers held, before any consuming:
    // key 65 with Shift and Ctrl gives "FormKeyDown(65,S,C)". A null shift is for the handler that
    // is given no modifiers, so its entry shows the key alone.
    void Note(const char* handler, int& key, const ShiftState* shift) {
        std::string call = std::string(handler) + "(" + std::to_string(key);
        if (shift) call += std::string(shift->shift ? ",S" : "") + (shift->ctrl ? ",C" : "") + (shift->alt ? ",A" : "");
        calls.push_back(call + ")");
        // Zero is how a handler says it consumed the key; the reference carries it back to the
        // router.
        if (consumeIn.count(handler)) key = 0;
    }
    void FormKeyDown(int& key, ShiftState shift) override { Note("FormKeyDown", key, &shift); }
    void FormKeyPress(int& key) override { Note("FormKeyPress", key, nullptr); }
    void FormKeyUp(int& key, ShiftState shift) override { Note("FormKeyUp", key, &shift); }
    void edtSearchKeyPress(int& key, ShiftState shift) override { Note("edtSearchKeyPress", key, &shift); }
    void edtSearchKeyUp(int& key, ShiftState shift) override { Note("edtSearchKeyUp", key, &shift); }
};

// The first three flags are shift, ctrl and alt, logged as S, C and A.
constexpr ShiftState None{};
constexpr ShiftState Shift{true, false, false, false};
constexpr ShiftState Ctrl{false, true, false, false};
constexpr ShiftState Alt{false, false, true, false};

// One message with its modifiers and whether it is aimed at the search box, the handlers told to
// consume it, then the calls and outcome expected.
struct Row {
    const char* what;
    UINT message;
    WPARAM wParam;
    ShiftState shift;
    bool inBox;
    std::set<std::string> consumeIn;
    std::vector<std::string> calls;
    KeyOutcome outcome;
};

// GoogleTest finds this by argument-dependent lookup and shows the row's sentence in a failure
// instead of its raw bytes.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.what;
}

class BarKeyRoute : public ::testing::TestWithParam<Row> {};

TEST_P(BarKeyRoute, ReachesTheHandlersInOrderAndLeavesTheRest) {
    const Row& row = GetParam();
    Recorder handlers;
    handlers.consumeIn = row.consumeIn;
    // A copy, because the router takes wParam by reference and may rewrite it, while the row is
    // const.
    WPARAM wParam = row.wParam;
    EXPECT_EQ(RouteBarKey(handlers, row.message, wParam, row.shift, row.inBox), row.outcome);
    // Comparing the whole list catches a missing, extra or misplaced call alike.
    EXPECT_EQ(handlers.calls, row.calls);
}

// In each row the braces after the in-box flag name the consuming handlers, and the next ones list
// the expected calls. Esc traces as follows: FormKeyPress gets 27 and sets it to 0, so
// edtSearchKeyPress is not called and the outcome is Consumed. A key up differs: consuming it
// skips the box's handler, yet the outcome stays PassOn. Consumed can also come with no handler
// consuming, as for Ctrl+A, character 127 and the Alt+letter rows, where the edit control must not
// act on the key itself.
const Row Rows[] = {
    {"a key down: the window's handler only, then the box", WM_KEYDOWN, 'A', None, true, {},
     {"FormKeyDown(65)"}, KeyOutcome::PassOn},
    {"Ctrl+A down carries Ctrl, and never reaches the edit control", WM_KEYDOWN, 'A', Ctrl, true, {},
     {"FormKeyDown(65,C)"}, KeyOutcome::Consumed},
    {"Ctrl+Shift+A left by the window selects nothing in the edit control", WM_KEYDOWN, 'A',
     ShiftState{true, true, false, false}, true, {}, {"FormKeyDown(65,S,C)"}, KeyOutcome::Consumed},
    {"Shift+A down reaches the box", WM_KEYDOWN, 'A', Shift, true, {}, {"FormKeyDown(65,S)"}, KeyOutcome::PassOn},
    {"a key down the window consumes types nothing", WM_KEYDOWN, 'A', Ctrl, true, {"FormKeyDown"},
     {"FormKeyDown(65,C)"}, KeyOutcome::Consumed},
    {"a character in the box: window first, then the box", WM_CHAR, 'x', None, true, {},
     {"FormKeyPress(120)", "edtSearchKeyPress(120)"}, KeyOutcome::PassOn},
    {"Esc consumed by the window never reaches the box", WM_CHAR, 27, None, true, {"FormKeyPress"},
     {"FormKeyPress(27)"}, KeyOutcome::Consumed},
    {"Enter consumed by the box carries Shift", WM_CHAR, 13, Shift, true, {"edtSearchKeyPress"},
     {"FormKeyPress(13)", "edtSearchKeyPress(13,S)"}, KeyOutcome::Consumed},
    {"a character for another control: the window's handler only", WM_CHAR, 'x', None, false, {},
     {"FormKeyPress(120)"}, KeyOutcome::PassOn},
    {"Ctrl+Backspace puts no box character into the text", WM_CHAR, 127, Ctrl, true, {},
     {"FormKeyPress(127)", "edtSearchKeyPress(127,C)"}, KeyOutcome::Consumed},
    {"Alt+letter types nothing and reaches no character handler", WM_SYSCHAR, 'f', Alt, true, {}, {},
     KeyOutcome::Consumed},
    {"Alt+letter down still reaches the window", WM_SYSKEYDOWN, 'F', Alt, true, {}, {"FormKeyDown(70,A)"},
     KeyOutcome::Consumed},
    {"Alt+F4 closes the bar", WM_SYSKEYDOWN, VK_F4, Alt, true, {}, {"FormKeyDown(115,A)"}, KeyOutcome::Close},
    {"F10 starts no menu loop", WM_SYSKEYDOWN, VK_F10, None, true, {}, {"FormKeyDown(121)"}, KeyOutcome::Consumed},
    {"F1 up: the window, then the box", WM_KEYUP, VK_F1, None, true, {},
     {"FormKeyUp(112)", "edtSearchKeyUp(112)"}, KeyOutcome::PassOn},
    {"Up released in the box recalls history", WM_KEYUP, VK_UP, None, true, {},
     {"FormKeyUp(38)", "edtSearchKeyUp(38)"}, KeyOutcome::PassOn},
    {"a key up the window consumes skips the box", WM_KEYUP, VK_DOWN, None, true, {"FormKeyUp"},
     {"FormKeyUp(40)"}, KeyOutcome::PassOn},
    {"a key up outside the box", WM_KEYUP, VK_UP, None, false, {}, {"FormKeyUp(38)"}, KeyOutcome::PassOn},
    {"Alt released after Alt+F1", WM_SYSKEYUP, VK_F1, Alt, true, {},
     {"FormKeyUp(112,A)", "edtSearchKeyUp(112,A)"}, KeyOutcome::Consumed},
    {"a mouse message is no key", WM_LBUTTONDOWN, 0, None, true, {}, {}, KeyOutcome::NotAKey},
};

// With no name generator the tests are numbered by position, so a row inserted in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Table, BarKeyRoute, ::testing::ValuesIn(Rows));

// Follows one character through both handlers: 'x' becomes 'y' in the window's handler, and the
// box's handler turns only 'y' into 'z'. Ending with 'z' therefore proves that the second handler
// saw the first one's change and that the final value was written back to wParam. Had the box been
// given the original, 'x' would remain.
TEST(BarKeyRouteCharacter, TheCharacterPassedOnIsTheOneTheHandlersLeft) {
    struct Replacing final : BarKeyHandlers {
        void FormKeyDown(int&, ShiftState) override {}
        void FormKeyPress(int& key) override { key = 'y'; }
        void FormKeyUp(int&, ShiftState) override {}
        void edtSearchKeyPress(int& key, ShiftState) override { key = key == 'y' ? 'z' : key; }
        void edtSearchKeyUp(int&, ShiftState) override {}
    } handlers;
    WPARAM wParam = 'x';
    ASSERT_EQ(RouteBarKey(handlers, WM_CHAR, wParam, None, true), KeyOutcome::PassOn);
    EXPECT_EQ(wParam, static_cast<WPARAM>('z'));
}

// Sets the calling thread's own key table rather than pressing keys, so the result does not depend
// on what is held down.
TEST(BarShiftState, FollowsTheKeyboardState) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    BYTE pressed[256];
    std::copy(std::begin(keys), std::end(keys), std::begin(pressed));
    // The high bit, 0x80, marks a key as down; the low bit is only the toggle state.
    pressed[VK_SHIFT] = 0x80;
    // Cleared explicitly, so a Ctrl already down in the copied table cannot fail the check below.
    pressed[VK_CONTROL] = 0;
    pressed[VK_MENU] = 0x80;
    pressed[VK_LBUTTON] = 0x80;
    ASSERT_TRUE(SetKeyboardState(pressed)) << "SetKeyboardState failed: " << GetLastError();
    const ShiftState state = CurrentShiftState();
    // Restored before the checks, which use the captured state, so a failed check leaves no key
    // marked as pressed for later tests.
    SetKeyboardState(keys);
    EXPECT_TRUE(state.shift);
    EXPECT_FALSE(state.ctrl);
    EXPECT_TRUE(state.alt);
    EXPECT_TRUE(state.mouseButton);
}

} // namespace
} // namespace quillet
