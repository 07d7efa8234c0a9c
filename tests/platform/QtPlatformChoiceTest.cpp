// The toolkit's platform plugin: X11 wherever there is an X server and the user chose none.
#include "platform/linux/QtPlatformChoice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet {
namespace {

// `expected` holds the whole argument list after the program's name, so a row also fixes where
// "-platform xcb" goes: behind the user's own arguments, as in "-style fusion -platform xcb".
struct PlatformRow {
    const char* name;
    const char* display;          // DISPLAY; nullptr: unset
    const char* chosen;           // QT_QPA_PLATFORM; nullptr: unset
    std::vector<std::string> args; // after the program's name
    std::vector<std::string> expected;
};

void PrintTo(const PlatformRow& row, std::ostream* os) { *os << row.name; }

class QtPlatform : public ::testing::TestWithParam<PlatformRow> {};

TEST_P(QtPlatform, IsX11WhereThereIsAnXServerAndNoChoice) {
    const PlatformRow& row = GetParam();
    std::vector<std::string> given{"quillet"};
    given.insert(given.end(), row.args.begin(), row.args.end());
    std::vector<char*> argv;
    // The pointers refer to the buffers of the strings in `given`, so `given` must be complete
    // before this loop: a later insertion could move the strings and leave argv dangling.
    for (std::string& arg : given) argv.push_back(arg.data());
    argv.push_back(nullptr);

    // The count covers "quillet" and the row's arguments but not the closing nullptr, as with
    // main's argc.
    QtArguments qt(static_cast<int>(given.size()), argv.data(), row.display, row.chosen);
    std::vector<std::string> seen;
    for (int i = 0; i < qt.argc(); ++i) seen.emplace_back(qt.argv()[i]);
    std::vector<std::string> expected{"quillet"};
    expected.insert(expected.end(), row.expected.begin(), row.expected.end());
    EXPECT_EQ(seen, expected);
    // The terminator has to move along with appended arguments: for X11Session the list is
    // quillet, -platform, xcb, so argc is 3 and argv[3] must be null.
    EXPECT_EQ(qt.argv()[qt.argc()], nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, QtPlatform,
    ::testing::Values(
        PlatformRow{"X11Session", ":0", nullptr, {}, {"-platform", "xcb"}},
        PlatformRow{"WaylandWithXwayland", ":1", nullptr, {}, {"-platform", "xcb"}},
        PlatformRow{"EmptyChoiceIsNone", ":1", "", {}, {"-platform", "xcb"}},
        PlatformRow{"WaylandWithoutXwayland", nullptr, nullptr, {}, {}},
        PlatformRow{"EmptyDisplay", "", nullptr, {}, {}},
        PlatformRow{"UserChoseWayland", ":1", "wayland", {}, {}},
        PlatformRow{"UserChoseOnTheCommandLine", ":1", nullptr, {"-platform", "wayland"}, {"-platform", "wayland"}},
        PlatformRow{"OtherArgumentsKept", ":0", nullptr, {"-style", "fusion"}, {"-style", "fusion", "-platform", "xcb"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quillet
