// The clipboard probe against a real X server, with xclip as the program holding the clipboard.
#include "platform/linux/XcbClipboardProbe.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <memory>
#include <string>

namespace quillet {
namespace {

using namespace std::chrono_literals;
using test::ScopedEnv;

// Far longer than a live owner on an idle machine needs; a hang guard, not a measure.
constexpr std::chrono::milliseconds Generous{30s};
// How long xclip may take to own the clipboard on a loaded machine under the sanitizers.
constexpr std::chrono::seconds OwnerGuard{120};

bool ClipboardOwned(xcb_connection_t* c) {
    bool owned = false;
    if (xcb_connection_has_error(c) == 0) {
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 9, "CLIPBOARD"), nullptr);
        if (atom != nullptr) {
            xcb_get_selection_owner_reply_t* owner =
                xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
            owned = owner != nullptr && owner->owner != XCB_WINDOW_NONE;
            std::free(owner);
        }
        std::free(atom);
    }
    return owned;
}

class ClipboardProbeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.ok()) << "Xvfb did not start";
        display_ = std::make_unique<ScopedEnv>("DISPLAY", server_.display());
        // Held for the whole test: the server resets whenever its last client leaves, and a
        // program connecting during the reset is turned away.
        watcher_ = xcb_connect(server_.display().c_str(), nullptr);
        ASSERT_EQ(xcb_connection_has_error(watcher_), 0) << "set-up: cannot connect to " << server_.display();
    }

    // xclip holds the clipboard with `text` until it is stopped.
    void HoldClipboard(const std::string& text) {
        test::WriteFile(folder_ / "text", text);
        ASSERT_TRUE(owner_.Start({"xclip", "-selection", "clipboard", "-quiet", (folder_ / "text").string()}))
            << "xclip could not be started: " << std::strerror(errno);
        const auto guard = std::chrono::steady_clock::now() + OwnerGuard;
        while (!ClipboardOwned(watcher_)) {
            if (const auto status = owner_.Ended()) {
                FAIL() << "set-up: xclip ended (exit status " << *status << ", -1 for a signal) before it owned "
                       << "the clipboard of " << server_.display();
            }
            if (std::chrono::steady_clock::now() > guard) {
                FAIL() << "set-up: xclip (pid " << owner_.pid() << ") still runs but did not own the clipboard of "
                       << server_.display() << " within " << OwnerGuard.count() << " s";
            }
            ::usleep(10000);
        }
    }

    void TearDown() override {
        if (owner_.pid() > 0) ::kill(owner_.pid(), SIGCONT);
        owner_.Stop(SIGTERM);
        if (watcher_ != nullptr) xcb_disconnect(watcher_);
    }

    test::Xvfb server_;
    test::TempFolder folder_;
    std::unique_ptr<ScopedEnv> display_;
    test::Child owner_;
    xcb_connection_t* watcher_ = nullptr;
};

TEST_F(ClipboardProbeTest, NobodyHoldingTheClipboardIsAnAnswer) {
    XcbClipboardProbe probe;
    probe.Ask();
    EXPECT_TRUE(probe.Answered(Generous));
}

TEST_F(ClipboardProbeTest, ALiveOwnerAnswersEveryTime) {
    ASSERT_NO_FATAL_FAILURE(HoldClipboard("a query"));
    XcbClipboardProbe probe;
    for (int summon = 0; summon < 3; ++summon) {
        probe.Ask();
        EXPECT_TRUE(probe.Answered(Generous)) << "summon " << summon;
    }
}

// A frozen program: no answer within the budget, and the probe returns when the budget ends
// rather than when the owner wakes up. Once it runs again, the next summon hears from it.
TEST_F(ClipboardProbeTest, AFrozenOwnerRunsOutTheBudgetAndIsHeardAgainOnceItRuns) {
    ASSERT_NO_FATAL_FAILURE(HoldClipboard("a query"));
    XcbClipboardProbe probe;
    ASSERT_EQ(::kill(owner_.pid(), SIGSTOP), 0);
    probe.Ask();
    EXPECT_FALSE(probe.Answered(200ms));
    ASSERT_EQ(::kill(owner_.pid(), SIGCONT), 0);
    probe.Ask();
    EXPECT_TRUE(probe.Answered(Generous));
}

TEST(ClipboardProbeWithoutServer, AnswersSoTheToolkitDecides) {
    ScopedEnv display("DISPLAY", ":-1");
    XcbClipboardProbe probe;
    probe.Ask();
    EXPECT_TRUE(probe.Answered(1s));
}

} // namespace
} // namespace quillet
