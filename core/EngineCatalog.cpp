/*
 * Turns an engine number into its name, its https search template and its button tooltip. The
 * functions are plain lookups and string joins with no shared state, so they can be called in any
 * order. A number without a case yields an empty string instead of an error.
 */
#include "core/EngineCatalog.h"

#include "core/ReplaceText.h"

namespace quillet {

namespace {

// Public web search host of each service. Queries travel over https only.
constexpr std::string_view Scheme = "https://";
constexpr std::string_view GoogleHost = "www.google.com";
constexpr std::string_view YahooHost = "search.yahoo.com";
constexpr std::string_view MsnHost = "search.msn.com";
constexpr std::string_view AltaVistaHost = "www.altavista.com";
constexpr std::string_view AolHost = "search.aol.com";
constexpr std::string_view MammaHost = "www.mamma.com";
constexpr std::string_view WikiPediaHost = "en.wikipedia.org";
constexpr std::string_view DictionaryHost = "www.dictionary.com";

// Joins the parts unchanged, so pathAndQuery must start with "/" and arrive already
// percent-encoded. Reserving the summed size first spares the appends from reallocating.
std::string Template(std::string_view host, std::string_view pathAndQuery) {
    std::string t;
    t.reserve(Scheme.size() + host.size() + pathAndQuery.size());
    t.append(Scheme).append(host).append(pathAndQuery);
    return t;
}

} // namespace

std::string EngineName(EngineIndex index) {
    switch (index) {
    case engine::Google: return "Google";
    case engine::Yahoo: return "Yahoo!";
    case engine::MSN: return "MSN";
    case engine::AltaVista: return "AltaVista";
    case engine::AOL: return "AOL";
    case engine::Mamma: return "Mamma";
    case engine::DesktopSearch: return "Google Desktop";
    default: return {};
    }
}

// Each template holds exactly one "*", so the query has a single place to go.
std::string BuiltInTemplate(EngineIndex index) {
    switch (index) {
    case engine::Google:
        return Template(GoogleHost, "/search?hl=en&lr=&ie=UTF-8&oe=UTF-8&q=*&btnG=Google+Search");
    case engine::Yahoo:
        return Template(YahooHost, "/search?p=*&sm=Yahoo%21+Search&fr=FP-tab-web-t&toggle=1");
    case engine::MSN:
        return Template(MsnHost, "/results.asp?RS=CHECKED&FORM=MSNH&v=1&q=*");
    case engine::AltaVista:
        return Template(AltaVistaHost, "/web/results?q=*&kgs=0&kls=1&avkw=aapt");
    case engine::AOL:
        return Template(AolHost,
                        "/aolcom/search?invocationType=topsearchbox.%2Faolcom%2Findex.jsp&query=*&x=0&y=0");
    case engine::Mamma:
        return Template(MammaHost, "/Mamma?qtype=0&query=*&Submit=%A0%A0Search%A0%A0");
    case engine::WikiPedia:
        return Template(WikiPediaHost, "/wiki/Special:Search?search=*");
    case engine::Dictionary:
        return Template(DictionaryHost, "/search?q=*");
    // Reached for -1, 6 and 9 among others: none of them has a host in the table above.
    default:
        return {};
    }
}

std::string BuiltInHint(EngineIndex index) { return EngineName(index) + std::string(HintSuffix); }

// The "&" is dropped after joining, which leaves HintSuffix intact as it has none: "R&D" becomes
// "RD Search (Click or press F1 to change)".
std::string CustomHint(const std::string& name) { return ReplaceText("&", "", name + std::string(HintSuffix)); }

} // namespace quillet
