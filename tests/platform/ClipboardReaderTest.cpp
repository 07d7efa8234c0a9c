// The clipboard reader against a real X server, with xclip (or a mute owner of ours) holding the
// clipboard.
#include "platform/linux/XcbClipboardReader.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <future>
#include <thread>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillet {
namespace {

using namespace std::chrono_literals;
using test::ScopedEnv;

// Far longer than a live owner on an idle machine needs; a hang guard, not a measure.
constexpr std::chrono::milliseconds Generous{20s};
constexpr std::size_t Box = 3 * 32767;
// How long an owner may take to take the clipboard on a loaded machine under the sanitizers.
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

class ClipboardReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.ok()) << "Xvfb did not start";
        display_ = std::make_unique<ScopedEnv>("DISPLAY", server_.display());
        // Held for the whole test: the server resets whenever its last client leaves, and a
        // program connecting during the reset is turned away.
        watcher_ = xcb_connect(server_.display().c_str(), nullptr);
        ASSERT_EQ(xcb_connection_has_error(watcher_), 0) << "set-up: cannot connect to " << server_.display();
    }

    // `args` hold the clipboard until they are stopped.
    void Hold(const std::vector<std::string>& args) {
        ASSERT_TRUE(owner_.Start(args)) << "set-up: could not start " << args[0] << ": " << std::strerror(errno);
        const auto guard = std::chrono::steady_clock::now() + OwnerGuard;
        while (!ClipboardOwned(watcher_)) {
            if (const auto status = owner_.Ended()) {
                FAIL() << "set-up: " << args[0] << " ended (exit status " << *status
                       << ", -1 for a signal) before it owned the clipboard of " << server_.display();
            }
            if (std::chrono::steady_clock::now() > guard) {
                FAIL() << "set-up: " << args[0] << " (pid " << owner_.pid() << ") still runs but did not own the "
                       << "clipboard of " << server_.display() << " within " << OwnerGuard.count() << " s";
            }
            ::usleep(10000);
        }
    }

    // xclip holds the clipboard with `bytes`, offered as `target`.
    void HoldClipboard(const std::string& bytes, const std::string& target = "UTF8_STRING") {
        test::WriteFile(folder_ / "text", bytes);
        Hold({"xclip", "-selection", "clipboard", "-quiet", "-t", target, (folder_ / "text").string()});
    }

    std::optional<std::string> Read(XcbClipboardReader& reader, std::size_t maxBytes = Box) {
        reader.Ask(maxBytes);
        return reader.Text(Generous);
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

TEST_F(ClipboardReaderTest, NobodyHoldingTheClipboardGivesNoText) {
    XcbClipboardReader reader;
    EXPECT_EQ(Read(reader), "");
}

TEST_F(ClipboardReaderTest, ALiveOwnersTextEverySummon) {
    HoldClipboard(" \t\r\na query \xC3\xA9t\xC3\xA9\n");
    XcbClipboardReader reader;
    for (int summon = 0; summon < 3; ++summon) {
        // Leading blanks and controls are skipped; the rest is as the owner gave it.
        EXPECT_EQ(Read(reader), "a query \xC3\xA9t\xC3\xA9\n") << "summon " << summon;
    }
}

struct Capped {
    const char* name;
    std::string clipboard;
    std::size_t maxBytes;
    std::string expected;
};

void PrintTo(const Capped& c, std::ostream* os) { *os << c.name; }

class CappedText : public ClipboardReaderTest, public ::testing::WithParamInterface<Capped> {};

// No more than asked for is taken, never half a character, and blanks in front do not count.
TEST_P(CappedText, TakesNoMoreThanAskedFor) {
    HoldClipboard(GetParam().clipboard);
    XcbClipboardReader reader;
    EXPECT_EQ(Read(reader, GetParam().maxBytes), GetParam().expected);
}

std::string Repeat(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CappedText,
    ::testing::Values(
        Capped{"Short", "short", 100, "short"},
        Capped{"Exact", "12345", 5, "12345"},
        Capped{"Longer", Repeat("abcdefgh", 100000), 1000, Repeat("abcdefgh", 125)},
        Capped{"CutInsideACharacter", Repeat("\xC3\xA9", 1000), 1001, Repeat("\xC3\xA9", 500)},
        Capped{"CutInsideAFourByteCharacter", "ab" + Repeat("\xF0\x9D\x84\x9E", 10), 7, "ab\xF0\x9D\x84\x9E"},
        Capped{"BlanksInFront", Repeat(" ", 300000) + "found", 5, "found"},
        // Megabytes come in pieces (INCR): the first pieces are taken, the rest thrown away.
        Capped{"TenMegabytes", Repeat("0123456789", 1024 * 1024), 98301, Repeat("0123456789", 9830) + "0"}),
    [](const auto& info) { return std::string(info.param.name); });

// After a capped large answer the owner is not left waiting for us: the next summon reads it again.
TEST_F(ClipboardReaderTest, AfterACappedLargeAnswerTheOwnerAnswersAgain) {
    HoldClipboard(Repeat("x", 20 * 1024 * 1024));
    XcbClipboardReader reader;
    for (int summon = 0; summon < 3; ++summon) EXPECT_EQ(Read(reader, 10), "xxxxxxxxxx") << "summon " << summon;
}

TEST_F(ClipboardReaderTest, LatinOneTextWhenTheOwnerHasNoUtf8) {
    Hold({QUILLET_E2E_XCLIENT, "string-clipboard", "caf\xE9"});
    XcbClipboardReader reader;
    EXPECT_EQ(Read(reader), "caf\xC3\xA9");
}

TEST_F(ClipboardReaderTest, NoTextWhenTheClipboardHoldsOnlyAPicture) {
    HoldClipboard("\x89PNG\r\n\x1a\n", "image/png");
    XcbClipboardReader reader;
    EXPECT_EQ(Read(reader), "");
}

// A frozen program: no text within the budget, and the reader returns when the budget ends
// rather than when the owner wakes up. Once it runs again, the next summon hears from it.
TEST_F(ClipboardReaderTest, AFrozenOwnerRunsOutTheBudgetAndIsHeardAgainOnceItRuns) {
    HoldClipboard("a query");
    XcbClipboardReader reader;
    ASSERT_EQ(::kill(owner_.pid(), SIGSTOP), 0);
    reader.Ask(Box);
    EXPECT_EQ(reader.Text(200ms), "");
    ASSERT_EQ(::kill(owner_.pid(), SIGCONT), 0);
    EXPECT_EQ(Read(reader), "a query");
}

// An owner that answers what it offers but never sends the text: the budget ends the wait.
TEST_F(ClipboardReaderTest, AnOwnerThatNeverSendsTheTextRunsOutTheBudget) {
    Hold({QUILLET_E2E_XCLIENT, "mute-clipboard"});
    XcbClipboardReader reader;
    for (int summon = 0; summon < 2; ++summon) {
        reader.Ask(Box);
        EXPECT_EQ(reader.Text(200ms), "") << "summon " << summon;
    }
    // Once a live owner takes over, its text comes at once.
    owner_.Stop(SIGTERM);
    HoldClipboard("after the mute one");
    EXPECT_EQ(Read(reader), "after the mute one");
}

// An owner that rewrites the bar's property without end: each summon still returns within its
// budget and the drain of those changes, instead of keeping the caller for as long as the owner
// goes on. Once a sound owner takes over, its text comes.
TEST_F(ClipboardReaderTest, AnOwnerRewritingThePropertyInALoopDoesNotHoldTheCaller) {
    Hold({QUILLET_E2E_XCLIENT, "rewriting-clipboard", "again and again"});
    // The reader runs beside the test, so that a reader held for good shows as a failure here.
    auto summons = std::async(std::launch::async, [] {
        XcbClipboardReader reader;
        reader.Ask(Box);
        std::vector<std::optional<std::string>> texts{reader.Text(Generous)};
        for (int summon = 0; summon < 3; ++summon) {
            const auto started = std::chrono::steady_clock::now();
            reader.Ask(Box);
            texts.push_back(reader.Text(200ms));
            std::printf("figure: a summon while the owner rewrites the property: %lld ms\n",
                        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                   std::chrono::steady_clock::now() - started)
                                                   .count()));
        }
        return texts;
    });
    if (summons.wait_for(OwnerGuard) != std::future_status::ready) {
        owner_.Stop(SIGTERM); // lets the reader go, so the test can end
        summons.wait();
        FAIL() << "the reader was still draining the owner's changes after " << OwnerGuard.count() << " s";
    }
    const auto texts = summons.get();
    EXPECT_EQ(texts.front(), "again and again");
    for (const auto& text : texts) EXPECT_TRUE(text == "again and again" || text == "") << text.value_or("(none)");

    owner_.Stop(SIGTERM);
    HoldClipboard("after the loop");
    XcbClipboardReader reader;
    EXPECT_EQ(Read(reader), "after the loop");
}

