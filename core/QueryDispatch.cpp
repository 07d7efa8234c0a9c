/*
 * Turns the text of the search box into one opened target and does the bookkeeping around it.
 * DispatchQuery first asks the file probe, and a hit ends there. Otherwise BuildQueryTarget picks
 * the engine and composes the target, the launcher opens it, and the settings' counters and the
 * history are updated last.
 */
#include "core/QueryDispatch.h"

#include "core/DesktopSearch.h"
#include "core/FileProbe.h"
#include "core/History.h"
#include "core/KeywordEngines.h"
#include "core/Launcher.h"
#include "core/ReplaceText.h"
#include "core/Settings.h"
#include "core/UrlEncoding.h"
#include "core/UsageStats.h"

#include <optional>

namespace quillet {

namespace {

constexpr std::string_view Placeholder = "*";

// Shift+Enter: the text is an address as typed, never encoded.
QueryTarget DirectAddress(const std::string& text) {
    if (text.find("www") != std::string::npos || text.find("http://") != std::string::npos) return text;
    return "http://" + text;
}

} // namespace

QueryTarget BuildQueryTarget(const QueryInput& input, const RegistryReader& registry) {
    EngineIndex engine = input.engine;
    // These pointers avoid copying the texts. They may point into the match, so `keyword` is
    // declared out here to outlive the branch that fills it.
    const std::string* query = &input.text;
    const std::string* customTemplate = &input.customTemplate;
    QueryTarget direct;
    std::optional<KeywordTable::Match> keyword;
    if (input.shiftHeld) {
        // Shift is tested first, so the keyword table is not even consulted while it is held.
        engine = engine::DirectAddress;
        direct = DirectAddress(input.text);
    } else if (input.keywords && (keyword = input.keywords->MatchText(input.text))) {
        engine = keyword->engine->engine;
        query = &keyword->query;
        customTemplate = &keyword->engine->customTemplate;
    }

    switch (engine) {
    case engine::Google:
    case engine::Yahoo:
    case engine::MSN:
    case engine::AltaVista:
    case engine::AOL:
    case engine::Mamma:
    case engine::WikiPedia:
    case engine::Dictionary:
        // The encoder leaves "*" alone, but ReplaceText scans only the template, so a "*" typed in
        // the query is not expanded again.
        return ReplaceText(Placeholder, PercentEncodeQuery(*query), BuiltInTemplate(engine));
    case engine::Custom:
        return ReplaceText(Placeholder, PercentEncodeQuery(*query), *customTemplate);
    case engine::DesktopSearch:
        return DesktopSearchUrl(registry) + PercentEncodeQuery(*query);
    case engine::DirectAddress:
        return direct; // empty unless Shift was held
    default:
        return {};
    }
}

DispatchResult DispatchQuery(const QueryInput& input, Settings& settings, History& history,
                             const DispatchServices& services) {
    // An existing file is shown, not searched for, with or without Shift.
    if (const std::optional<std::string> file = services.files.FindFile(input.text)) {
        services.launcher.RevealFile(*file);
        return {DispatchOutcome::Revealed, *file, false};
    }

    // May throw before anything has been opened, counted or recorded.
    QueryTarget target = BuildQueryTarget(input, services.registry);

    if (input.privateWindow)
        services.launcher.OpenPrivateTarget(target);
    else
        services.launcher.OpenTarget(target);
    // Counted only after the launcher call returns: an exception from it skips both the count and
    // the history entry.
    CountSearch(settings);
    if (settings.KeepHistory) history.RecordSearch(input.text);
    return {DispatchOutcome::Searched, std::move(target), true};
}

} // namespace quillet
