// The Windows program's entry: one bar per session, the platform services handed to the bar,
// the message loop, and the orderly end.
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <string>

#include "core/BoundedFileProbe.h"
#include "core/FileProbe.h"
#include "forms/unMain.h"
#include "platform/Desktop.h"
#include "platform/RunAtLogon.h"
#include "platform/SysHotKey.h"
#include "platform/UserFolders.h"
#include "platform/win/ComOnDemand.h"
#include "platform/win/TemporaryFolder.h"
#include "platform/win/Utf16.h"
#include "platform/win/WinRunAtLogon.h"
#include "platform/win/WinSingleInstance.h"
#include "ui/win32/FormBarEvents.h"
#include "ui/win32/WinBar.h"
#include "ui/win32/WinDialogFaces.h"

namespace {

// DLLs are looked for in the system folder only: the portable folder may be unpacked anywhere,
// beside whatever a download left there. Looked up, as Windows 7 without its update lacks it.
void LoadDllsFromTheSystemOnly() {
    using SetDirectories = BOOL(WINAPI*)(DWORD);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto set = kernel ? reinterpret_cast<SetDirectories>(
                                  reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")))
                            : nullptr;
    if (set) set(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    using namespace quillet;
    LoadDllsFromTheSystemOnly();

    WinSingleInstance instance;
    if (!instance.Claim()) {
        if (const std::string problem = instance.ClaimProblem(); !problem.empty()) {
            // No lock to be had: another copy may run unseen, so this one must not.
            const std::string text = "Quillet was not started: " + problem + ".";
            MessageBoxW(nullptr, Utf16FromUtf8(text).c_str(), L"Quillet", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
            return 1;
        }
        // Another copy runs: wake it, and end without a window, unless it could not be woken.
        instance.SendActivation();
        if (const std::string problem = instance.ActivationProblem(); !problem.empty()) {
            MessageBoxW(nullptr, Utf16FromUtf8(problem).c_str(), L"Quillet", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
            return 1;
        }
        return 0;
    }

    // COM is started by its first use (the shell, a screen reader's question), and ends after
    // every window of the bar.
    struct ComEnd {
        ~ComEnd() { EndComOnThisThread(); }
    } comEnd;

    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    std::unique_ptr<Launcher> launcher = CreateLauncher();
    std::unique_ptr<RegistryReader> registry = CreateRegistryReader();
    SysHotKey hotkey(CreateHotKeyBackend());
    // The typed path's file test runs beside the loop with a deadline: a share that does not
    // answer is no file.
    BoundedFileProbe files(std::make_shared<DirectorySearchProbe>());
    // A copy run from inside a zip leaves the logon entry alone: it would start a file about to go.
    const std::string executable = ExecutablePath();
    const bool temporary = RunsFromTemporaryFolder(Utf16FromUtf8(executable));
    std::function<void(bool, const std::string&)> setRunAtLogon;
    std::function<bool()> runAtLogonSwitchedOff;
    std::function<void()> switchRunAtLogonOn;
    if (!temporary) {
        setRunAtLogon = [](bool flag, const std::string& path) { SetRunAtLogon(flag, path); };
        runAtLogonSwitchedOff = [] { return RunAtLogonSwitchedOff(); };
        switchRunAtLogonOn = [] { SwitchRunAtLogonOn(); };
    }

    WinBar bar;
    WinDialogFaces dialogs(bar.window());
    BarControls barControls{bar,          bar.edtSearch(), bar.btnEngine(), bar.popMenu(), bar.Timer1(),
                            bar.boxes(),  bar.clipboard(), dialogs};
    BarServices services{*launcher,
                         *registry,
                         files,
                         hotkey,
                         LocaleShortDateFormat(),
                         LocateUserFiles(),
                         executable,
                         setRunAtLogon,
                         runAtLogonSwitchedOff,
                         switchRunAtLogonOn};

    auto form = std::make_unique<TfrmMain>(barControls, services);
    FormBarEvents events(*form);
    bar.Attach(&events);
    instance.Listen([&form](const ActivationToken&) { form->syshotHotKey(nullptr, 0); });

    // The mutex goes first; the bar's destruction (settings, run-at-logon, hotkey) follows. At
    // the end of the session this runs inside WM_ENDSESSION, before the system ends the process.
    bool finished = false;
    auto finish = [&] {
        if (finished) return;
        finished = true;
        instance.Release();
        form->FormDestroy();
    };
    bar.onSessionEnd = finish;

    bar.ShowCentred();
    if (temporary) {
        MessageBoxW(bar.window(), Utf16FromUtf8(TemporaryFolderWarning).c_str(), L"Quillet",
                    MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
    }
    const int exitCode = bar.RunMessageLoop();
    finish();
    bar.Attach(nullptr);
    form.reset();
    return exitCode;
}
