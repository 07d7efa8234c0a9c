// The profile-file reader and writer on whatever a user may leave in settings.ini or engines.ini.
//
// The input is the file's text. Every listed key must read back within the value limit; then the
// whole settings record (and a custom engine taken from the input) is saved on top of that text,
// and a fresh reader must see exactly what was saved while every custom engine line stays as it was.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/EngineCatalog.h"
#include "core/LegacyText.h"
#include "settings/ProfileEncoding.h"
#include "settings/ProfileFile.h"
#include "settings/SettingsStore.h"
#include "settings/ShortDate.h"
#include "tests/fuzz/ScratchFolder.h"

namespace {

using namespace quillet;
using namespace std::chrono;

std::string Lower(std::string s) {
    for (char& c : s) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return s;
}

// What a value written by the profile writer reads back as: up to a NUL, line breaks as blanks,
// and in a UTF-16 file what UTF-16 can hold.
std::string AsReadBack(std::string value, ProfileEncoding encoding) {
    value.resize(std::min(value.size(), value.find('\0')));
    std::replace(value.begin(), value.end(), '\r', ' ');
    std::replace(value.begin(), value.end(), '\n', ' ');
    if (encoding == ProfileEncoding::Utf16Le || encoding == ProfileEncoding::Utf16Be) {
        value = DecodeProfileText(EncodeProfileText(value, encoding)).text;
    }
    // In a plain file a line that is no UTF-8 is the earlier program's (the name is ASCII).
    if (encoding == ProfileEncoding::Plain) value = LineToUtf8(value, LegacyCodePage());
    if (value.size() > ProfileValueLimit) {
        // Cut before a letter that does not fit whole.
        std::size_t end = ProfileValueLimit;
        while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) --end;
        value.resize(end);
    }
    return value;
}

// Longer than any value read can be: tells "missing" from every readable value.
const std::string Missing(ProfileValueLimit + 1, '#');

std::map<std::string, std::string> SectionContent(const ProfileFile& file, const std::string& section) {
    std::map<std::string, std::string> content;
    std::set<std::string> seen;
    std::size_t used = 0;
    for (const std::string& key : file.ReadSectionKeys(section)) {
        QUILLET_FUZZ_CHECK(!key.empty());
        QUILLET_FUZZ_CHECK(seen.insert(Lower(key)).second); // each key listed once
        used += key.size() + 1;
        const std::string value = file.ReadString(section, key, Missing);
        // A listed key has a value, if only the empty one; except a name that a NUL cut after a
        // blank ("k \0=v" lists "k "): names asked for are taken without blanks, as on Windows.
        const bool endsInBlank = std::string_view(" \t\v\f\r\x1A").find(key.back()) != std::string_view::npos;
        QUILLET_FUZZ_CHECK(value != Missing || endsInBlank);
        QUILLET_FUZZ_CHECK(value == Missing || value.size() <= ProfileValueLimit);
        QUILLET_FUZZ_CHECK(value.find_first_of("\r\n") == std::string::npos);
        (void)file.ReadInteger(section, key, 0);
        (void)file.ReadBool(section, key, false);
        (void)file.ReadDate(section, key, year_month_day{year{2000}, January, day{1}}, ShortDateFormat{});
        content.emplace(key, value);
    }
    QUILLET_FUZZ_CHECK(used <= SectionKeysLimit);
    return content;
}

