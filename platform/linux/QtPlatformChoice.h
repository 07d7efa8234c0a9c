#pragma once
// Which of Qt's platform plugins the bar runs on: an X11 window wherever there is an X server,
// Xwayland on a Wayland desktop included, since keeping itself on top, its place on the screen and
// taking the keyboard at a summons all need one. The user's own choice (QT_QPA_PLATFORM, or
// -platform) stands; without an X server Qt picks (Wayland).
#include <string>
#include <vector>

namespace quillet {

// "xcb" when `display` (DISPLAY) names an X server and `chosen` (QT_QPA_PLATFORM) is unset or
// empty; empty when Qt's own choice stands.
std::string QtPlatformFor(const char* display, const char* chosen);

// The program's arguments as handed to the toolkit, with "-platform xcb" added when QtPlatformFor
// (from the environment) says so and the arguments name no platform. An argument rather than the
// environment: the programs the bar starts (a browser, a file manager) make their own choice.
class QtArguments {
public:
    QtArguments(int argc, char** argv);
    QtArguments(int argc, char** argv, const char* display, const char* chosen);
    QtArguments(const QtArguments&) = delete;
    QtArguments& operator=(const QtArguments&) = delete;

    int& argc() { return argc_; }
    char** argv() { return pointers_.data(); }

private:
    std::vector<std::string> added_;
    std::vector<char*> pointers_; // argc_ entries, then a null one
    int argc_ = 0;
};

} // namespace quillet