// The same owner between summons, with the event loop running: each turn of the reader ends with
// a pause in which its socket is not read at all, so the loop is free for everything else. A turn
// of the loop that begins and ends in one pause takes nothing off the connection.
TEST_F(ClipboardReaderTest, AFloodBetweenSummonsIsNotReadDuringThePause) {
    Hold({QUILLET_E2E_XCLIENT, "rewriting-clipboard", "flood"});
    XcbClipboardReader reader;
    ASSERT_EQ(Read(reader), "flood");
    // The bar busy elsewhere for a while: changes pile up, more than one turn can take.
    const auto guard = std::chrono::steady_clock::now() + OwnerGuard;
    while (reader.Pauses() == 0 && std::chrono::steady_clock::now() < guard) {
        std::this_thread::sleep_for(1s);
        QCoreApplication::processEvents();
    }
    ASSERT_GT(reader.Pauses(), 0u) << "the owner's rewriting never kept the reader busy for a whole turn";

    // Turns of the event loop within that pause.
    const unsigned long pause = reader.Pauses();
    int turnsInThePause = 0;
    while (reader.Paused() && reader.Pauses() == pause) {
        const unsigned long taken = reader.EventsTaken();
        QCoreApplication::processEvents();
        if (reader.Paused() && reader.Pauses() == pause) {
            ++turnsInThePause;
            ASSERT_EQ(reader.EventsTaken(), taken) << "events read during the pause";
        }
        ::usleep(1000);
    }
    EXPECT_GT(turnsInThePause, 0) << "no turn of the event loop fell inside the pause";

    // Its turns still clear the way: a sound owner is heard at the next summon.
    owner_.Stop(SIGTERM);
    HoldClipboard("after the flood");
    EXPECT_EQ(Read(reader), "after the flood");
}

TEST(ClipboardReaderWithoutServer, LeavesItToTheToolkit) {
    ScopedEnv display("DISPLAY", ":-1");
    XcbClipboardReader reader;
    reader.Ask(Box);
    EXPECT_EQ(reader.Text(1s), std::nullopt);
}

} // namespace
} // namespace quillet
