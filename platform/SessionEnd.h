#pragma once
#include <functional>

namespace quillet {

// Runs `onEnd` once, on the UI thread, when the session ends: SIGTERM, SIGHUP or the session
// manager's quit request. A second signal while it runs does not cut it short.
// Call once the application object exists (the watch runs on its event loop).
void WatchSessionEnd(std::function<void()> onEnd);

} // namespace quillet
