#pragma once
// Reads the font configuration on a thread of its own while the rest of the program starts.
// Reading it (dozens of configuration files, the font caches) is the largest single cost of
// showing any text; done beside the toolkit's own start-up, it is over before the first text
// needs a font. The toolkit later finds the configuration loaded and uses it as it is.
#include <pthread.h>

namespace quillet {

class FontConfigWarmUp {
public:
    FontConfigWarmUp();
    // Waits for the thread.
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

    // Returns once the configuration is loaded (at once when the thread could not be started).
    void Wait();

private:
    pthread_t thread_{};
    bool running_ = false;
};

} // namespace quillet
