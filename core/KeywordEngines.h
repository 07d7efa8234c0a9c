#pragma once
// Keywords that pick an engine for one search: "w tokyo" searches "tokyo" with the engine the
// keyword names, whatever engine the button shows.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/EngineCatalog.h"

namespace quillet {

// What a keyword names, ready to search with and to show on the engine button.
struct KeywordEngine {
    EngineIndex engine = engine::Google;
    std::string customTemplate; // engine 6 only
    std::string hint;           // the button's tooltip, as the engine's menu item gives it
};

// A line of the keyword list as the file holds it.
struct KeywordLine {
    std::string keyword;
    std::string engineName;
    bool operator==(const KeywordLine&) const = default;
};

// A custom engine as the menu lists it: its name and its URL template.
struct CustomEngineLine {
    std::string name;
    std::string urlTemplate;
};

class KeywordTable {
public:
    struct Match {
        const KeywordEngine* engine;
        std::string query; // the text after the keyword's space, as typed
    };

    KeywordTable() = default;
    // Engine names are the menu's ("Google", "WikiPedia", "Google Desktop" when the desktop search
    // is set up) or a custom engine's, without regard to letter case; a built-in name wins over a
    // custom engine of the same name. A keyword holding a blank or "=", an empty one, or one naming
    // no engine is left out; a keyword given again (A-Z in any case) keeps its first line, even
    // when that line is left out.
    KeywordTable(const std::vector<KeywordLine>& lines, const std::vector<CustomEngineLine>& customs,
                 bool desktopSearchInstalled);

    bool empty() const { return entries_.empty(); }
    // The engine of `keyword` (letter case aside), or null.
    const KeywordEngine* Find(std::string_view keyword) const;
    // A text that begins with a keyword, one space, and a query holding more than blanks.
    std::optional<Match> MatchText(std::string_view text) const;

private:
    struct Entry {
        std::string keyword; // lower case
        KeywordEngine engine;
    };
    std::vector<Entry> entries_;
};

} // namespace quillet
