/*
 * Tells a browser's family from a name and gives the command line switch for that family. A name
 * is cut to its last path part, lower-cased and searched for the known parts in table order; the
 * program's name is tried first, the entry's name only when that matches nothing.
 */
#include "core/BrowserFamily.h"

#include <array>
#include <string>

#include "core/AsciiCase.h"

namespace quillet {

namespace {

struct NamePart {
    std::string_view part; // lower case
    BrowserFamily family;
};

// Looked for in the lower-cased name, first match wins: Edge and Opera come before the Chromium
// names their own builds may also carry.
constexpr std::array<NamePart, 15> NameParts{{
    {"msedge", BrowserFamily::Edge},
    {"microsoft-edge", BrowserFamily::Edge},
    {"opera", BrowserFamily::Opera},
    {"firefox", BrowserFamily::Firefox},
    {"librewolf", BrowserFamily::Firefox},
    {"waterfox", BrowserFamily::Firefox},
    {"floorp", BrowserFamily::Firefox},
    {"iceweasel", BrowserFamily::Firefox},
    {"icecat", BrowserFamily::Firefox},
    {"zen-browser", BrowserFamily::Firefox},
    {"chromium", BrowserFamily::Chromium},
    {"chrome", BrowserFamily::Chromium},
    {"brave", BrowserFamily::Chromium},
    {"vivaldi", BrowserFamily::Chromium},
    {"thorium", BrowserFamily::Chromium},
}};

// The last part of a path, either separator, lower-cased.
std::string BaseName(std::string_view name) {
    // Both separators count on every platform; a name without one is kept whole, and one ending in
    // a separator comes out empty.
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    return LowerAscii(name);
}

BrowserFamily FamilyOfName(std::string_view name) {
    const std::string base = BaseName(name);
    if (base.empty()) return BrowserFamily::Unknown;
    // A part may stand anywhere in the name, so "firefox-esr" matches "firefox". The order of the
    // table decides when several parts fit.
    for (const NamePart& p : NameParts)
        if (base.find(p.part) != std::string::npos) return p.family;
    return BrowserFamily::Unknown;
}

} // namespace

BrowserFamily BrowserFamilyOf(std::string_view executable, std::string_view entryName) {
    // "launcher.exe" holds no known part, so an entry name "OperaStable" decides: lower-cased it
    // contains "opera".
    const BrowserFamily byProgram = FamilyOfName(executable);
    if (byProgram != BrowserFamily::Unknown) return byProgram;
    return FamilyOfName(entryName);
}

std::string_view PrivateWindowSwitch(BrowserFamily family) {
    switch (family) {
    case BrowserFamily::Firefox: return "--private-window";
    case BrowserFamily::Chromium: return "--incognito";
    case BrowserFamily::Edge: return "--inprivate";
    case BrowserFamily::Opera: return "--private";
    case BrowserFamily::Unknown: break;
    }
    // Reached for Unknown; callers must test for empty before passing the switch on.
    return {};
}

} // namespace quillet
