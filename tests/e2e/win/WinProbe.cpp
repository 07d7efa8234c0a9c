// Looks at the Wine desktop from outside, as another Windows program could: prints one JSON
// object with the foreground window, the focused control and every top-level window with its
// title, class, process, state, geometry and child controls (their texts included).
//
//   quillet_e2e_win_probe.exe
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Texts are in the system code page: bytes above 127 go out as \u00XX, so the reader gets the
// bytes back by encoding to Latin-1.
std::string Json(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c > 0x7e) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + '"';
}

std::string Handle(HWND window) {
    return std::to_string(reinterpret_cast<std::uintptr_t>(window));
}

// A control's text is its program's answer to WM_GETTEXT; a hung program must not hang the probe.
std::string ControlText(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 1000, &length)) return {};
    std::vector<char> buffer(length + 1, '\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                             SMTO_ABORTIFHUNG, 1000, &copied))
        return {};
    return std::string(buffer.data(), copied < buffer.size() ? copied : 0);
}

// A top-level window's caption, as the system keeps it: no message to its program.
std::string CaptionOf(HWND window) {
    char caption[1024] = {};
    const int length = GetWindowTextA(window, caption, sizeof caption);
    return std::string(caption, length > 0 ? static_cast<std::size_t>(length) : 0);
}

std::string ClassOf(HWND window) {
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::string Rect(const RECT& r) {
    return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right - r.left) + "," +
           std::to_string(r.bottom - r.top) + "]";
}

std::string Describe(HWND window, bool topLevel) {
    RECT outer{};
    GetWindowRect(window, &outer);
    RECT client{};
    GetClientRect(window, &client);
    const LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
    const LONG_PTR exStyle = GetWindowLongPtrA(window, GWL_EXSTYLE);
    std::string json = "{\"hwnd\":" + Handle(window) + ",\"class\":" + Json(ClassOf(window)) +
                       ",\"text\":" + Json(topLevel ? CaptionOf(window) : ControlText(window)) +
                       ",\"visible\":" + (IsWindowVisible(window) ? "true" : "false") +
                       ",\"enabled\":" + (IsWindowEnabled(window) ? "true" : "false") +
                       ",\"rect\":" + Rect(outer) + ",\"client\":[" + std::to_string(client.right) + "," +
                       std::to_string(client.bottom) + "],\"style\":" + std::to_string(style & 0xffffffff) +
                       ",\"exstyle\":" + std::to_string(exStyle & 0xffffffff) +
                       ",\"id\":" + std::to_string(GetDlgCtrlID(window));
    if (topLevel) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        json += ",\"pid\":" + std::to_string(pid) + ",\"iconic\":" + (IsIconic(window) ? "true" : "false") +
                ",\"owner\":" + Handle(GetWindow(window, GW_OWNER)) + ",\"children\":[";
        bool first = true;
        // Only shown windows' controls: hidden ones (other programs' helpers) may never answer.
        for (HWND child = IsWindowVisible(window) ? GetWindow(window, GW_CHILD) : nullptr; child;
             child = GetWindow(child, GW_HWNDNEXT)) {
            json += (first ? "" : ",") + Describe(child, false);
            first = false;
        }
        json += "]";
    }
    return json + "}";
}

BOOL CALLBACK Collect(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

} // namespace

int main() {
    std::vector<HWND> windows;
    EnumWindows(Collect, reinterpret_cast<LPARAM>(&windows));
    const HWND foreground = GetForegroundWindow();
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    HWND focus = nullptr;
    if (foreground && GetGUIThreadInfo(GetWindowThreadProcessId(foreground, nullptr), &gui)) focus = gui.hwndFocus;

    std::string out = "{\"foreground\":" + Handle(foreground) + ",\"focus\":" + Handle(focus) + ",\"windows\":[";
    bool first = true;
    for (HWND window : windows) {
        out += (first ? "" : ",") + Describe(window, true);
        first = false;
    }
    out += "]}\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
