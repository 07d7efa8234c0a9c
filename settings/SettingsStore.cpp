#include "settings/SettingsStore.h"

namespace quillet {
namespace {
constexpr const char* HotkeySection = "Hotkey";
constexpr const char* BarSection = "QuilletBar";
} // namespace

ProfileFile OpenSettings(const std::filesystem::path& appDir) { return ProfileFile(appDir / SettingsFileName); }

Settings LoadSettings(const ProfileFile& file, const ShortDateFormat& format, std::chrono::year_month_day now) {
    const Settings defaults;
    Settings s;
    s.Ctrl = file.ReadBool(HotkeySection, "Ctrl", defaults.Ctrl);
    s.Alt = file.ReadBool(HotkeySection, "Alt", defaults.Alt);
    s.Shift = file.ReadBool(HotkeySection, "Shift", defaults.Shift);
    s.Win = file.ReadBool(HotkeySection, "Win", defaults.Win);
    s.hotkeyIndex = file.ReadInteger(HotkeySection, "hotkeyIndex", defaults.hotkeyIndex);
    // Only A to Z are letters: the key code and the caption letter are computed from it.
    if (s.hotkeyIndex < 0 || s.hotkeyIndex > 25) s.hotkeyIndex = defaults.hotkeyIndex;
    // Read under this spelling and written under "RunOnStartup": one entry, names ignore case.
    s.RunOnStartup = file.ReadBool(BarSection, "RunOnStartUp", defaults.RunOnStartup);
    s.UseClipboard = file.ReadBool(BarSection, "UseClipboard", defaults.UseClipboard);
    s.KeepHistory = file.ReadBool(BarSection, "KeepHistory", defaults.KeepHistory);
    s.numSearches = file.ReadInteger(BarSection, "numSearches", defaults.numSearches);
    s.secsSavedPerSearch = file.ReadInteger(BarSection, "secsSavedPerSearch", defaults.secsSavedPerSearch);
    s.totalSecsSaved = file.ReadInteger(BarSection, "totalSecsSaved", defaults.totalSecsSaved);
    s.FirstRunDate = file.ReadDate(BarSection, "FirstRunDate", now, format);
    return s;
}

SavedEngine LoadSavedEngine(const ProfileFile& file) {
    SavedEngine saved;
    saved.engine = file.ReadInteger(BarSection, "SearchEngine", engine::Google);
    if (saved.engine == engine::Custom) {
        saved.btnHint = file.ReadString(BarSection, "btnHint", {});
        saved.customURL = file.ReadString(BarSection, "customURL", {});
    }
    return saved;
}

namespace {

void WriteAllSettings(ProfileFile& file, const Settings& settings, EngineIndex engine, const std::string& buttonHint,
                      const std::string& customTemplate, const ShortDateFormat& format) {
    // In the order the keys are written to a fresh file: the engine first.
    file.WriteInteger(BarSection, "SearchEngine", engine);
    if (engine == engine::Custom) {
        file.WriteString(BarSection, "customURL", customTemplate);
        file.WriteString(BarSection, "btnHint", buttonHint);
    }
    file.WriteBool(HotkeySection, "Ctrl", settings.Ctrl);
    file.WriteBool(HotkeySection, "Alt", settings.Alt);
    file.WriteBool(HotkeySection, "Shift", settings.Shift);
    file.WriteBool(HotkeySection, "Win", settings.Win);
    file.WriteInteger(HotkeySection, "hotkeyIndex", settings.hotkeyIndex);
    file.WriteBool(BarSection, "RunOnStartup", settings.RunOnStartup);
    file.WriteBool(BarSection, "UseClipboard", settings.UseClipboard);
    file.WriteBool(BarSection, "KeepHistory", settings.KeepHistory);
    file.WriteInteger(BarSection, "numSearches", settings.numSearches);
    file.WriteInteger(BarSection, "secsSavedPerSearch", settings.secsSavedPerSearch);
    file.WriteInteger(BarSection, "totalSecsSaved", settings.totalSecsSaved);
    file.WriteDate(BarSection, "FirstRunDate", settings.FirstRunDate, format);
}

} // namespace

void SaveSettings(ProfileFile& file, const Settings& settings, EngineIndex engine, const std::string& buttonHint,
                  const std::string& customTemplate, const ShortDateFormat& format) {
    // One replacement of the file for all keys: a save cut short by a crash or a full disk leaves
    // the previous file whole rather than a mix of old and new values.
    file.BeginBatch();
    try {
        WriteAllSettings(file, settings, engine, buttonHint, customTemplate, format);
        file.CommitBatch();
    } catch (...) {
        file.DiscardBatch();
        throw;
    }
}

void SaveCounters(ProfileFile& file, const Settings& settings) {
    file.BeginBatch();
    try {
        file.WriteInteger(BarSection, "numSearches", settings.numSearches);
        file.WriteInteger(BarSection, "totalSecsSaved", settings.totalSecsSaved);
        file.CommitBatch();
    } catch (...) {
        file.DiscardBatch();
        throw;
    }
}

} // namespace quillet
