#pragma once
#include <filesystem>

namespace quillet {

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::filesystem::path ConfigHome();

} // namespace quillet
