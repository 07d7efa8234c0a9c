#include "platform/FontWarmUp.h"

#include <fontconfig/fontconfig.h>

#include <clocale>
#include <system_error>

namespace quillet {

FontWarmUp::FontWarmUp()
{
    // Set before the thread reads any configuration: the locale is not safe to change while
    // another thread uses it. The toolkit sets the same locale again as it starts, which then
    // changes no data the thread reads.
    std::setlocale(LC_ALL, "");
    try {
        // The toolkit keeps using the configuration this loads as the current one.
        thread_ = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread: the toolkit loads it itself when the first text needs it.
    }
}

FontWarmUp::~FontWarmUp()
{
    Wait();
}

void FontWarmUp::Wait()
{
    if (thread_.joinable())
        thread_.join();
}

} // namespace quillet
