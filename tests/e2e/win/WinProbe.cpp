// Looks at the Wine desktop from outside, as another Windows program could: prints one JSON
// object with the foreground window, the focused control and every top-level window with its
// title, class, process, state, geometry and child controls (their texts included).
//
//   quillet_e2e_win_probe.exe
//
// With --commit, posts text to a window as an input method commits it (WM_IME_CHAR, one UTF-16
// unit each, given in hex): letters that no key of the test's keyboard makes.
//
//   quillet_e2e_win_probe.exe --commit <hwnd> <unit>...
//
// With --accessible, prints what a screen reader hears of a window's controls: the name and role
// the accessibility API's object of each (AccessibleObjectFromWindow) answers with.
//
//   quillet_e2e_win_probe.exe --accessible <hwnd>
//
// With --close, posts WM_CLOSE to a window, as its title bar's close button would.
//
//   quillet_e2e_win_probe.exe --close <hwnd>
//
// With --end-session, tells a window the session ends (WM_ENDSESSION), as Windows does at logoff.
//
//   quillet_e2e_win_probe.exe --end-session <hwnd>
//
// With --clipboard, prints the clipboard's text as Windows programs read it (a JSON string, null
// when it holds none).
//
//   quillet_e2e_win_probe.exe --clipboard
#include <windows.h>
// The interface ids defined here: mingw's import library would resolve them to code.
#include <initguid.h>
#include <oleacc.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Texts are read as UTF-16 and go out as ASCII JSON: every other unit as \uXXXX (a surrogate
// pair as two, which JSON readers join).
std::string Json(const std::wstring& text) {
    std::string out = "\"";
    for (const wchar_t c : text) {
        if (c == L'"' || c == L'\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c > 0x7e) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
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
std::wstring ControlText(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 1000, &length)) return {};
    std::vector<wchar_t> buffer(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                             SMTO_ABORTIFHUNG, 1000, &copied))
        return {};
    return std::wstring(buffer.data(), copied < buffer.size() ? copied : 0);
}

// A top-level window's caption, as the system keeps it: no message to its program.
std::wstring CaptionOf(HWND window) {
    wchar_t caption[1024] = {};
    const int length = GetWindowTextW(window, caption, 1024);
    return std::wstring(caption, length > 0 ? static_cast<std::size_t>(length) : 0);
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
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

// The control's object answers across the process boundary, as it does for a screen reader.
std::string Spoken(HWND window) {
    IAccessible* object = nullptr;
    const HRESULT got = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                                   reinterpret_cast<void**>(&object));
    std::string json = "{\"hwnd\":" + Handle(window) + ",\"class\":" + Json(ClassOf(window));
    if (FAILED(got) || !object) return json + ",\"error\":" + std::to_string(static_cast<long>(got)) + "}";
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    const HRESULT named = object->get_accName(self, &name);
    json += ",\"name\":" + (named == S_OK && name ? Json(name) : std::string("null"));
    SysFreeString(name);
    VARIANT role;
    VariantInit(&role);
    std::wstring roleText;
    if (SUCCEEDED(object->get_accRole(self, &role)) && role.vt == VT_I4) {
        wchar_t text[128] = {};
        GetRoleTextW(static_cast<DWORD>(role.lVal), text, 128);
        roleText = text;
    }
    VariantClear(&role);
    object->Release();
    return json + ",\"role\":" + Json(roleText) + "}";
}

int PrintSpoken(HWND window) {
    if (!IsWindow(window)) return 1;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::vector<HWND> controls;
    EnumChildWindows(window, Collect, reinterpret_cast<LPARAM>(&controls));
    std::string out = "[";
    bool first = true;
    for (HWND control : controls) {
        if (!IsWindowVisible(control)) continue;
        out += (first ? "" : ",") + Spoken(control);
        first = false;
    }
    out += "]\n";
    CoUninitialize();
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int PrintClipboard() {
    // Another program may hold it open for a moment.
    for (int tries = 0; !OpenClipboard(nullptr); ++tries) {
        if (tries == 100) return 1;
        Sleep(10);
    }
    std::string out = "null";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* units = static_cast<const wchar_t*>(GlobalLock(data))) {
            out = Json(std::wstring(units, wcsnlen(units, GlobalSize(data) / sizeof(wchar_t))));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    out += "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--clipboard") return PrintClipboard();
    if (argc == 3 && std::string(argv[1]) == "--accessible")
        return PrintSpoken(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::strtoull(argv[2], nullptr, 10))));
    if (argc == 3 && std::string(argv[1]) == "--close") {
        const auto window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::strtoull(argv[2], nullptr, 10)));
        return PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
    }
    if (argc == 3 && std::string(argv[1]) == "--end-session") {
        const auto window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::strtoull(argv[2], nullptr, 10)));
        DWORD_PTR ignored = 0;
        return SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, 0, SMTO_ABORTIFHUNG, 10000, &ignored) ? 0 : 1;
    }
    if (argc >= 3 && std::string(argv[1]) == "--commit") {
        const auto window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::strtoull(argv[2], nullptr, 10)));
        for (int i = 3; i < argc; ++i) {
            const auto unit = static_cast<WPARAM>(std::strtoul(argv[i], nullptr, 16));
            if (!PostMessageW(window, WM_IME_CHAR, unit, 1)) return 1;
        }
        return 0;
    }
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
