#pragma once
// Reads the system's font configuration on a thread of its own while the toolkit starts. Reading
// it (dozens of configuration files, the font caches) is the largest single cost of showing any
// text; done beside the toolkit's own start-up, it is over before the first text needs a font,
// and the toolkit then finds it loaded.
#include <thread>

namespace quillet {

class FontWarmUp {
public:
    // Sets the program's locale from the environment first, then starts the thread.
    FontWarmUp();
    // Waits for the thread.
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    // Returns once the configuration is loaded. Call before the first widget is made, so the
    // bar's own code runs on one thread from then on.
    void Wait();

private:
    std::thread thread_;
};

} // namespace quillet
