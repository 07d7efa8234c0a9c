/*
 * Builds a table from keyword lines once, then splits typed text at its first space and looks the
 * front part up in it. Keywords are lowercased both when stored and when sought, so the two sides
 * compare equal whatever the case. Results point into the table's own entries and must not outlive
 * it.
 */
#include "core/KeywordEngines.h"

#include <algorithm>
#include <array>

#include "core/AsciiCase.h"

namespace quillet {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The engine items of the menu, by the captions it shows.
struct BuiltInItem {
    // Compared with the name in the keyword line; the tooltip takes its name from EngineName
    // instead, so "Yahoo" here shows as "Yahoo!".
    std::string_view caption;
    EngineIndex index;
};
constexpr std::array<BuiltInItem, 9> BuiltInItems{{
    {"Google", engine::Google},
    {"Google Desktop", engine::DesktopSearch},
    {"Yahoo", engine::Yahoo},
    {"MSN", engine::MSN},
    {"AltaVista", engine::AltaVista},
    {"AOL", engine::AOL},
    {"Mamma", engine::Mamma},
    {"WikiPedia", engine::WikiPedia},
    {"Dictionary", engine::Dictionary},
}};

// A space is refused because MatchText cuts at the first one, so such a keyword could never match.
// The unsigned cast keeps bytes from 0x80 up, as in UTF-8 letters, from counting as control
// characters.
bool ValidKeyword(std::string_view keyword) {
    if (keyword.empty()) return false;
    for (const char c : keyword)
        if (c == ' ' || c == '=' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

std::optional<KeywordEngine> Resolve(const std::string& name, const std::vector<CustomEngineLine>& customs,
                                     bool desktopSearchInstalled) {
    const std::string wanted = LowerAscii(name);
    for (const BuiltInItem& item : BuiltInItems) {
        if (LowerAscii(item.caption) != wanted) continue;
        // Ends the whole lookup, so a custom engine called "Google Desktop" is not tried either.
        if (item.index == engine::DesktopSearch && !desktopSearchInstalled) return std::nullopt;
        return KeywordEngine{item.index, {}, BuiltInHint(item.index)};
    }
    for (const CustomEngineLine& custom : customs)
        if (LowerAscii(custom.name) == wanted) return KeywordEngine{engine::Custom, custom.urlTemplate, CustomHint(custom.name)};
    return std::nullopt;
}

} // namespace

KeywordTable::KeywordTable(const std::vector<KeywordLine>& lines, const std::vector<CustomEngineLine>& customs,
                           bool desktopSearchInstalled) {
    // The first line of a keyword decides, even when it names no engine.
    std::vector<std::string> seen;
    for (const KeywordLine& line : lines) {
        if (!ValidKeyword(line.keyword)) continue;
        std::string keyword = LowerAscii(line.keyword);
        if (std::find(seen.begin(), seen.end(), keyword) != seen.end()) continue;
        // Noted before the engine is resolved: if "w" names an unknown engine and a later "W"
        // names Google, the second line is still skipped and "w" stays unassigned.
        seen.push_back(keyword);
        if (std::optional<KeywordEngine> found = Resolve(line.engineName, customs, desktopSearchInstalled))
            entries_.push_back({std::move(keyword), std::move(*found)});
    }
}

const KeywordEngine* KeywordTable::Find(std::string_view keyword) const {
    const std::string wanted = LowerAscii(keyword);
    for (const Entry& entry : entries_)
        if (entry.keyword == wanted) return &entry.engine;
    return nullptr;
}

std::optional<KeywordTable::Match> KeywordTable::MatchText(std::string_view text) const {
    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos || space == 0) return std::nullopt;
    const std::string_view query = text.substr(space + 1);
    // Starts true, so an empty query, as in "w ", is refused like one of spaces and tabs.
    bool blankOnly = true;
    for (const char c : query) blankOnly = blankOnly && IsBlank(c);
    if (blankOnly) return std::nullopt;
    const KeywordEngine* found = Find(text.substr(0, space));
    if (!found) return std::nullopt;
    // Only the first space is removed: "w  tokyo" with two spaces gives the query " tokyo".
    return Match{found, std::string(query)};
}

} // namespace quillet
