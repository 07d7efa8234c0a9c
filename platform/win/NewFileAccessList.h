#pragma once
// The access list of a save's new file (core/FileCalls.h on Windows).
#include <windows.h>

#include <filesystem>

#include "core/FileCalls.h"

namespace quillet::filecalls {

// Creates `temp` (a new name) holding the access list of `descriptor` from its creation; null
// gives the folder's. A protected list that the new file does not hold, as read back from the
// system, is refused: no file is left and `protectionLost` is set.
Replacement CreateWithAccessList(const std::filesystem::path& temp, PSECURITY_DESCRIPTOR descriptor);

} // namespace quillet::filecalls
