// The session bus asked for the first step of its handshake before anything joins it: a bus that
// takes the connection and stays silent is told apart from a live one and from one that is not there.
#include "platform/linux/SessionBusProbe.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace quillet {
namespace {

using namespace std::chrono_literals;

// Far longer than a live bus needs; a silent one is waited for this long.
constexpr auto Bound = 2s;

TEST(SessionBusProbe, TellsASilentBusFromALiveOneAndFromNone) {
    test::TempFolder folder;
    test::SilentBus silent(folder / "silent bus");
    ASSERT_TRUE(silent.ok()) << "set-up: could not listen on " << (folder / "silent bus") << ": " << std::strerror(errno);
    test::SessionBus live;
    ASSERT_TRUE(live.ok()) << "set-up: the private session bus did not start";
    const std::string missing = "unix:path=" + (folder / "nobody").string();
    const std::string silentEscaped = "unix:path=" + folder.path().string() + "/silent%20bus";

    EXPECT_FALSE(SessionBusSilent(live.address(), Bound));
    EXPECT_TRUE(SessionBusSilent(silentEscaped, 200ms));
    EXPECT_FALSE(SessionBusSilent(missing, Bound)) << "a refused connection fails at once without us";
    EXPECT_FALSE(SessionBusSilent("", Bound));
    EXPECT_FALSE(SessionBusSilent("tcp:host=localhost,port=1", Bound)) << "another transport is libdbus's to try";
    // Entries in order, as libdbus tries them: a refused one is passed over, the first taken decides.
    EXPECT_TRUE(SessionBusSilent(missing + ";" + silentEscaped, 200ms));
    EXPECT_FALSE(SessionBusSilent(live.address() + ";" + silentEscaped, Bound));
}

TEST(SessionBusProbe, ASilentBusIsSetAsideForTheRun) {
    test::TempFolder folder;
    test::SilentBus silent(folder / "bus");
    ASSERT_TRUE(silent.ok()) << "set-up: could not listen on " << (folder / "bus") << ": " << std::strerror(errno);
    test::ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (folder / "bus").string());
    SetAsideASilentSessionBus(200ms);
    EXPECT_STREQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), "disabled:");

    test::SessionBus live;
    ASSERT_TRUE(live.ok()) << "set-up: the private session bus did not start";
    test::ScopedEnv liveAddress("DBUS_SESSION_BUS_ADDRESS", live.address());
    SetAsideASilentSessionBus(Bound);
    EXPECT_EQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), live.address());
}

} // namespace
} // namespace quillet
