#pragma once
#include <functional>

namespace quillet {

struct SessionEndHandlers {
    // The session manager asks the program to save its work (before a logout, which may still be
    // called off, or at a checkpoint): the program goes on running.
    std::function<void()> onSaveRequest;
    // The session ends: SIGTERM, SIGHUP or the session manager's quit. Runs once.
    std::function<void()> onEnd;
};

// Runs the handlers on the UI thread. A second signal while `onEnd` runs does not cut it short.
// Call once the application object exists (the watch runs on its event loop).
void WatchSessionEnd(SessionEndHandlers handlers);

} // namespace quillet
