// Where the running program is, and Shift as the input queue has seen it.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "WinTestSupport.h"
#include "platform/Desktop.h"
#include "platform/win/KeyState.h"
#include "platform/win/WindowClass.h"

namespace quillet {
namespace {

using test::PumpUntil;

// Checks the reported path and folder of the running program, and ShiftKeyDown against injected
// keyboard input. The Shift test opens a window, brings it to the foreground, then sends a press
// and a release through SendInput. After each it pumps messages until KeyWindowProc has set the
// matching file-level flag, so the key state is read at a known point in the message stream.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

TEST(WinExecutable, PathIsThisProgramAndDirEndsWithASeparator) {
    const std::string path = ExecutablePath();
    const std::string dir = ExecutableDir();
    ASSERT_GT(path.size(), 3u);
    EXPECT_EQ(path.substr(1, 2), ":\\") << path;
    EXPECT_TRUE(Lower(path).ends_with("\\win_tests.exe")) << path;
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '\\');
    EXPECT_EQ(path.substr(0, dir.size()), dir);
    EXPECT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

// A window procedure is a plain function that captures nothing, so it reports to the test through
// these file-level flags.
bool shiftSeen = false;
bool shiftReleaseSeen = false;

LRESULT CALLBACK KeyWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN && wParam == VK_SHIFT) shiftSeen = true;
    if (message == WM_KEYUP && wParam == VK_SHIFT) shiftReleaseSeen = true;
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST(WinKeyState, ShiftFollowsTheKeyboardInput) {
    ASSERT_TRUE(EnsureWindowClass(L"QuilletTestKeys", &KeyWindowProc));
    HWND window = CreateWindowExW(0, L"QuilletTestKeys", L"keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                  nullptr, nullptr, ModuleInstance(), nullptr);
    ASSERT_NE(window, nullptr);
    // Input goes to the foreground window's queue: sent before the window owns the foreground (the
    // X server may still be giving the focus to another program's window), it reaches nobody here.
    const bool foreground = PumpUntil([window] {
        if (GetForegroundWindow() != window) SetForegroundWindow(window);
        return GetForegroundWindow() == window;
    });
    // ASSERT_TRUE returns from the test at once, so the window has to be destroyed before it.
    if (!foreground) DestroyWindow(window);
    ASSERT_TRUE(foreground) << "set-up: the test window never got the foreground";
    SetFocus(window);
    EXPECT_FALSE(ShiftKeyDown());

    INPUT shift{};
    shift.type = INPUT_KEYBOARD;
    shift.ki.wVk = VK_SHIFT;
    SendInput(1, &shift, sizeof shift);
    const bool down = PumpUntil([] { return shiftSeen; });
    // Sampled after WM_KEYDOWN was dispatched and before the release is sent. The value is kept
    // and checked once the key is up and the window gone.
    const bool heldWhileDown = ShiftKeyDown();

    shift.ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(1, &shift, sizeof shift);
    const bool up = PumpUntil([] { return shiftReleaseSeen; });
    DestroyWindow(window);

    ASSERT_TRUE(down && up) << "the key events never reached the window";
    EXPECT_TRUE(heldWhileDown);
    EXPECT_FALSE(ShiftKeyDown());
}

} // namespace
} // namespace quillet
