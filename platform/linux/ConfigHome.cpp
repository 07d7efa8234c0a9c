/*
 * Picks the folders for settings and for state from an XDG variable, falling back to a fixed path
 * under the home folder.
 */
#include "platform/linux/ConfigHome.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace quillet {

namespace {

std::filesystem::path HomeFolder() {
    // A missing or relative HOME gives way to the effective user's password entry, then to "/".
    if (const char* h = std::getenv("HOME"); h && h[0] == '/') return h;
    if (const passwd* pw = ::getpwuid(geteuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

// A relative XDG_*_HOME is invalid and must be ignored.
std::filesystem::path BaseFolder(const char* variable, const char* underHome) {
    if (const char* xdg = std::getenv(variable); xdg && xdg[0] == '/') return xdg;
    return HomeFolder() / underHome;
}

} // namespace

std::filesystem::path ConfigHome() { return BaseFolder("XDG_CONFIG_HOME", ".config"); }

std::filesystem::path StateHome() { return BaseFolder("XDG_STATE_HOME", ".local/state"); }

} // namespace quillet
