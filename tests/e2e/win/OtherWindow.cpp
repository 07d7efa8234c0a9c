// The "other program" of the Windows end-to-end tests: a plain window with an edit box, which
// Wine needs to have the focus before it delivers a registered hotkey. It can also register a
// hotkey and open a target through the shell, so the test desktop itself can be checked.
//
//   quillet_e2e_win_window.exe <title> <log file> [--hotkey <modifiers> <virtual key>] [--open <target>]
//                              [--hold-event <name>] [--hold-mutex <name>] [--hidden]
//
// The log gets "ready <hwnd>" once the window is up, "hotkey <id>" for each hotkey received,
// "opened <result>" after the shell was asked; a line is complete when written.
#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::FILE* logFile = nullptr;
HWND edit = nullptr;

void Log(const std::string& line) {
    std::fprintf(logFile, "%s\n", line.c_str());
    std::fflush(logFile);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_HOTKEY:
        Log("hotkey " + std::to_string(wParam));
        return 0;
    case WM_SETFOCUS:
        SetFocus(edit);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    if (__argc < 3) return 2;
    const std::string title = __argv[1];
    logFile = std::fopen(__argv[2], "a");
    if (!logFile) return 3;
    UINT hotkeyModifiers = 0;
    UINT hotkeyKey = 0;
    std::string target;
    // Never shown, as a shell holding a hotkey has no window on the screen.
    bool hidden = false;
    for (int i = 3; i < __argc; ++i) {
        const std::string option = __argv[i];
        if (option == "--hotkey" && i + 2 < __argc) {
            hotkeyModifiers = static_cast<UINT>(std::strtoul(__argv[i + 1], nullptr, 0));
            hotkeyKey = static_cast<UINT>(std::strtoul(__argv[i + 2], nullptr, 0));
            i += 2;
        } else if (option == "--open" && i + 1 < __argc) {
            target = __argv[++i];
        } else if (option == "--hold-mutex" && i + 1 < __argc) {
            // Another program's mutex of that name: passes for a running bar, but never answers.
            if (!CreateMutexA(nullptr, TRUE, __argv[++i]) || GetLastError() == ERROR_ALREADY_EXISTS)
                Log("mutex refused " + std::to_string(GetLastError()));
        } else if (option == "--hold-event" && i + 1 < __argc) {
            // Held for the window's life: another program's object of that name.
            if (!CreateEventA(nullptr, TRUE, FALSE, __argv[++i])) Log("event refused " + std::to_string(GetLastError()));
        } else if (option == "--hidden") {
            hidden = true;
        } else {
            Log("bad option " + option);
            return 2;
        }
    }

    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = "QuilletE2EOtherWindow";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, windowClass.lpszClassName, title.c_str(),
                                  WS_OVERLAPPEDWINDOW | (hidden ? 0 : WS_VISIBLE), 40, 40, 400, 200, nullptr, nullptr,
                                  instance, nullptr);
    if (!window) return 4;
    edit = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 360, 24,
                           window, nullptr, instance, nullptr);
    SetFocus(edit);
    if (hotkeyKey && !RegisterHotKey(window, 0, hotkeyModifiers, hotkeyKey))
        Log("hotkey refused " + std::to_string(GetLastError()));
    Log("ready " + std::to_string(reinterpret_cast<std::uintptr_t>(window)));
    if (!target.empty()) {
        const auto result = reinterpret_cast<INT_PTR>(
            ShellExecuteA(GetDesktopWindow(), "open", target.c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED));
        Log("opened " + std::to_string(result));
    }

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    std::fclose(logFile);
    return 0;
}
