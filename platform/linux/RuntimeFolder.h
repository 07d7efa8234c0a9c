#pragma once
// Where the per-session lock and socket live.
#include <string>

namespace quillet {

// $XDG_RUNTIME_DIR when it is an absolute folder owned by us and closed to others; otherwise
// /tmp/quillet-<uid>, created 0700 and checked to be ours. Empty when neither can be trusted.
std::string UserRuntimeFolder();

// `folder`, created 0700 when missing; empty unless it is a real folder (not a link) owned by us.
// Left open to others by mistake, it is closed again.
std::string PrivateFolder(const std::string& folder);

// Names this login session's display in a form fit for a file name (":0.0" and ":0" give the same),
// so that two X sessions of one user each get their own bar.
std::string SessionTag();

} // namespace quillet
