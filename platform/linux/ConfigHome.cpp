#include "platform/linux/ConfigHome.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace quillet {

std::filesystem::path ConfigHome() {
    // A relative XDG_CONFIG_HOME is invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') return xdg;
    std::filesystem::path home;
    if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
        home = h;
    } else if (const passwd* pw = ::getpwuid(geteuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    } else {
        home = "/";
    }
    return home / ".config";
}

} // namespace quillet
