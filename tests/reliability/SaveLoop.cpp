// Saves history.dat or settings.ini in AppDir over and over, alternating two versions, until it
// is killed. Writes one byte to the given descriptor once the loop runs.
//
//   quillet_save_loop APPDIR READY_FD history|settings
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "SaveVersions.h"

int main(int argc, char** argv) {
    using namespace quillet::reliability;
    if (argc != 4 || (std::string_view(argv[3]) != "history" && std::string_view(argv[3]) != "settings")) {
        std::fprintf(stderr, "usage: %s APPDIR READY_FD history|settings\n", argv[0]);
        return 2;
    }
    const std::filesystem::path appDir = argv[1];
    const int readyFd = std::atoi(argv[2]);
    const bool history = std::string_view(argv[3]) == "history";
    const SaveVersion versions[2] = {MakeVersion(0), MakeVersion(1)};
    try {
        for (unsigned long i = 0;; ++i) {
            const SaveVersion& v = versions[i % 2];
            if (i == 0) {
                const char ready = 'r';
                if (::write(readyFd, &ready, 1) != 1) return 3;
                ::close(readyFd);
            }
            if (history) {
                SaveHistoryVersion(appDir, v);
            } else {
                SaveSettingsVersion(appDir, v);
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "save failed: %s\n", e.what());
        return 1;
    }
}
