#pragma once
// A timer on the UI thread: SetTimer on a message-only window of its own, WM_TIMER reports.
#include <windows.h>

#include <functional>

#include "forms/Controls.h"

namespace quillet {

class WinTimer final : public Timer {
public:
    WinTimer();
    ~WinTimer() override;
    WinTimer(const WinTimer&) = delete;
    WinTimer& operator=(const WinTimer&) = delete;

    // Changing the interval of a running timer starts its wait again.
    void SetInterval(int milliseconds) override;
    int Interval() const override { return interval_; }
    void SetEnabled(bool enabled) override;
    bool Enabled() const override { return enabled_; }

    // Each tick.
    std::function<void()> onTick;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Start();

    HWND window_ = nullptr;
    int interval_ = 1000;
    bool enabled_ = false;
};

} // namespace quillet
