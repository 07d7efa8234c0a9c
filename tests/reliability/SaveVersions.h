#pragma once
// Two saves of history.dat and settings.ini that differ in every entry and every field, so that a
// file holding anything but exactly one of them is told apart at once.
#include <chrono>
#include <filesystem>
#include <string>

#include "core/EngineCatalog.h"
#include "core/History.h"
#include "core/Settings.h"
#include "settings/SettingsStore.h"
#include "settings/ShortDate.h"

namespace quillet::reliability {

struct SaveVersion {
    HistoryList history; // newest first
    Settings settings;
    EngineIndex engine = engine::Google;
    std::string btnHint;
    std::string customURL;
};

inline const ShortDateFormat DateFormat{"%m/%d/%y"};

inline SaveVersion MakeVersion(int which) {
    using namespace std::chrono;
    const bool first = which == 0;
    SaveVersion v;
    for (int i = 0; i < 20; ++i) {
        // Entries of a few hundred bytes: a save is more than one small write.
        v.history.push_back((first ? "alpha " : "beta ") + std::to_string(i) + " " +
                            std::string(static_cast<std::size_t>(100 + 17 * i), first ? 'a' : 'b'));
    }
    Settings& s = v.settings;
    s.Ctrl = first;
    s.Alt = !first;
    s.Shift = first;
    s.Win = !first;
    s.hotkeyIndex = first ? 3 : 22;
    s.RunOnStartup = first;
    s.UseClipboard = !first;
    s.KeepHistory = first;
    s.numSearches = first ? 1111 : 2222;
    s.secsSavedPerSearch = first ? 7 : 9;
    s.totalSecsSaved = first ? 7777 : 19998;
    s.FirstRunDate = first ? year_month_day{2021y / 4 / 9} : year_month_day{2023y / 11 / 30};
    v.engine = engine::Custom;
    v.btnHint = first ? "Alpha Search (Click or press F1 to change)" : "Beta Search (Click or press F1 to change)";
    v.customURL = first ? "https://alpha.example/?q=*" : "https://beta.example/find?term=*&x=1";
    return v;
}

// The same calls the bar makes at exit: the history (closed for real), then the settings.
inline void SaveHistoryVersion(const std::filesystem::path& appDir, const SaveVersion& v) {
    History history(appDir / HistoryFileName);
    for (auto it = v.history.rbegin(); it != v.history.rend(); ++it) history.RecordSearch(*it);
    history.SaveHistory();
}

inline void SaveSettingsVersion(const std::filesystem::path& appDir, const SaveVersion& v) {
    ProfileFile file = OpenSettings(appDir);
    SaveSettings(file, v.settings, v.engine, v.btnHint, v.customURL, DateFormat);
}

} // namespace quillet::reliability
