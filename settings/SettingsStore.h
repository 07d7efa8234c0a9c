#pragma once
// settings.ini: where each field of Settings lives, and the fixed read and write orders.
#include <chrono>
#include <string>

#include "core/EngineCatalog.h"
#include "core/Settings.h"
#include "core/UserFiles.h"
#include "settings/ProfileFile.h"

namespace quillet {

inline constexpr const char* CustomEnginesSection = "SearchEngines";

// AppDir + "settings.ini".
ProfileFile OpenSettings(const std::filesystem::path& appDir);

// Hotkey keys, then the QuilletBar keys, in that order. `now` is the FirstRunDate default.
Settings LoadSettings(const ProfileFile& file, const ShortDateFormat& format, std::chrono::year_month_day now);

struct SavedEngine {
    EngineIndex engine = engine::Google;
    std::string btnHint;   // read only when engine is 6
    std::string customURL; // read only when engine is 6
};

// "SearchEngine", and when it is 6, "btnHint" and "customURL".
SavedEngine LoadSavedEngine(const ProfileFile& file);

// "SearchEngine"; when 6, "customURL" then "btnHint"; the Hotkey keys; the QuilletBar keys.
// All keys reach the file in one atomic replacement: a failure throws AppError and leaves the
// file as it was.
void SaveSettings(ProfileFile& file, const Settings& settings, EngineIndex engine, const std::string& buttonHint,
                  const std::string& customTemplate, const ShortDateFormat& format);

// "numSearches" and "totalSecsSaved", in one atomic replacement of the file, as SaveSettings
// writes them: after each search, so that a crash or a lost display keeps the count. Throws
// AppError "Unable to write to <path>" and leaves the file as it was.
void SaveCounters(ProfileFile& file, const Settings& settings);

} // namespace quillet
