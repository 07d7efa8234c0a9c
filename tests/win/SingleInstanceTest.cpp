// One bar per session: the named mutex decides between racing processes, and the activation a
// second copy sends reaches the first copy's window once, through its message queue.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "WinTestSupport.h"
#include "platform/ActivationPacket.h"
#include "platform/win/WinSingleInstance.h"
#include "platform/win/WindowClass.h"

namespace quillet {
namespace {

using test::Child;
using test::DrainMessages;
using test::HelperPath;
using test::PumpUntil;

const std::string Probe = HelperPath("quillet_win_probe.exe");

// The command line starts with the program's name because CreateProcess passes it on unchanged,
// and the child takes its first word as argv[0].
std::unique_ptr<Child> StartProbe(const std::string& arguments) {
    return std::make_unique<Child>(Probe, "quillet_win_probe " + arguments);
}

// A manual-reset event the claiming probes wait on before they let go.
class ReleaseSignal {
public:
    // The process id keeps parallel test runs apart and the counter keeps signals within one run
    // apart, as in "QuilletTestRelease1234_1". The name has no spaces, so it reaches the probe as
    // a single argument.
    ReleaseSignal() : name_("QuilletTestRelease" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++count_)) {
        // With manual reset, a single Set lets go every probe that waits, including one that
        // starts waiting later. An auto-reset event would free just one.
        event_ = CreateEventA(nullptr, TRUE, FALSE, name_.c_str());
    }
    // Setting the event first frees probes that still wait when a test leaves early.
    ~ReleaseSignal() {
        Set();
        CloseHandle(event_);
    }
    // A copy would close the same event handle twice.
    ReleaseSignal(const ReleaseSignal&) = delete;
    ReleaseSignal& operator=(const ReleaseSignal&) = delete;
    const std::string& name() const { return name_; }
    void Set() { SetEvent(event_); }

private:
    static inline int count_ = 0;
    std::string name_;
    HANDLE event_;
};

TEST(WinSingleInstance, OfProcessesStartedTogetherExactlyOneIsFirst) {
    ReleaseSignal release;
    std::vector<std::unique_ptr<Child>> probes;
    // All four are started before any answer is read, so that their claims can race.
    for (int i = 0; i < 4; ++i) probes.push_back(StartProbe("claim " + release.name()));

    int first = 0;
    int second = 0;
    // The winner keeps the mutex until the release below. If it let go after answering, a slower
    // probe could truthfully say "first" too and the counts would vary.
    for (auto& probe : probes) {
        ASSERT_TRUE(probe->started());
        const std::string answer = probe->ReadLine();
        if (answer == "first") ++first;
        else if (answer == "second") ++second;
        else ADD_FAILURE() << "probe said '" << answer << "'";
    }
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 3);

    release.Set();
    // The probes must have ended before the claim below, since any of them could still have the
    // mutex open.
    for (auto& probe : probes) EXPECT_EQ(probe->Wait(), 0);

    WinSingleInstance after;
    EXPECT_TRUE(after.Claim()) << "the mutex outlived the copy that held it";
}

TEST(WinSingleInstance, ReleaseLetsTheNextCopyBeFirst) {
    WinSingleInstance instance;
    ASSERT_TRUE(instance.Claim());
    {
        // The inner scope ends this probe before the release, so the next probe's "first" depends
        // on the instance letting go and on nothing else.
        ReleaseSignal release;
        auto probe = StartProbe("claim " + release.name());
        EXPECT_EQ(probe->ReadLine(), "second");
    }
    instance.Release();

    ReleaseSignal release;
    auto probe = StartProbe("claim " + release.name());
    EXPECT_EQ(probe->ReadLine(), "first");
}

TEST(WinSingleInstance, ACopyThatDiedLeavesTheMutexFree) {
    ReleaseSignal release;
    auto probe = StartProbe("claim " + release.name());
    ASSERT_EQ(probe->ReadLine(), "first");
    // The release event is never set before this, so the probe cannot let go by itself. Windows
    // closes the handles of a dead process, and the mutex goes with its last handle.
    probe->Kill();

    WinSingleInstance instance;
    EXPECT_TRUE(instance.Claim());
}

