#pragma once
// What the face's tests share: a window to put controls on, message pumping, window facts.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace quillet::test {

// A hidden top-level window of the tests' own, destroyed at the end.
class HostWindow {
public:
    HostWindow();
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    HWND get() const { return window_; }

    // WM_COMMAND, WM_INITMENUPOPUP and WM_ENTERIDLE it received, for the menu's tests.
    std::function<void(UINT message, WPARAM wParam, LPARAM lParam)> onMessage;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND window_ = nullptr;
};

// Every place a window takes while this lives: its screen rectangle at each WM_WINDOWPOSCHANGED
// it is sent (this thread's windows only).
class PlacementRecorder {
public:
    explicit PlacementRecorder(HWND window);
    ~PlacementRecorder();
    PlacementRecorder(const PlacementRecorder&) = delete;
    PlacementRecorder& operator=(const PlacementRecorder&) = delete;
    const std::vector<RECT>& placements() const { return placements_; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
    static PlacementRecorder* current_;
    HWND window_;
    HHOOK hook_ = nullptr;
    std::vector<RECT> placements_;
};

// The face of a font: its LOGFONT.
LOGFONTA FontOf(HWND window);

// A window's position and size in its parent's client area (or on the screen, top-level).
RECT BoundsInParent(HWND window);

// The class name of a window.
std::string ClassOf(HWND window);

// Dispatches this thread's messages, handing each to `process`, until `done` holds or a guard
// of `limitMs` has passed; returns done().
bool PumpWith(const std::function<void(MSG&)>& process, const std::function<bool()>& done, DWORD limitMs = 30000);

} // namespace quillet::test