// A date format taken from the text: written dates must read back whatever the user's locale says.
// A digit among the literals cannot be told from the year's digits (no locale writes one).
void CheckDateFormat(std::string_view pattern, std::mt19937& rng) {
    if (pattern.find_first_of("0123456789") != std::string_view::npos) return;
    ShortDateFormat format;
    format.pattern = std::string(pattern);
    const bool fourDigits = format.usable() ? format.pattern.find("%Y") != std::string::npos : false;
    const int firstYear = fourDigits ? 1 : 1950;
    const int lastYear = fourDigits ? 9999 : 2049; // two-digit years cover 1950-2049
    const year_month_day date{year{std::uniform_int_distribution<int>(firstYear, lastYear)(rng)},
                              month{std::uniform_int_distribution<unsigned>(1, 12)(rng)},
                              day{std::uniform_int_distribution<unsigned>(1, 28)(rng)}};
    const std::string text = FormatShortDate(date, format);
    const auto back = ParseShortDate(text, format);
    QUILLET_FUZZ_CHECK(back.has_value());
    QUILLET_FUZZ_CHECK(*back == date);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto file = fuzz::ScratchFolder() / SettingsFileName;
    fuzz::PutFile(file, text);

    // Everything below is decided by the input alone, so that a failure replays.
    std::seed_seq seed(text.begin(), text.end());
    std::mt19937 rng(seed);

    ProfileFile profile(file);
    const auto engines = SectionContent(profile, CustomEnginesSection);
    (void)SectionContent(profile, "QuilletBar");
    (void)SectionContent(profile, "Hotkey");
    const year_month_day today{year{2024}, March, day{5}};
    (void)LoadSettings(profile, ShortDateFormat{}, today);
    (void)LoadSavedEngine(profile);

    const std::string_view firstLine = text.substr(0, text.find_first_of("\r\n"));
    if (firstLine.size() <= 16) CheckDateFormat(firstLine, rng);

    // Save a record drawn from the input on top of the text.
    auto coin = [&] { return (rng() & 1u) != 0; };
    Settings saved;
    saved.Ctrl = coin();
    saved.Alt = coin();
    saved.Shift = coin();
    saved.Win = coin();
    saved.hotkeyIndex = static_cast<std::int32_t>(rng() % 26);
    saved.RunOnStartup = coin();
    saved.UseClipboard = coin();
    saved.KeepHistory = coin();
    saved.numSearches = static_cast<std::int32_t>(rng());
    saved.secsSavedPerSearch = static_cast<std::int32_t>(rng());
    saved.totalSecsSaved = static_cast<std::int32_t>(rng());
    saved.FirstRunDate = year_month_day{year{static_cast<int>(1950 + rng() % 100)},
                                        month{1 + static_cast<unsigned>(rng() % 12)},
                                        day{1 + static_cast<unsigned>(rng() % 28)}};
    const EngineIndex engine = coin() ? engine::Custom : static_cast<EngineIndex>(rng() % 10);
    const std::size_t cut = size == 0 ? 0 : rng() % (size + 1);
    const std::string customURL(text.substr(0, cut));
    const std::string btnHint(text.substr(cut, 64));
    SaveSettings(profile, saved, engine, btnHint, customURL, ShortDateFormat{});

    const ProfileFile reread(file);
    for (const ProfileFile* view : {static_cast<const ProfileFile*>(&profile), &reread}) {
        const Settings got = LoadSettings(*view, ShortDateFormat{}, today);
        QUILLET_FUZZ_CHECK(got.Ctrl == saved.Ctrl && got.Alt == saved.Alt && got.Shift == saved.Shift &&
                           got.Win == saved.Win && got.hotkeyIndex == saved.hotkeyIndex);
        QUILLET_FUZZ_CHECK(got.RunOnStartup == saved.RunOnStartup && got.UseClipboard == saved.UseClipboard &&
                           got.KeepHistory == saved.KeepHistory);
        QUILLET_FUZZ_CHECK(got.numSearches == saved.numSearches &&
                           got.secsSavedPerSearch == saved.secsSavedPerSearch &&
                           got.totalSecsSaved == saved.totalSecsSaved);
        QUILLET_FUZZ_CHECK(got.FirstRunDate == saved.FirstRunDate);
        const SavedEngine back = LoadSavedEngine(*view);
        QUILLET_FUZZ_CHECK(back.engine == engine);
        if (engine == engine::Custom) {
            const ProfileEncoding encoding = DecodeProfileText(std::string(text)).encoding;
            QUILLET_FUZZ_CHECK(back.customURL == AsReadBack(customURL, encoding));
            QUILLET_FUZZ_CHECK(back.btnHint == AsReadBack(btnHint, encoding));
        }
        // Saving the settings leaves the custom engines alone.
        QUILLET_FUZZ_CHECK(SectionContent(*view, CustomEnginesSection) == engines);
    }
    return 0;
}
