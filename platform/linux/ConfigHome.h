#pragma once
#include <filesystem>

namespace quillet {

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::filesystem::path ConfigHome();

// The user's state folder (data that outlives a run but is no setting, such as a history):
// $XDG_STATE_HOME when it is an absolute path, else ~/.local/state.
std::filesystem::path StateHome();

} // namespace quillet
