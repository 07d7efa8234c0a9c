// The small desktop facts: where the executable is, and the locale's short date format.
#include "platform/Desktop.h"
#include "platform/linux/LocaleDateFormat.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quillet {
namespace {

// Compares what the platform layer reports with what the system says. The folder must be a prefix
// of the executable's path that ends in '/', with no slash after it. Locale date formats go
// through one parameterized test as pairs of input and expected pattern: one group is kept or
// normalized, the other falls back to %m/%d/%y.
TEST(Executable, PathAndFolderOfTheRunningProgram) {
    const std::string path = ExecutablePath();
    const std::string dir = ExecutableDir();
    EXPECT_EQ(std::filesystem::path(path), std::filesystem::canonical("/proc/self/exe"));
    EXPECT_EQ(std::filesystem::path(path).filename(), "platform_tests");
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_EQ(path.substr(0, dir.size()), dir);
    EXPECT_EQ(path.find('/', dir.size()), std::string::npos);
}

struct LocalePattern {
    const char* locale;
    const char* pattern;
};

// GoogleTest prints parameters through this; otherwise it would dump the struct's bytes, which are
// only pointers here.
void PrintTo(const LocalePattern& p, std::ostream* os) { *os << '"' << p.locale << '"'; }

class DateFormatFrom : public ::testing::TestWithParam<LocalePattern> {};

TEST_P(DateFormatFrom, LocalePattern) {
    EXPECT_EQ(ShortDateFormatFromLocale(GetParam().locale).pattern, GetParam().pattern);
}

// Separators survive, while variants of day and month are reduced to the plain form: %-d.%-m.%Y
// gives %d.%m.%Y, and %D expands to %m/%d/%y.
INSTANTIATE_TEST_SUITE_P(
    Used, DateFormatFrom,
    ::testing::Values(LocalePattern{"%m/%d/%y", "%m/%d/%y"}, LocalePattern{"%m/%d/%Y", "%m/%d/%Y"},
                      LocalePattern{"%d.%m.%Y", "%d.%m.%Y"}, LocalePattern{"%Y-%m-%d", "%Y-%m-%d"},
                      LocalePattern{"%d/%m/%y", "%d/%m/%y"}, LocalePattern{"%e/%m/%y", "%d/%m/%y"},
                      LocalePattern{"%-d.%-m.%Y", "%d.%m.%Y"}, LocalePattern{"%D", "%m/%d/%y"},
                      LocalePattern{"%F", "%Y-%m-%d"}, LocalePattern{"%d%m%Y", "%d%m%Y"},
                      LocalePattern{"%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5", "%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5"},
                      LocalePattern{"%d%%%m%%%Y", "%d%%%m%%%Y"}));

// One bad part rejects the whole pattern: %d/%m has no year, %d/%d/%Y repeats the day, and %D %Y
// has two years.
INSTANTIATE_TEST_SUITE_P(
    Default, DateFormatFrom,
    ::testing::Values(LocalePattern{"%x", "%m/%d/%y"}, LocalePattern{"%b %d %Y", "%m/%d/%y"},
                      LocalePattern{"%d/%m/%Ey", "%m/%d/%y"}, LocalePattern{"%d/%m", "%m/%d/%y"},
                      LocalePattern{"%d/%d/%Y", "%m/%d/%y"}, LocalePattern{"%D %Y", "%m/%d/%y"},
                      LocalePattern{"", "%m/%d/%y"}, LocalePattern{"%d/%m/%Y %", "%m/%d/%y"},
                      LocalePattern{"%d/%m/%y %H:%M", "%m/%d/%y"}));

TEST(LocaleShortDateFormat, ComesFromTheLocaleOfTheEnvironment) {
    // LC_ALL outranks the other locale variables, so the machine's own settings cannot change the
    // result.
    test::ScopedEnv all("LC_ALL", "C");
    EXPECT_EQ(LocaleShortDateFormat().pattern, "%m/%d/%y");
}

} // namespace
} // namespace quillet
