// Message boxes owned by the application: no owner, modal for the task, above the bar; the
// button pressed comes back.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ui/win32/WinMessageBoxes.h"

namespace quillet {
namespace {

struct FlagRow {
    BoxIcon icon;
    BoxButtons buttons;
    UINT expected;
};

class MessageBoxFlagTable : public ::testing::TestWithParam<FlagRow> {};

TEST_P(MessageBoxFlagTable, MapsIconAndButtons) {
    const FlagRow& row = GetParam();
    const UINT flags = MessageBoxFlags(row.icon, row.buttons);
    EXPECT_EQ(flags & (MB_ICONMASK | MB_TYPEMASK), row.expected);
    EXPECT_EQ(flags & MB_TOPMOST, static_cast<UINT>(MB_TOPMOST)) << "kept above the always-on-top bar";
    EXPECT_EQ(flags & MB_MODEMASK, static_cast<UINT>(MB_TASKMODAL)) << "owned by the application, not a window";
}

INSTANTIATE_TEST_SUITE_P(Table, MessageBoxFlagTable,
                         ::testing::Values(FlagRow{BoxIcon::None, BoxButtons::Ok, MB_OK},
                                           FlagRow{BoxIcon::Information, BoxButtons::Ok, MB_OK | MB_ICONINFORMATION},
                                           FlagRow{BoxIcon::Question, BoxButtons::OkCancel, MB_OKCANCEL | MB_ICONQUESTION},
                                           FlagRow{BoxIcon::Warning, BoxButtons::Ok, MB_OK | MB_ICONWARNING},
                                           FlagRow{BoxIcon::Error, BoxButtons::Ok, MB_OK | MB_ICONERROR}));

// Answers the box titled `caption` from another thread, and notes what it saw of it. (Wine's
// boxes do not take MB_TOPMOST: the flag is checked in the table above.)
struct Answerer {
    std::atomic<bool> found{false};
    std::atomic<bool> owned{true};
    std::string text;
    std::thread thread;

    Answerer(const char* caption, UINT command) {
        thread = std::thread([this, caption, command] {
            for (int tries = 0; tries < 1500 && !found; ++tries) {
                HWND box = FindWindowA("#32770", caption);
                // Shown once the box has set itself up (topmost included).
                if (!box || !IsWindowVisible(box)) {
                    Sleep(20);
                    continue;
                }
                owned = GetWindow(box, GW_OWNER) != nullptr;
                char buffer[512] = {};
                // The text is the box's static control (id 0xFFFF).
                GetDlgItemTextA(box, 0xFFFF, buffer, sizeof buffer);
                text = buffer;
                found = true;
                PostMessageA(box, WM_COMMAND, command, 0);
            }
        });
    }
    ~Answerer() {
        if (thread.joinable()) thread.join();
    }
};

TEST(WinMessageBoxes, ReturnsTheButtonPressed) {
    struct Row {
        const char* caption;
        BoxButtons buttons;
        UINT pressed;
        BoxResult expected;
    };
    const Row rows[] = {
        {"Confirm Exit", BoxButtons::OkCancel, IDOK, BoxResult::Ok},
        {"Confirm Exit 2", BoxButtons::OkCancel, IDCANCEL, BoxResult::Cancel},
        {"Success", BoxButtons::Ok, IDOK, BoxResult::Ok},
    };
    WinMessageBoxes boxes;
    for (const Row& row : rows) {
        Answerer answerer(row.caption, row.pressed);
        const BoxResult result = boxes.Show("Are you sure?\nReally.", row.caption, BoxIcon::Question, row.buttons);
        answerer.thread.join();
        ASSERT_TRUE(answerer.found) << "the box '" << row.caption << "' never appeared";
        EXPECT_EQ(result, row.expected) << row.caption;
        EXPECT_FALSE(answerer.owned) << row.caption;
        EXPECT_NE(answerer.text.find("Are you sure?"), std::string::npos) << answerer.text;
    }
}

} // namespace
} // namespace quillet
