#pragma once
// Where the per-session lock and socket live.
#include <string>

namespace quillet {

// A folder that is ours alone, the same for every copy started in this session, tried in order:
// $XDG_RUNTIME_DIR when it is an absolute folder owned by us and closed to others; /tmp/quillet-<uid>;
// the user's cache folder ($XDG_CACHE_HOME or ~/.cache) /quillet. The last two are created 0700 and
// checked to be ours. Empty when none can be trusted; `problem` then says why, place by place.
std::string UserRuntimeFolder(std::string* problem = nullptr);

// `folder`, created 0700 when missing; empty unless it is a real folder (not a link) owned by us.
// Left open to others by mistake, it is closed again. `problem` says why it is refused.
std::string PrivateFolder(const std::string& folder, std::string* problem = nullptr);

// Names this login session's display in a form fit for a file name (":0.0" and ":0" give the same),
// so that two X sessions of one user each get their own bar.
std::string SessionTag();

} // namespace quillet
