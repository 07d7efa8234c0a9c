#include "platform/linux/RuntimeFolder.h"

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace quillet {

namespace {

// Room left for "/quillet-<tag>.sock" in a socket address.
constexpr std::size_t MaxFolderLength = sizeof(sockaddr_un::sun_path) - 1 - 64;

bool IsPrivateFolderOfOurs(const struct stat& st) {
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

std::string FromXdg() {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    if (!dir || dir[0] != '/') return {};
    const std::string folder = dir;
    struct stat st {};
    if (folder.size() > MaxFolderLength || ::stat(folder.c_str(), &st) != 0 || !IsPrivateFolderOfOurs(st)) return {};
    return folder;
}

} // namespace

std::string PrivateFolder(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    struct stat st {};
    // lstat: a link planted by someone else must not lead us elsewhere.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return {};
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return {};
    return folder;
}

std::string UserRuntimeFolder() {
    std::string folder = FromXdg();
    if (folder.empty()) folder = PrivateFolder("/tmp/quillet-" + std::to_string(geteuid()));
    return folder;
}

std::string SessionTag() {
    std::string display;
    std::string prefix = "x11-";
    if (const char* d = std::getenv("DISPLAY"); d && *d) {
        display = d;
        // host:display.screen -- every screen of a display is one session.
        const std::size_t colon = display.rfind(':');
        if (colon != std::string::npos) {
            const std::size_t dot = display.find('.', colon);
            if (dot != std::string::npos) display.erase(dot);
        }
    } else if (const char* w = std::getenv("WAYLAND_DISPLAY"); w && *w) {
        display = w;
        prefix = "wl-";
    } else {
        return "default";
    }
    std::string tag = prefix;
    for (char c : display) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        tag += plain ? c : '_';
    }
    if (tag.size() > 40) tag.resize(40);
    return tag;
}

} // namespace quillet
