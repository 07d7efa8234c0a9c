#include "core/ScreenPlacement.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quillet {
namespace {

// Two 1280 x 800 monitors side by side, each with a 40-pixel panel along its bottom edge.
const std::vector<Monitor> TwoMonitors{
    {{0, 0, 1280, 800}, {0, 0, 1280, 760}},
    {{1280, 0, 1280, 800}, {1280, 0, 1280, 760}},
};

struct WorkedOnCase {
    std::string name;
    WorkingPlace place;
    std::optional<std::size_t> expected;
};

TEST(MonitorBeingWorkedOn, FollowsTheKeyboardThenTheDesktopThenThePointer)
{
    const std::vector<WorkedOnCase> cases{
        {"nothing known: the primary", {}, 0},
        {"active window on the right", {ScreenRect{1400, 100, 600, 400}, std::nullopt, ScreenPoint{10, 10}}, 1},
        {"active window across both, mostly left", {ScreenRect{900, 100, 500, 400}, std::nullopt, std::nullopt}, 0},
        {"active window across both, mostly right", {ScreenRect{1200, 100, 500, 400}, std::nullopt, std::nullopt}, 1},
        {"active window off every monitor: the pointer",
         {ScreenRect{-32000, -32000, 160, 24}, std::nullopt, ScreenPoint{2000, 300}}, 1},
        {"active output beats the pointer", {std::nullopt, ScreenRect{1280, 0, 1280, 800}, ScreenPoint{5, 5}}, 1},
        {"pointer on the right", {std::nullopt, std::nullopt, ScreenPoint{1280, 799}}, 1},
        {"pointer on the left edge", {std::nullopt, std::nullopt, ScreenPoint{1279, 0}}, 0},
        {"pointer in no monitor: the primary", {std::nullopt, std::nullopt, ScreenPoint{5000, 5000}}, 0},
    };
    for (const WorkedOnCase& c : cases)
        EXPECT_EQ(MonitorBeingWorkedOn(TwoMonitors, c.place), c.expected) << c.name;
    EXPECT_EQ(MonitorBeingWorkedOn({}, WorkingPlace{}), std::nullopt);
}

TEST(BarPlaceForSummon, StaysOnTheWorkedOnMonitorElseCentresThere)
{
    const WorkingPlace onRight{ScreenRect{1400, 100, 600, 400}, std::nullopt, std::nullopt};
    // Centred on the right monitor.
    EXPECT_EQ(BarPlaceForSummon(TwoMonitors, onRight, {460, 380, 360, 40}), (ScreenPoint{1740, 380}));
    // Already there, where the user moved it: it stays.
    EXPECT_EQ(BarPlaceForSummon(TwoMonitors, onRight, {2000, 50, 360, 40}), (ScreenPoint{2000, 50}));
    // Last seen on a monitor unplugged since: it comes back on one that is there.
    EXPECT_EQ(BarPlaceForSummon({TwoMonitors[0]}, onRight, {1740, 380, 360, 40}), (ScreenPoint{460, 380}));
    // No monitor known: left alone.
    EXPECT_EQ(BarPlaceForSummon({}, onRight, {1740, 380, 360, 40}), (ScreenPoint{1740, 380}));
}

TEST(DialogPlace, DesignOffsetFromTheWorkAreaKeptInsideIt)
{
    const ScreenRect right{1280, 30, 1280, 730};
    // Its design offset, on the right monitor.
    EXPECT_EQ(DialogPlace(right, {192, 110}, 400, 300), (ScreenPoint{1472, 140}));
    // Too far right and down for its size: moved in.
    EXPECT_EQ(DialogPlace(right, {1100, 600}, 400, 300), (ScreenPoint{2160, 460}));
    // Taller and wider than the work area: starts at its top-left, so OK and Cancel are reached by
    // moving the dialog up, never under a panel above it.
    EXPECT_EQ(DialogPlace(right, {192, 110}, 1500, 900), (ScreenPoint{1280, 30}));
}

TEST(CentredOn, TheMonitorsMiddleKeptOutOfItsPanels)
{
    EXPECT_EQ(CentredOn(TwoMonitors[1], 360, 40), (ScreenPoint{1740, 380}));
    // A panel across the top half: below it.
    EXPECT_EQ(CentredOn({{0, 0, 1280, 800}, {0, 420, 1280, 380}}, 360, 40), (ScreenPoint{460, 420}));
    // Larger than the work area: at its top-left.
    EXPECT_EQ(CentredOn({{0, 0, 1280, 800}, {100, 50, 300, 200}}, 500, 400), (ScreenPoint{100, 50}));
}

} // namespace
} // namespace quillet
