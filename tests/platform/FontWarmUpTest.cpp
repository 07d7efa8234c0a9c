// The font configuration thread and the locale: the locale is set before the thread starts.
#include "platform/FontWarmUp.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <clocale>
#include <string>

namespace quillet {
namespace {

TEST(FontWarmUp, SetsTheLocaleBeforeItsThreadStarts) {
    const std::string before = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    {
        test::ScopedEnv all("LC_ALL", "C.UTF-8");
        FontWarmUp fonts;
        // Read while the thread may still run: no change of locale is left for anyone to make.
        const char* now = std::setlocale(LC_ALL, nullptr);
        EXPECT_EQ(std::string(now ? now : "(none)"), "C.UTF-8");
        fonts.Wait();
        FcFini(); // no toolkit here to take the configuration over
    }
    std::setlocale(LC_ALL, before.c_str());
}

} // namespace
} // namespace quillet
