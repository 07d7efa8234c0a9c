// The ticker's timer: SetTimer on the UI thread, each tick reported until it is stopped.
#include <gtest/gtest.h>

#include "FaceTestSupport.h"
#include "ui/win32/WinTimer.h"

namespace quillet {
namespace {

void Dispatch(MSG& msg) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

TEST(WinTimer, TicksWhileEnabled) {
    WinTimer timer;
    int ticks = 0;
    timer.onTick = [&] {
        if (++ticks == 3) timer.SetEnabled(false);
    };
    EXPECT_FALSE(timer.Enabled());
    timer.SetInterval(10);
    EXPECT_EQ(timer.Interval(), 10);
    timer.SetEnabled(true);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_TRUE(test::PumpWith(Dispatch, [&] { return ticks >= 3; })) << "only " << ticks << " ticks";
    EXPECT_FALSE(timer.Enabled());
}

TEST(WinTimer, AStoppedTimerDeliversNoTickLeftInTheQueue) {
    WinTimer timer;
    int ticks = 0;
    timer.onTick = [&] { ++ticks; };
    timer.SetInterval(1);
    timer.SetEnabled(true);
    Sleep(50); // the tick is due by now
    timer.SetEnabled(false);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) Dispatch(msg);
    EXPECT_EQ(ticks, 0);
}

TEST(WinTimer, ANewIntervalTakesEffectWhileRunning) {
    WinTimer timer;
    int ticks = 0;
    timer.onTick = [&] {
        ++ticks;
        // The ticker's step 5 does this from inside a tick.
        if (ticks == 1) timer.SetInterval(20);
        if (ticks == 2) timer.SetEnabled(false);
    };
    timer.SetInterval(60000);
    timer.SetEnabled(true);
    timer.SetInterval(5);
    EXPECT_EQ(timer.Interval(), 5);
    EXPECT_TRUE(test::PumpWith(Dispatch, [&] { return ticks >= 2; })) << "the shorter interval never fired";
    EXPECT_EQ(timer.Interval(), 20);
}

} // namespace
} // namespace quillet
