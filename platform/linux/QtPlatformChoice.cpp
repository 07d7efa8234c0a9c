/*
 * Decides whether "-platform xcb" is appended to the program's arguments, and builds the
 * null-terminated argv that carries it.
 */
#include "platform/linux/QtPlatformChoice.h"

#include <cstdlib>
#include <cstring>

namespace quillet {

std::string QtPlatformFor(const char* display, const char* chosen) {
    const bool xServer = display != nullptr && *display != '\0';
    const bool userChose = chosen != nullptr && *chosen != '\0';
    return xServer && !userChose ? "xcb" : "";
}

QtArguments::QtArguments(int argc, char** argv)
    : QtArguments(argc, argv, std::getenv("DISPLAY"), std::getenv("QT_QPA_PLATFORM")) {}

QtArguments::QtArguments(int argc, char** argv, const char* display, const char* chosen) {
    bool named = false;
    for (int i = 0; i < argc; ++i) {
        pointers_.push_back(argv[i]);
        named = named || std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0;
    }
    if (const std::string plugin = QtPlatformFor(display, chosen); !plugin.empty() && !named) {
        added_ = {"-platform", plugin};
        // These pointers reach into the strings of added_, so added_ is filled completely first: a
        // later change to it could leave them dangling. With one argument of the program's own,
        // pointers_ has three entries after this loop.
        for (std::string& argument : added_) pointers_.push_back(argument.data());
    }
    argc_ = static_cast<int>(pointers_.size());
    pointers_.push_back(nullptr);
}

} // namespace quillet
