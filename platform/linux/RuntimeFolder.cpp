/*
 * Picks a folder for the session's lock and socket, and makes a tag that tells displays apart.
 * UserRuntimeFolder tries its candidates in order and returns the first that passes; one that is
 * refused adds its reason to the shared problem string, which is empty on success. The folders
 * created here go through PrivateFolder, which makes, inspects and if need be closes them, while
 * the one from XDG_RUNTIME_DIR is only inspected. For the folder functions an empty result means
 * failure.
 */
#include "platform/linux/RuntimeFolder.h"

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quillet {

namespace {

// Room left for "/quillet-<tag>.sock" (a tag has at most 40 characters) in a socket address.
constexpr std::size_t MaxFolderLength = sizeof(sockaddr_un::sun_path) - 1 - (9 + 40 + 5);

// No permission bit may be set for group or others: 0700 passes, while 0750 leaves 050 after the
// mask and fails.
bool IsPrivateFolderOfOurs(const struct stat& st) {
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

void Note(std::string* problem, const std::string& text) {
    if (!problem) return;
    if (!problem->empty()) *problem += "; ";
    *problem += text;
}

std::string FromXdg(std::string* problem) {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    // Unset or empty counts as having no candidate, not as a problem, so nothing is noted.
    if (!dir || !*dir) return {};
    const std::string folder = dir;
    struct stat st {};
    if (folder[0] != '/') {
        Note(problem, "$XDG_RUNTIME_DIR (" + folder + ") is not an absolute path");
    } else if (folder.size() > MaxFolderLength) {
        Note(problem, "$XDG_RUNTIME_DIR (" + folder + ") is too long a path for a socket");
    } else if (::stat(folder.c_str(), &st) != 0) {
        Note(problem, "$XDG_RUNTIME_DIR (" + folder + "): " + std::strerror(errno));
    } else if (!IsPrivateFolderOfOurs(st)) {
        Note(problem, "$XDG_RUNTIME_DIR (" + folder + ") is not a folder of ours closed to others");
    } else {
        return folder;
    }
    return {};
}

// $XDG_CACHE_HOME when absolute, else ~/.cache; created (0700) when missing.
std::string CacheHome() {
    std::string home;
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/') {
        home = cache;
    } else if (const char* user = std::getenv("HOME"); user && user[0] == '/') {
        home = std::string(user) + "/.cache";
    } else {
        return {};
    }
    ::mkdir(home.c_str(), 0700);
    // The result of the mkdir is not looked at: if the folder is still missing, PrivateFolder
    // cannot create its subfolder and reports that.
    return home;
}

} // namespace

std::string PrivateFolder(const std::string& folder, std::string* problem) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        Note(problem, folder + " cannot be made: " + std::strerror(errno));
        return {};
    }
    struct stat st {};
    // lstat: a link planted by someone else must not lead us elsewhere.
    if (::lstat(folder.c_str(), &st) != 0) {
        Note(problem, folder + ": " + std::strerror(errno));
        return {};
    }
    if (!S_ISDIR(st.st_mode)) {
        Note(problem, folder + " is not a folder");
        return {};
    }
    if (st.st_uid != geteuid()) {
        Note(problem, folder + " belongs to another user");
        return {};
    }
    // The type check comes before this because chmod follows links: a link found by lstat has been
    // turned away by now.
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
        Note(problem, folder + " is open to others and cannot be closed: " + std::strerror(errno));
        return {};
    }
    return folder;
}

std::string UserRuntimeFolder(std::string* problem) {
    if (problem) problem->clear();
    if (std::string folder = FromXdg(problem); !folder.empty()) return folder;
    if (std::string folder = PrivateFolder("/tmp/quillet-" + std::to_string(geteuid()), problem); !folder.empty()) {
        // Drops what FromXdg noted: its refusal no longer matters once a folder is found.
        if (problem) problem->clear();
        return folder;
    }
    // /tmp/quillet-<uid> taken by another account, or /tmp unusable: a folder in our own home.
    const std::string cache = CacheHome();
    if (cache.empty()) {
        Note(problem, "neither $XDG_CACHE_HOME nor $HOME is an absolute path");
        return {};
    }
    const std::string folder = cache + "/quillet";
    // On Linux sun_path has 108 bytes, so MaxFolderLength is 108 - 1 - 54 = 53 characters. The
    // /tmp candidate needs no such check, being at most 23 characters long.
    if (folder.size() > MaxFolderLength) {
        Note(problem, folder + " is too long a path for a socket");
        return {};
    }
    std::string found = PrivateFolder(folder, problem);
    if (!found.empty() && problem) problem->clear();
    return found;
}

std::string SessionTag() {
    std::string display;
    std::string prefix = "x11-";
    if (const char* d = std::getenv("DISPLAY"); d && *d) {
        display = d;
        // host:display.screen -- every screen of a display is one session.
        const std::size_t colon = display.rfind(':');
        if (colon != std::string::npos) {
            // The search starts at the colon so that dots in a host name stay: "pc.lan:0.1"
            // becomes "pc.lan:0", and the tag "x11-pc.lan_0".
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
    // The prefix counts towards the 40, the room MaxFolderLength sets aside for a tag.
    if (tag.size() > 40) tag.resize(40);
    return tag;
}

} // namespace quillet
