#pragma once
// What could not be saved while the session ended. No box may be shown then (the session would
// wait on it), so each failure is written at once to a small marker file next to the user's
// files, and the next start tells it in the welcome.
#include <filesystem>
#include <string>
#include <vector>

namespace quillet {

inline constexpr const char* UnsavedMarkerName = "not-saved-at-session-end.txt";

class UnsavedAtSessionEnd {
public:
    // `folders`: where the marker may go, in order; the first one it can be written to holds it.
    explicit UnsavedAtSessionEnd(std::vector<std::filesystem::path> folders);

    // `what` (a full file name, or the run-at-logon entry) could not be saved; remembered at once,
    // as the process may be ended any moment after.
    void Failed(const std::string& what);
    // `what` was saved after all: it is no longer told.
    void Saved(const std::string& what);

    // At start: the welcome step telling what the last session's end could not save, "" when
    // nothing. The marker is removed: it is told once.
    std::string TakeNotice();

private:
    void Store();

    std::vector<std::filesystem::path> markers_;
    std::vector<std::string> failed_;
};

} // namespace quillet
