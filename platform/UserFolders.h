#pragma once
// The platform's side of where the user's files live (the rule itself is core/UserFiles).
#include <string>

#include "core/UserFiles.h"

namespace quillet {

// The program's per-user folders and the folder checks, for this system: Linux
// $XDG_CONFIG_HOME/quillet/ and $XDG_STATE_HOME/quillet/, Windows %APPDATA%\Quillet\.
UserFolderSystem ThisUserFolderSystem();

// The rule applied to the running program.
UserFiles LocateUserFiles();

} // namespace quillet
