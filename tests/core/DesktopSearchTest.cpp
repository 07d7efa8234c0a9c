/*
 * Checks how an installed desktop search and its query address are found in the registry, using an
 * in-memory fake. Installation depends on a key alone, while the address needs a value under a
 * second key. A missing key or value gives an empty address, but a value of the wrong type throws.
 */
#include <gtest/gtest.h>

#include "Fakes.h"
#include "core/AppError.h"
#include "core/DesktopSearch.h"

namespace quillet {
namespace {

using test::FakeRegistry;
using test::StringValue;

TEST(DesktopSearch, InstalledFollowsTheProductKey) {
    FakeRegistry registry;
    EXPECT_FALSE(DesktopSearchInstalled(registry));
    registry.AddKey("Software\\Google");
    EXPECT_FALSE(DesktopSearchInstalled(registry));
    // The parent key alone was not enough; the full key counts even when written in capitals.
    registry.AddKey("SOFTWARE\\GOOGLE\\GOOGLE DESKTOP");
    EXPECT_TRUE(DesktopSearchInstalled(registry));
}

// Adds one piece at a time, so each stage of absence is shown to give an empty address.
TEST(DesktopSearch, UrlEmptyWithoutKeyOrValue) {
    FakeRegistry registry;
    EXPECT_EQ(DesktopSearchUrl(registry), "");
    registry.AddKey(DesktopSearchKey);
    EXPECT_EQ(DesktopSearchUrl(registry), "");
    registry.AddKey(DesktopSearchApiKey);
    EXPECT_EQ(DesktopSearchUrl(registry), "");
    registry.SetValue(DesktopSearchApiKey, "other", StringValue("http://x/"));
    EXPECT_EQ(DesktopSearchUrl(registry), "");
}

// An ExpandString comes back with %HOST% still in it.
TEST(DesktopSearch, StringValuesAreReturnedUnexpanded) {
    FakeRegistry registry;
    registry.SetValue(DesktopSearchApiKey, DesktopSearchUrlValue, StringValue("http://127.0.0.1:4664/?q="));
    EXPECT_EQ(DesktopSearchUrl(registry), "http://127.0.0.1:4664/?q=");
    registry.SetValue(DesktopSearchApiKey, DesktopSearchUrlValue,
                      StringValue("%HOST%/search?q=", RegValueType::ExpandString));
    EXPECT_EQ(DesktopSearchUrl(registry), "%HOST%/search?q=");
}

TEST(DesktopSearch, OtherValueTypesThrowTheTypeError) {
    for (const RegValueType type : {RegValueType::Integer, RegValueType::Binary}) {
        FakeRegistry registry;
        // Only the type is set and the data stays empty, so the type alone must cause the error.
        RegValue v;
        v.type = type;
        registry.SetValue(DesktopSearchApiKey, DesktopSearchUrlValue, v);
        try {
            DesktopSearchUrl(registry);
            ADD_FAILURE() << "no error for type " << static_cast<int>(type);
        } catch (const AppError& e) {
            EXPECT_STREQ(e.what(), "Invalid data type for 'search_url'");
        }
    }
}

} // namespace
} // namespace quillet