// Another program's object of that name is no copy of ours: the start is refused with a reason
// instead of waiting for a window that never comes. A copy of ours gives no reason.
TEST(WinSingleInstance, NameHeldByAnotherKindOfObjectIsAProblem) {
    // Events and mutexes share one namespace for their names, so a mutex cannot be created while
    // this event exists.
    HANDLE foreign = CreateEventW(nullptr, TRUE, FALSE, InstanceMutexName);
    ASSERT_NE(foreign, nullptr);
    WinSingleInstance instance;
    EXPECT_FALSE(instance.Claim());
    EXPECT_NE(instance.ClaimProblem().find("\"Quillet\" is held by another program"), std::string::npos)
        << instance.ClaimProblem();
    CloseHandle(foreign);

    // Closing the event freed the name. The same instance can now claim it, and the reason left by
    // the failed attempt must be gone.
    EXPECT_TRUE(instance.Claim());
    EXPECT_EQ(instance.ClaimProblem(), "");
    WinSingleInstance second;
    EXPECT_FALSE(second.Claim());
    EXPECT_EQ(second.ClaimProblem(), "");
}

// Another program's mutex of that name: a mutex, so it passes for a copy of ours, but no window
// ever answers. The start says so instead of ending in silence.
TEST(WinSingleInstance, AMutexNoCopyAnswersForIsAProblem) {
    HANDLE foreign = CreateMutexW(nullptr, TRUE, InstanceMutexName);
    ASSERT_NE(foreign, nullptr);
    WinSingleInstance instance(200);
    EXPECT_FALSE(instance.Claim());
    EXPECT_EQ(instance.ClaimProblem(), "") << "a mutex is taken for a running copy at first";
    // The claim alone cannot tell a foreign mutex from a running copy. The problem shows up only
    // here, when no window answers.
    instance.SendActivation();
    EXPECT_EQ(instance.ActivationProblem(),
              "Quillet was not started: the name \"Quillet\" is held by another program, and no running Quillet "
              "answered.");
    CloseHandle(foreign);
}

// The first copy: holds the mutex and counts the activations its window acts on.
struct FirstCopy {
    // A failed claim is only recorded, so tests that depend on it must check claimed themselves.
    FirstCopy() {
        claimed = instance.Claim();
        // The callback keeps a pointer to this object, so a FirstCopy must not be copied or moved
        // while it listens.
        instance.Listen([this](const ActivationToken&) { ++activations; });
    }
    WinSingleInstance instance;
    bool claimed = false;
    int activations = 0;
};

TEST(WinSingleInstance, SecondCopyWakesTheFirstOnceAndEnds) {
    FirstCopy first;
    ASSERT_TRUE(first.claimed);
    ASSERT_NE(first.instance.window(), nullptr);

    auto second = StartProbe("activate");
    EXPECT_EQ(second->ReadLine(), "looking");
    // The second copy waits for its synchronous message, so our queue is pumped meanwhile.
    EXPECT_EQ(second->Wait(), 0);
    // The posted message may still be queued when the second copy has ended, so it is dispatched
    // before the count is read.
    DrainMessages();
    EXPECT_EQ(first.activations, 1) << "the posted copy, and only it, is acted on";
}

TEST(WinSingleInstance, SecondCopyWaitsForAWindowThatComesLate) {
    WinSingleInstance instance;
    ASSERT_TRUE(instance.Claim());
    int activations = 0;

    auto second = StartProbe("activate");
    // Reading this line before Listen makes sure the second copy is already running while no
    // window exists yet.
    ASSERT_EQ(second->ReadLine(), "looking");
    instance.Listen([&](const ActivationToken&) { ++activations; });
    EXPECT_EQ(second->Wait(), 0);
    DrainMessages();
    EXPECT_EQ(activations, 1);
}

