#pragma once
// Where the user's files live. Beside the program whenever its folder can be written (every
// portable copy, `make install`); otherwise (a system-wide install) in the platform's per-user
// folders. The readme stays where the program was installed.
#include <functional>
#include <string>

namespace quillet {

inline constexpr const char* SettingsFileName = "settings.ini";
inline constexpr const char* EnginesFileName = "engines.ini";
inline constexpr const char* HistoryFileName = "history.dat";
inline constexpr const char* ReadmeFileName = "readme.txt";

// Full paths, UTF-8.
struct UserFiles {
    std::string settings;
    std::string engines;
    std::string history;
    std::string readme;

    // All four in `dir` (given with its trailing separator).
    static UserFiles In(const std::string& dir);
};

// What the rule asks of the system.
struct UserFolderSystem {
    // The program's own per-user folders, each with its trailing separator (they may be the same
    // folder); empty when the platform gives none (no home folder).
    std::string configDir; // settings.ini, engines.ini
    std::string stateDir;  // history.dat
    // A file can be created in the folder.
    std::function<bool(const std::string& dir)> writable;
    std::function<bool(const std::string& file)> exists;
    // Creates the folder (and any missing parent) readable by the user only; false when it cannot.
    std::function<bool(const std::string& dir)> createPrivateFolder;
};

// The rule. `programDir` with its trailing separator. The per-user folders are created when they
// are chosen; one that cannot be made is still chosen, so the save that fails there says so.
// The readme: beside the program, else in <prefix>/share/doc/quillet/ of a program in <prefix>/bin/.
UserFiles ChooseUserFiles(const std::string& programDir, const UserFolderSystem& system);

} // namespace quillet
