/*
 * Reads two facts about desktop search from the registry: whether its key exists, and its search
 * URL.
 */
#include "core/DesktopSearch.h"

#include "core/AppError.h"
#include "core/RegistryReader.h"

namespace quillet {

bool DesktopSearchInstalled(const RegistryReader& registry) {
    return registry.KeyExists(DesktopSearchKey);
}

std::string DesktopSearchUrl(const RegistryReader& registry) {
    if (!registry.KeyExists(DesktopSearchApiKey)) return {};
    const std::optional<RegValue> value = registry.ReadValue(DesktopSearchApiKey, DesktopSearchUrlValue);
    // A missing value and a stored empty string both give an empty result, so a caller cannot tell
    // them apart.
    if (!value) return {};
    switch (value->type) {
    case RegValueType::String:
    case RegValueType::ExpandString:
        return value->text; // used as stored, never expanded
    default:
        throw AppError(std::string("Invalid data type for '") + DesktopSearchUrlValue + "'");
    }
}

} // namespace quillet