// Counts in the window's own user data, which starts at zero, so the test can read the number back
// from the handle without a global.
LRESULT CALLBACK DecoyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == ActivationMessage) {
        SetWindowLongPtrA(window, GWLP_USERDATA, GetWindowLongPtrA(window, GWLP_USERDATA) + 1);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST(WinSingleInstance, AnotherProgramsWindowWithTheSameTitleIsLeftAlone) {
    ASSERT_TRUE(EnsureWindowClass(L"QuilletTestDecoy", &DecoyProc));
    // Say, a file manager showing a folder named "Quillet".
    HWND decoy = CreateWindowExW(0, L"QuilletTestDecoy", ActivationWindowTitle, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                 ModuleInstance(), nullptr);
    ASSERT_NE(decoy, nullptr);

    // The decoy exists before the real window, so a second copy that searched by title alone could
    // find the wrong one.
    FirstCopy first;
    ASSERT_TRUE(first.claimed);
    auto second = StartProbe("activate");
    EXPECT_EQ(second->Wait(), 0);
    DrainMessages();

    EXPECT_EQ(first.activations, 1);
    // DrainMessages dispatched this window's messages too, as both belong to the test's thread, so
    // zero means that neither a sent nor a posted activation came here.
    EXPECT_EQ(GetWindowLongPtrA(decoy, GWLP_USERDATA), 0);
    DestroyWindow(decoy);
}

struct PostedRow {
    const char* name;
    WPARAM word;
    LPARAM value;
    // How often the callback must run for this one message.
    int activations;
};

class WinActivationCheck : public ::testing::TestWithParam<PostedRow> {};

TEST_P(WinActivationCheck, OnlyTheRightCheckValuesAreActedOn) {
    FirstCopy first;
    // Posting straight to the window, without a probe, lets each row choose the exact values that
    // arrive.
    PostMessageA(first.instance.window(), ActivationMessage, GetParam().word, GetParam().value);
    DrainMessages();
    EXPECT_EQ(first.activations, GetParam().activations);
}

// Only the exact pair counts. The last two rows set one bit above the check value: bit 40 vanishes
// if the long is cut to 32 bits, and bit 16 if the word is cut to 16 bits, so a comparison after
// such a cut would wrongly accept them.
INSTANTIATE_TEST_SUITE_P(
    Win, WinActivationCheck,
    ::testing::Values(
        PostedRow{"Both", ActivationWordCheck, static_cast<LPARAM>(ActivationLongCheck), 1},
        PostedRow{"WrongWord", ActivationWordCheck + 1, static_cast<LPARAM>(ActivationLongCheck), 0},
        PostedRow{"WrongLong", ActivationWordCheck, static_cast<LPARAM>(ActivationLongCheck ^ 1u), 0},
        PostedRow{"Swapped", ActivationLongCheck, static_cast<LPARAM>(ActivationWordCheck), 0},
        PostedRow{"LongWithHighBits", ActivationWordCheck,
                  static_cast<LPARAM>((std::uint64_t{1} << 40) | ActivationLongCheck), 0},
        PostedRow{"WordWithHighBits", (WPARAM{1} << 16) | ActivationWordCheck,
                  static_cast<LPARAM>(ActivationLongCheck), 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WinSingleInstance, SentActivationIsNotActedOn) {
    FirstCopy first;
    HWND window = first.instance.window();
    std::atomic<bool> sent{false};
    // A send from the window's own thread would call its procedure directly. From another thread
    // it blocks until this thread handles messages, as it does for a second process, hence the
    // pumping below.
    std::thread sender([&] {
        // These are the values the "Both" row accepts when posted, so a count of zero can only
        // come from the way the message arrived.
        SendMessageA(window, ActivationMessage, ActivationWordCheck, static_cast<LPARAM>(ActivationLongCheck));
        sent = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return sent.load(); }));
    sender.join();
    DrainMessages();
    EXPECT_EQ(first.activations, 0);
}

TEST(WinSingleInstance, ReleaseTakesTheWindowAway) {
    FirstCopy first;
    // The handle is kept from before the release so that IsWindow can be asked about that very
    // window.
    HWND window = first.instance.window();
    first.instance.Release();
    EXPECT_FALSE(IsWindow(window));
    // This search covers other processes' windows too, so the check also fails while a running
    // copy has such a window open.
    EXPECT_EQ(FindWindowW(ActivationWindowClass, ActivationWindowTitle), nullptr);
}

} // namespace
} // namespace quillet
