#include "app/FontConfigWarmUp.h"

#include <fontconfig/fontconfig.h>

#include <cstddef>

namespace quillet {

namespace {

void* LoadConfiguration(void*)
{
    FcInit();
    return nullptr;
}

// The parser needs little stack; a small one costs little memory once the thread is gone and its
// stack kept for reuse.
constexpr std::size_t StackSize = 256 * 1024;

} // namespace

FontConfigWarmUp::FontConfigWarmUp()
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return;
    pthread_attr_setstacksize(&attributes, StackSize);
    running_ = pthread_create(&thread_, &attributes, LoadConfiguration, nullptr) == 0;
    pthread_attr_destroy(&attributes);
}

FontConfigWarmUp::~FontConfigWarmUp()
{
    Wait();
}

void FontConfigWarmUp::Wait()
{
    if (!running_)
        return;
    pthread_join(thread_, nullptr);
    running_ = false;
}

} // namespace quillet
