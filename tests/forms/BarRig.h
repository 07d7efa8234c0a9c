#pragma once
// A bar's form over fake controls and fake services, in a temporary program folder, and the
// user's actions as the face would report them.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/AppError.h"
#include "forms/unMain.h"
#include "tests/forms/FakeControls.h"
#include "tests/support/TempFolder.h"

namespace quillet::test {

inline constexpr const char* FakeExecutable = "/opt/quillet/quillet";

struct BarRig {
    TempFolder dir;
    EventLog log;
    RecordingLauncher launcher{log};
    FakeRegistry registry;
    FakeFileProbe files;
    FakeHotKeyBackend* backend = nullptr;
    std::unique_ptr<SysHotKey> hotkey;
    FakeWindow window{log};
    FakeSearchBox edtSearch;
    FakeEngineButton btnEngine;
    FakePopupMenu popMenu;
    FakeTimer Timer1;
    FakeBoxes boxes;
    FakeClipboard clipboard{log};
    FakeDialogs dialogs;
    std::string appDir = (dir.path() / "").string();
    // Where the bar's files are; every one in appDir unless a test places them.
    std::optional<UserFiles> userFiles;
    bool failRunAtLogon = false;
    // The system's switch beside the entry (Task Manager's Startup tab): none when empty.
    std::optional<bool> runAtLogonSwitchedOff;
    bool failSwitchOn = false;
    ShortDateFormat dateFormat; // the locale's, as the platform gives it
    std::unique_ptr<TfrmMain> bar;

    BarRig()
    {
        auto fake = std::make_unique<FakeHotKeyBackend>(log);
        backend = fake.get();
        hotkey = std::make_unique<SysHotKey>(std::move(fake));
    }
    ~BarRig() { bar.reset(); }

    std::string Path(const std::string& name) const { return appDir + name; }
    void Write(const std::string& name, const std::string& bytes) const { TempFolder::Write(Path(name), bytes); }
    std::string Read(const std::string& name) const { return TempFolder::Read(Path(name)); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }

    TfrmMain& Create()
    {
        BarServices services{launcher,
                             registry,
                             files,
                             *hotkey,
                             dateFormat,
                             userFiles ? *userFiles : UserFiles::In(appDir),
                             FakeExecutable,
                             [this](bool flag, const std::string& path) {
                                 log.push_back(std::string("run-at-logon ") + (flag ? "1 " : "0 ") + path);
                                 if (failRunAtLogon)
                                     throw AppError("Failed to set data for 'QuilletBar'");
                             }};
        if (runAtLogonSwitchedOff) {
            services.runAtLogonSwitchedOff = [this] { return *runAtLogonSwitchedOff; };
            services.switchRunAtLogonOn = [this] {
                log.push_back("run-at-logon switched on");
                if (failSwitchOn)
                    throw AppError("Failed to set data for 'QuilletBar'");
                runAtLogonSwitchedOff = false;
            };
        }
        bar = std::make_unique<TfrmMain>(
            BarControls{window, edtSearch, btnEngine, popMenu, Timer1, boxes, clipboard, dialogs}, std::move(services));
        window.form = bar.get();
        edtSearch.onChange = [this] {
            if (bar)
                bar->edtSearchChange();
        };
        return *bar;
    }

    // ---- The user, as the face reports it ----

    // A key pressed and released in the search box: key-down, the character it types (0: none),
    // what reaches the box, key-up.
    void Key(int virtualKey, int ch, ShiftState shift = {})
    {
        int key = virtualKey;
        bar->FormKeyDown(key, shift);
        if (virtualKey != 0 && key == 0)
            return;
        if (ch != 0) {
            bar->FormKeyPress(ch);
            if (ch != 0)
                bar->edtSearchKeyPress(ch, shift);
            if (ch >= 32)
                edtSearch.Insert(static_cast<char>(ch));
        }
        int up = virtualKey;
        bar->FormKeyUp(up, shift);
        if (up != 0)
            bar->edtSearchKeyUp(up, shift);
    }
    void Type(const std::string& text)
    {
        for (const char c : text) {
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            Key(letter ? vk::A + ((c | 0x20) - 'a') : 0, static_cast<unsigned char>(c));
        }
    }
    void Enter(ShiftState shift = {}) { Key(vk::Return, CharEnter, shift); }
    void Esc() { Key(vk::Escape, CharEsc); }
    // The engine button's click: its handler, then the face drops the menu down.
    void ClickEngineButton()
    {
        bar->btnEngineClick();
        btnEngine.DropDownMenu();
    }
    void ClickMenu(const std::string& name) { bar->MenuItemClick(popMenu.Named(name)); }

    bool Logged(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }
    // Position of the first entry starting with `prefix`; -1 when none.
    int IndexOf(const std::string& prefix) const
    {
        for (std::size_t i = 0; i < log.size(); ++i)
            if (log[i].rfind(prefix, 0) == 0)
                return static_cast<int>(i);
        return -1;
    }
};

} // namespace quillet::test
