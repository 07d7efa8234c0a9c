#pragma once
// engines.ini: the user's custom engines ([SearchEngines]) and keywords ([Keywords]), read by the
// profile-file rules (any encoding they read). The bar never writes it.
#include <filesystem>
#include <vector>

#include "core/KeywordEngines.h"

namespace quillet {

inline constexpr const char* KeywordsSection = "Keywords";

struct EnginesFile {
    std::vector<CustomEngineLine> engines;  // in file order
    std::vector<KeywordLine> keywords;      // in file order, a key given again listed once
};

// A missing or unreadable file reads as an empty one.
EnginesFile ReadEnginesFile(const std::filesystem::path& file);

} // namespace quillet
