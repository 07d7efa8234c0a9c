/*
 * Turns two sections of an ini file into lists, asking ProfileFile for the key names of each and
 * then for the value of every name.
 */
#include "settings/EnginesFile.h"

#include <exception>
#include <string>

#include "settings/ProfileFile.h"
#include "settings/SettingsStore.h"

namespace quillet {

EnginesFile ReadEnginesFile(const std::filesystem::path& file) {
    EnginesFile list;
    try {
        const ProfileFile engines(file);
        // A line "g=" still gives an entry, with an empty value; a bare "g" gives none.
        for (const std::string& name : engines.ReadSectionKeys(CustomEnginesSection))
            list.engines.push_back({name, engines.ReadString(CustomEnginesSection, name, "")});
        for (const std::string& keyword : engines.ReadSectionKeys(KeywordsSection))
            list.keywords.push_back({keyword, engines.ReadString(KeywordsSection, keyword, "")});
    } catch (const std::exception&) {
        // Unreadable reads like missing: no custom engines, no keywords.
        return {};
    }
    return list;
}

} // namespace quillet
