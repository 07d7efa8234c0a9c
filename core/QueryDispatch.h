#pragma once
// What Enter in the search box does: decide what the text is, open it, count it, record it.
#include <string>

#include "core/EngineCatalog.h"

namespace quillet {

class FileProbe;
class History;
class KeywordTable;
class Launcher;
class RegistryReader;
struct Settings;

using QueryTarget = std::string;

struct QueryInput {
    std::string text;            // the search box text, exactly as typed
    EngineIndex engine = engine::Google;
    bool shiftHeld = false;
    std::string customTemplate;  // the selected custom engine's template (engine 6)
    // "keyword query" searches the query with the keyword's engine instead (Shift aside).
    const KeywordTable* keywords = nullptr;
    bool privateWindow = false;  // Ctrl+Enter
};

// The outside world dispatch needs.
struct DispatchServices {
    const FileProbe& files;
    const RegistryReader& registry;
    Launcher& launcher;
};

enum class DispatchOutcome {
    Revealed, // an existing file was shown in the file manager: nothing counted, bar stays
    Searched, // the target was opened, counted, recorded; the bar is to hide
};

struct DispatchResult {
    DispatchOutcome outcome = DispatchOutcome::Searched;
    QueryTarget target;          // what was handed to the launcher (the file's full path when revealed)
    bool hideBar = false;
};

// The target for a text: the Shift rules (direct address, not encoded), else the engine's
// template with the percent-encoded query in place of every "*", the desktop search prefix
// followed by the encoded query, or the empty text for an unknown engine. A text beginning with a
// keyword of `input.keywords` is searched (the rest after its space) with the keyword's engine.
// Throws AppError when the desktop search URL has a non-string type.
QueryTarget BuildQueryTarget(const QueryInput& input, const RegistryReader& registry);

// The whole Enter: reveal an existing file (counting nothing), or open the target (in a private
// window for Ctrl+Enter), CountSearch,
// RecordSearch when KeepHistory, and ask for the bar to hide.
// Throws AppError (desktop search URL of the wrong type): then nothing is opened, counted or recorded.
DispatchResult DispatchQuery(const QueryInput& input, Settings& settings, History& history,
                             const DispatchServices& services);

} // namespace quillet
