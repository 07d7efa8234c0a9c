#pragma once
// What the bar takes from the outside world. The program's entry builds the real services;
// tests hand in fakes and a temporary folder.
#include <functional>
#include <string>

#include "core/UserFiles.h"
#include "settings/ShortDate.h"

namespace quillet {

class FileProbe;
class Launcher;
class RegistryReader;
class SysHotKey;

struct BarServices {
    Launcher& launcher;
    const RegistryReader& registry;
    const FileProbe& files;
    SysHotKey& hotkey;
    ShortDateFormat dateFormat;
    // Where settings.ini, engines.ini, history.dat and readme.txt are.
    UserFiles userFiles;
    // What the run-at-logon entry starts.
    std::string executablePath;
    // Writes (true) or removes (false) the run-at-logon entry; throws AppError when it cannot write.
    std::function<void(bool flag, const std::string& executablePath)> setRunAtLogon;
    // Where the system lets the user switch the entry off without removing it (Windows: Task
    // Manager's Startup tab): whether it is off, and switching it on again (throws AppError).
    // Empty where there is no such switch.
    std::function<bool()> runAtLogonSwitchedOff = {};
    std::function<void()> switchRunAtLogonOn = {};
};

} // namespace quillet
