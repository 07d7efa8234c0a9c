// One bar per session: the lock, the user-only socket, hostile peers, and many copies at once.
#include "platform/ActivationPacket.h"
#include "platform/SingleInstance.h"
#include "platform/linux/LocalSingleInstance.h"
#include "platform/linux/RuntimeFolder.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace quillet {
namespace {

using namespace std::chrono_literals;
using test::ScopedEnv;
using test::SpinUntil;
using test::TempFolder;

// The tag belonging to DISPLAY=:42. It goes into the file names, as in quillet-x11-_42.lock, so
// copies with the same folder and tag compete for one lock.
constexpr const char* Tag = "x11-_42";

// A peer that speaks raw bytes on the socket.
class RawPeer {
public:
    // Non-blocking, so that connecting fails instead of waiting when the listener's queue is full;
    // the listener runs on this same thread and could not empty the queue meanwhile. Tests ask
    // connected() before relying on the peer.
    explicit RawPeer(const std::string& path) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~RawPeer() { ::close(fd_); }
    bool connected() const { return connected_; }
    // As much as the socket takes without waiting.
    void Send(const std::vector<std::uint8_t>& bytes) {
        // Stops at the first refusal, so of a flood just the part that fits the socket's buffer
        // goes out. MSG_NOSIGNAL turns a connection closed by the listener into an error; without
        // it SIGPIPE would kill the test program.
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
    }
    // Closes one direction: the listener reads the end of the stream, while this side can still
    // receive an answer.
    void EndWriting() { ::shutdown(fd_, SHUT_WR); }
    // True once the other side has closed; `answer` collects whatever it sent before.
    bool ClosedByListener() {
        // Reads until nothing is left. Zero bytes mean an orderly close, and ECONNRESET a listener
        // that closed with our bytes still unread. Other errors, such as EAGAIN on an open but
        // quiet connection, give false, so this can be polled through SpinUntil.
        for (;;) {
            std::uint8_t buf[256];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) {
                answer.insert(answer.end(), buf, buf + n);
                continue;
            }
            if (n == 0 || errno == ECONNRESET || errno == EPIPE) return true;
            return false;
        }
    }
    std::vector<std::uint8_t> answer;

private:
    int fd_ = -1;
    bool connected_ = false;
};

// The shortest valid message: an activation without a token.
std::vector<std::uint8_t> ValidPacket() { return EncodeActivation(); }

// Sends one activation from another thread while this one keeps the event loop going.
class Sender {
public:
    // SendActivation waits for an answer that the listener gives from the event loop of the test's
    // own thread. Called on that thread it would wait for itself, hence a thread of its own.
    Sender(const std::string& folder, std::chrono::milliseconds deadline = 60s)
        : thread_([this, folder, deadline] {
              LocalSingleInstance second(folder, Tag);
              // The result is stored before done_, so whoever sees done() as true reads the final
              // value of delivered().
              delivered_ = second.SendActivation(deadline);
              done_ = true;
          }) {}
    // Joins, so leaving the scope early can take as long as SendActivation still runs, up to its
    // deadline.
    ~Sender() { thread_.join(); }
    bool done() const { return done_; }
    bool delivered() const { return delivered_; }

private:
    std::atomic<bool> done_{false};
    std::atomic<bool> delivered_{false};
    // Declared last: the thread starts in the constructor and writes to both flags, which must be
    // initialised by then.
    std::thread thread_;
};

class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder of mode 0700 for each test, so that neither a real running bar nor another test
        // shares its lock.
        runtime_ = (root_ / "run").string();
        ASSERT_EQ(::mkdir(runtime_.c_str(), 0700), 0);
    }

    // A first copy that holds the lock and listens.
    std::unique_ptr<LocalSingleInstance> Primary() {
        // Claim comes before Listen, as a copy without the lock is refused as a listener. The
        // checks are EXPECTs because gtest's ASSERT macros cannot be used in a function that
        // returns a value.
        auto first = std::make_unique<LocalSingleInstance>(runtime_, Tag);
        EXPECT_TRUE(first->Claim());
        // The handler runs while this thread turns its event loop, so the counter and the list
        // need no lock. It captures the fixture, which outlives the instance held by the test.
        first->Listen([this](const ActivationToken& token) {
            ++activations_;
            tokens_.push_back(token);
        });
        EXPECT_TRUE(first->Listening());
        return first;
    }

    // Waits for the sender to finish and for the handler to have run. With activations_ already at
    // 1 or more, the second condition holds from the start, so tests that send twice check the
    // count themselves.
    bool ActivateOnce() {
        Sender sender(runtime_);
        EXPECT_TRUE(SpinUntil([&] { return sender.done() && activations_ >= 1; }, 60s));
        return sender.delivered();
    }

    TempFolder root_;
    std::string runtime_;
    int activations_ = 0;
    std::vector<ActivationToken> tokens_;
};

// The copies here share one process, so the lock must also keep apart two objects of the same
// program. A plain fcntl record lock would not: it belongs to the process, and second.Claim()
// would succeed.
TEST_F(SingleInstance, TheLockDecidesTheFirstCopy) {
    LocalSingleInstance first(runtime_, Tag);
    LocalSingleInstance second(runtime_, Tag);
    LocalSingleInstance otherSession(runtime_, "x11-_43");
    EXPECT_TRUE(first.Claim());
    EXPECT_FALSE(second.Claim());
    EXPECT_TRUE(otherSession.Claim());
    first.Release();
    EXPECT_TRUE(second.Claim());
}

TEST_F(SingleInstance, OnlyTheHolderOfTheLockListens) {
    auto first = Primary();
    LocalSingleInstance second(runtime_, Tag);
    EXPECT_FALSE(second.Claim());
    // Listen without the lock does not throw; Listening() is the way to learn that it was refused.
    second.Listen([](const ActivationToken&) {});
    EXPECT_FALSE(second.Listening());
}

TEST_F(SingleInstance, SocketAndLockAreTheUsersOnly) {
    auto first = Primary();
    struct stat st {};
    // lstat, so that a symbolic link in the socket's place would be seen as a link and fail
    // S_ISSOCK.
    ASSERT_EQ(::lstat(first->SocketPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // 077 picks the bits of group and others: 0600 & 077 is 0, while 0755 & 077 would leave 055.
    EXPECT_EQ(st.st_mode & 077, 0u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    ASSERT_EQ(::lstat(first->LockPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(SingleInstance, ValidActivationRunsTheHandlerOnce) {
    auto first = Primary();
    EXPECT_TRUE(ActivateOnce());
    // Gives a second, mistaken delivery time to show up before the count is read.
    test::SpinFor(100ms);
    EXPECT_EQ(activations_, 1);
    // activations_ is already 1, so this call waits just for its sender; the count must have
    // reached 2 by the time that sender is done. The && makes sure the sending comes before the
    // comparison.
    EXPECT_TRUE(ActivateOnce() && activations_ == 2);
}

TEST_F(SingleInstance, SocketLeftByACrashIsReplaced) {
    // Must be the very name the instance uses for its socket; with another one the leftover would
    // stand in nobody's way and the test would prove nothing.
    const std::string path = runtime_ + "/quillet-" + Tag + ".sock";
    {
        // A socket whose owner is gone: bound, never unlinked.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
        // bind creates the file and closing the descriptor does not remove it. A later bind to the
        // same path fails with EADDRINUSE until the file is gone, which is what the new copy has
        // to deal with.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::close(fd);
    }
    auto first = Primary();
    EXPECT_TRUE(ActivateOnce());
}

TEST_F(SingleInstance, ReleaseRemovesTheSocketAndFreesTheLock) {
    auto first = Primary();
    const std::string socket = first->SocketPath();
    first->Release();
    EXPECT_FALSE(first->Listening());
    EXPECT_FALSE(std::filesystem::exists(socket));
    LocalSingleInstance next(runtime_, Tag);
    EXPECT_TRUE(next.Claim());
    // Nobody listens now: the sender gives up at its deadline instead of hanging.
    LocalSingleInstance sender(runtime_, Tag);
    // No copy listens and the socket file is gone, so the outcome is false after the 200 ms, not
    // an error thrown at the caller.
    EXPECT_FALSE(sender.SendActivation(200ms));
}

TEST_F(SingleInstance, ReleaseFromTheHandlerIsSafe) {
    auto first = std::make_unique<LocalSingleInstance>(runtime_, Tag);
    ASSERT_TRUE(first->Claim());
    first->Listen([&](const ActivationToken&) {
        ++activations_;
        // Destroys the instance while its own handler is still on the call stack, so after calling
        // the handler the listener may not touch its members. The sender must still get its
        // answer, as ActivateOnce() below expects.
        first.reset();
    });
    EXPECT_TRUE(ActivateOnce());
    EXPECT_EQ(first, nullptr);
    // Turns the event loop a little longer, so that anything still queued for the destroyed
    // instance would come up within this test.
    test::SpinFor(50ms);
}

TEST_F(SingleInstance, TheSecondCopysTokenReachesTheHandler) {
    auto first = Primary();
    const ActivationToken token{ActivationToken::Kind::StartupId, "openbox-42-host-xterm-0_TIME1234"};
    std::atomic<bool> delivered{false};
    // On a thread of its own for the same reason as in Sender: this thread has to serve the
    // listener meanwhile.
    std::thread second([&] { delivered = LocalSingleInstance(runtime_, Tag).SendActivation(60s, token); });
    EXPECT_TRUE(SpinUntil([&] { return activations_ == 1; }, 60s));
    // SpinUntil ends once the handler has run, which may be before the sender has its answer;
    // `delivered` is final after the join.
    second.join();
    EXPECT_TRUE(delivered);
    ASSERT_EQ(tokens_.size(), 1u);
    EXPECT_EQ(tokens_[0], token);
}

// Every packet a copy of ours may send wakes the bar and is answered; a token that is too long or
// not well formed is dropped, nothing else.
struct Wake {
    const char* name;
    std::vector<std::uint8_t> bytes;
    ActivationToken expected;
};

void PrintTo(const Wake& w, std::ostream* os) { *os << w.name; }

// Lays out the token by hand, so that lengths, kinds and characters outside the rules can be sent
// too. After the version at index 6 and the rest of the bare packet come the kind, a zero byte,
// the length with its low byte first, and the value. A length of 60000, 0xEA60, goes out as 0x60,
// 0xEA. Two bytes hold lengths up to 65535.
std::vector<std::uint8_t> WithRawToken(std::uint8_t kind, const std::string& value) {
    auto p = EncodeActivation();
    p[6] = ActivationVersionToken;
    p.push_back(kind);
    p.push_back(0);
    p.push_back(static_cast<std::uint8_t>(value.size()));
    p.push_back(static_cast<std::uint8_t>(value.size() >> 8));
    p.insert(p.end(), value.begin(), value.end());
    return p;
}

class WakingPacket : public SingleInstance, public ::testing::WithParamInterface<Wake> {};

TEST_P(WakingPacket, WakesWithTheTokenItCarries) {
    auto first = Primary();
    RawPeer peer(first->SocketPath());
    ASSERT_TRUE(peer.connected());
    // The peer does not end its writing, so the listener has to tell from the bytes alone when the
    // packet is complete.
    peer.Send(GetParam().bytes);
    EXPECT_TRUE(SpinUntil([&] { return activations_ == 1; }));
    EXPECT_TRUE(SpinUntil([&] { return peer.ClosedByListener(); }));
    // Compared as a whole: one acknowledging byte and nothing after it.
    EXPECT_EQ(peer.answer, std::vector<std::uint8_t>{ActivationAck});
    ASSERT_EQ(tokens_.size(), 1u);
    EXPECT_EQ(tokens_[0], GetParam().expected);
}

// An `expected` of {} means that the bar wakes without a token. LongestToken and OversizeToken lie
// on both sides of the limit: MaxActivationTokenSize characters arrive intact, one more and the
// token is dropped while the activation still counts. A newline or a space inside the value makes
// the token malformed.
INSTANTIATE_TEST_SUITE_P(
    Packets, WakingPacket,
    ::testing::Values(
        Wake{"Bare", EncodeActivation(), {}},
        Wake{"XdgActivationToken", EncodeActivation({ActivationToken::Kind::XdgActivation, "kwin-7f3a"}),
             {ActivationToken::Kind::XdgActivation, "kwin-7f3a"}},
        Wake{"StartupId", EncodeActivation({ActivationToken::Kind::StartupId, "id_TIME99"}),
             {ActivationToken::Kind::StartupId, "id_TIME99"}},
        Wake{"LongestToken", WithRawToken(1, std::string(MaxActivationTokenSize, 'x')),
             {ActivationToken::Kind::XdgActivation, std::string(MaxActivationTokenSize, 'x')}},
        Wake{"OversizeToken", WithRawToken(1, std::string(MaxActivationTokenSize + 1, 'x')), {}},
        Wake{"OversizeTokenFlood", WithRawToken(1, std::string(60000, 'x')), {}},
        Wake{"TokenWithNewline", WithRawToken(2, "id\nDISPLAY=:9"), {}},
        Wake{"TokenWithSpace", WithRawToken(2, "id two"), {}},
        Wake{"EmptyToken", WithRawToken(1, ""), {}},
        Wake{"UnknownKind", WithRawToken(9, "token"), {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Bytes that must not wake the bar, in contrast to Wake, where a bad token still leaves a valid
// activation.
struct Hostile {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool endsWriting; // the peer says it is done; otherwise it just stays
};

void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }

// Keeps the first `size` bytes. Cut(6) ends just before the version at index 6. A size beyond the
// packet's would pad it with zeros instead.
std::vector<std::uint8_t> Cut(std::size_t size) {
    auto p = ValidPacket();
    p.resize(size);
    return p;
}

// Whole valid packets back to back: even a correct first one must not count when more bytes follow
// it on the same connection.
std::vector<std::uint8_t> Repeated(std::size_t times) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < times; ++i) {
        const auto p = ValidPacket();
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

class HostilePeer : public SingleInstance, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostilePeer, IsDroppedWithoutBlockingAValidActivation) {
    auto first = Primary();
    RawPeer peer(first->SocketPath());
    ASSERT_TRUE(peer.connected());
    peer.Send(GetParam().bytes);
    if (GetParam().endsWriting) peer.EndWriting();

    // Served while the hostile connection is still there.
    EXPECT_TRUE(ActivateOnce());
    // The listener closes the hostile connection itself (at the latest when its time is up)
    // and never acknowledges it.
    EXPECT_TRUE(SpinUntil([&] { return peer.ClosedByListener(); }));
    EXPECT_TRUE(peer.answer.empty());
    test::SpinFor(100ms);
    // The one activation is the valid sender's; a second would mean that the hostile bytes had
    // been accepted as well.
    EXPECT_EQ(activations_, 1);
}

// The rows with `false` leave the connection open, so the listener must refuse the bytes or run
// out of patience by itself. TokenCutShort announces six characters, brings "abcde" and then ends,
// so the missing one cannot come any more. Of Flood's 100000 packets just those go out that the
// socket takes without waiting.
INSTANTIATE_TEST_SUITE_P(
    Peers, HostilePeer,
    ::testing::Values(Hostile{"Garbage", std::vector<std::uint8_t>(12, 0xAB), true},
                      Hostile{"GarbageKeptOpen", std::vector<std::uint8_t>(12, 0xAB), false},
                      Hostile{"Empty", {}, true},
                      Hostile{"Silent", {}, false},
                      Hostile{"Half", Cut(6), true},
                      Hostile{"HalfThenSilent", Cut(6), false},
                      Hostile{"OneByteTooMany", [] { auto p = ValidPacket(); p.push_back(0); return p; }(), false},
                      Hostile{"TwoPackets", Repeated(2), false},
                      Hostile{"TokenCutShort", [] { auto p = EncodeActivation({ActivationToken::Kind::StartupId, "abcdef"}); p.pop_back(); return p; }(), true},
                      Hostile{"UnknownVersion", [] { auto p = ValidPacket(); p[6] = 2; return p; }(), false},
                      Hostile{"TokenThenMore", [] { auto p = EncodeActivation({ActivationToken::Kind::StartupId, "abc"}); p.push_back('d'); return p; }(), false},
                      Hostile{"Flood", Repeated(100000), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SingleInstance, ManyConnectionsAtOnceDoNotStopAValidActivation) {
    auto first = Primary();
    std::vector<std::unique_ptr<RawPeer>> crowd;
    // Three times the number of connections the listener handles at once. These peers send
    // nothing, so they hold their places until the listener drops them.
    for (int i = 0; i < 3 * LocalSingleInstance::MaxConnections; ++i) {
        crowd.push_back(std::make_unique<RawPeer>(first->SocketPath()));
    }
    EXPECT_TRUE(ActivateOnce());
    // Polled again and again until the last one is closed; a peer already found closed gives the
    // same answer on the next round.
    EXPECT_TRUE(SpinUntil([&] {
        for (auto& p : crowd) {
            if (!p->ClosedByListener()) return false;
        }
        return true;
    }));
    test::SpinFor(100ms);
    EXPECT_EQ(activations_, 1);
}

// Out of descriptors, a waiting peer cannot be accepted; once there are descriptors again it is
// served, without another peer having to come along.
TEST_F(SingleInstance, PeerWaitingWhileOutOfDescriptorsIsServedLater) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizers' own checks need descriptors, and report errors without them";
#endif
    auto first = Primary();
    // Opened before the limit is lowered, as the peer needs a descriptor itself. The connection is
    // complete as soon as it is queued; accepting it takes a turn of the event loop, which comes
    // no sooner than the SpinFor below.
    RawPeer peer(first->SocketPath());
    ASSERT_TRUE(peer.connected());
    peer.Send(ValidPacket());

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // dup returns the lowest free number. If 0 to 11 are in use it gives 12, and a limit of 12
    // allows numbers up to 11, which are taken: nothing new can be opened, while what is open
    // keeps working.
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit none = saved;
    // Just the soft limit changes. The hard limit stays, so the old value can be restored without
    // privileges.
    none.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    test::SpinFor(300ms);
    // Kept aside so that the limit is lifted again before anything is checked: reporting a failure
    // may itself need a descriptor.
    const int seenWhileOut = activations_;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);

    EXPECT_EQ(seenWhileOut, 0);
    EXPECT_TRUE(SpinUntil([&] { return activations_ == 1; }));
    EXPECT_TRUE(SpinUntil([&] { return peer.ClosedByListener(); }));
    EXPECT_EQ(peer.answer, std::vector<std::uint8_t>{ActivationAck});
}

TEST_F(SingleInstance, PeerOfAnotherUserIsTurnedAway) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    auto first = Primary();
    // Another user can reach the socket only through a door we open for the test: a second name
    // for the same socket in a folder everyone may enter, with the socket opened to all.
    TempFolder door;
    ASSERT_EQ(::chmod(door.path().c_str(), 0755), 0);
    const std::string link = (door / "s").string();
    // A hard link, so both names lead to the same socket; a connection through the new one reaches
    // the listener. This needs both folders on one file system.
    ASSERT_EQ(::link(first->SocketPath().c_str(), link.c_str()), 0);
    // The mode belongs to the socket, not to the name, so the original is opened up as well. What
    // turns the peer away must then be the listener's own check of who is connecting.
    ASSERT_EQ(::chmod(link.c_str(), 0777), 0);

    // The child leaves through _exit, so it runs neither the fixture's clean-up nor gtest's. Its
    // status tells the outcome: 0 turned away, 1 answered, 2 could not change user, 3 could not
    // connect.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group first: once the user id is given up, the right to change the group is gone
        // too.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", link.c_str());
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ::_exit(3);
        const auto p = EncodeActivation();
        // Turned away at once, the packet may not even go out; either way there is no answer.
        if (::send(fd, p.data(), p.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(p.size())) ::_exit(0);
        std::uint8_t ack = 0;
        ::_exit(::recv(fd, &ack, 1, 0) == 1 ? 1 : 0); // 0: closed without an answer
    }
    ASSERT_GT(child, 0);
    int status = -1;
    bool reaped = false;
    // Polls with WNOHANG because the listener needs this thread's event loop to serve the child; a
    // blocking wait could hang both. Once reaped, the child is not waited for again, since a
    // second waitpid would fail.
    EXPECT_TRUE(SpinUntil([&] { return reaped = reaped || ::waitpid(child, &status, WNOHANG) == child; }));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The refused peer must not have harmed the listener for the user's own copies.
    EXPECT_TRUE(ActivateOnce());
    test::SpinFor(100ms);
    EXPECT_EQ(activations_, 1);
}

TEST_F(SingleInstance, CreateSingleInstanceIsPerUserAndPerDisplay) {
    ScopedEnv runtime("XDG_RUNTIME_DIR", runtime_);
    ScopedEnv display("DISPLAY", ":42.0");
    auto first = CreateSingleInstance();
    ASSERT_TRUE(first->Claim());
    {
        // ":42.0" and ":42" are two screen spellings of one display, so the second copy must meet
        // the first one's lock.
        ScopedEnv sameDisplay("DISPLAY", ":42");
        EXPECT_FALSE(CreateSingleInstance()->Claim());
    }
    ScopedEnv otherDisplay("DISPLAY", ":43");
    // Another display gives another tag and so another lock, even in the same runtime folder.
    EXPECT_TRUE(CreateSingleInstance()->Claim());
    EXPECT_TRUE(std::filesystem::exists(runtime_ + "/quillet-x11-_42.lock"));
}

// --- the runtime folder and the session's name

TEST(RuntimeFolder, UsesXdgRuntimeDirWhenItIsPrivateAndOurs) {
    TempFolder root;
    const std::string dir = (root / "run").string();
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
    ScopedEnv env("XDG_RUNTIME_DIR", dir);
    EXPECT_EQ(UserRuntimeFolder(), dir);
}

TEST(RuntimeFolder, FallsBackWhenXdgRuntimeDirCannotBeTrusted) {
    TempFolder root;
    const std::string open = (root / "open").string();
    ASSERT_EQ(::mkdir(open.c_str(), 0755), 0);
    ::chmod(open.c_str(), 0755);
    const std::string fallback = "/tmp/quillet-" + std::to_string(::geteuid());
    // Remembered so that the clean-up at the end leaves a folder alone that was there before the
    // test.
    const bool existed = std::filesystem::exists(fallback);
    // Four values that must lead to the fallback: a folder others can read, a relative path, a
    // path that does not exist, and no value.
    for (std::optional<std::string> value : {std::optional<std::string>(open), std::optional<std::string>("relative/run"),
                                             std::optional<std::string>((root / "missing").string()),
                                             std::optional<std::string>()}) {
        ScopedEnv env("XDG_RUNTIME_DIR", value);
        EXPECT_EQ(UserRuntimeFolder(), fallback) << value.value_or("(unset)");
    }
    struct stat st {};
    ASSERT_EQ(::lstat(fallback.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);
    if (!existed) ::rmdir(fallback.c_str()); // only when empty: someone may be using it
}

TEST(RuntimeFolder, PrivateFolderIsCreatedClosedAndChecked) {
    TempFolder root;
    const std::string fresh = (root / "fresh").string();
    EXPECT_EQ(PrivateFolder(fresh), fresh);
    struct stat st {};
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    // The whole mode is compared, so the owner's own rights are checked too, not just that others
    // have none.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const std::string leaky = (root / "leaky").string();
    ASSERT_EQ(::mkdir(leaky.c_str(), 0700), 0);
    ::chmod(leaky.c_str(), 0777);
    // A folder of our own with too wide a mode is closed and used, not refused. The cases below, a
    // link, a file and another user's folder, are refused with an empty string.
    EXPECT_EQ(PrivateFolder(leaky), leaky);
    ASSERT_EQ(::stat(leaky.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);

    const std::string link = (root / "link").string();
    // The link leads to a folder that was accepted a moment ago, so it is the link itself that is
    // refused, not its target.
    ASSERT_EQ(::symlink(fresh.c_str(), link.c_str()), 0);
    EXPECT_EQ(PrivateFolder(link), "");

    const std::string file = (root / "file").string();
    test::WriteFile(file, "");
    EXPECT_EQ(PrivateFolder(file), "");

    if (::geteuid() == 0) {
        const std::string foreign = (root / "foreign").string();
        ASSERT_EQ(::mkdir(foreign.c_str(), 0700), 0);
        // Giving a folder away takes root, so this case is left out for other users.
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
        EXPECT_EQ(PrivateFolder(foreign), "");
    }
}

TEST(RuntimeFolder, WithoutASafeFolderNoCopyRuns) {
    // An empty folder name stands for "no place found". The third argument is the reason for it,
    // which has to turn up again in ClaimProblem(); without one there must still be some text.
    LocalSingleInstance first("", Tag, "every place was refused");
    LocalSingleInstance second("", Tag);
    EXPECT_FALSE(first.Claim());
    EXPECT_FALSE(second.Claim());
    EXPECT_NE(first.ClaimProblem().find("every place was refused"), std::string::npos) << first.ClaimProblem();
    EXPECT_FALSE(second.ClaimProblem().empty());
    first.Listen([](const ActivationToken&) {});
    EXPECT_FALSE(first.Listening());
    EXPECT_FALSE(second.SendActivation(100ms));
}

// Whatever stands where the lock should be, no copy runs without the lock, and says why; a copy
// that merely finds the lock held says nothing.
struct LockSpot {
    const char* name;
    std::function<void(const std::string& lock, const std::string& folder)> make;
    bool rootOnly;
};

void PrintTo(const LockSpot& spot, std::ostream* os) { *os << spot.name; }

class LockInTheWay : public SingleInstance, public ::testing::WithParamInterface<LockSpot> {};

TEST_P(LockInTheWay, IsRefusedWithAReason) {
    if (GetParam().rootOnly && ::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another user";
    // Built first just to learn the lock's path. The obstacle can still be put there afterwards,
    // because the lock is not taken before Claim.
    LocalSingleInstance instance(runtime_, Tag);
    GetParam().make(instance.LockPath(), runtime_);
    EXPECT_FALSE(instance.Claim());
    // The reason must name the path, so that the user can find what stands in the way.
    EXPECT_NE(instance.ClaimProblem().find(instance.LockPath()), std::string::npos) << instance.ClaimProblem();
    instance.Listen([](const ActivationToken&) {});
    EXPECT_FALSE(instance.Listening());
}

// Opening a link would lock a file elsewhere or, for the dangling one, create it. Opening a pipe
// can wait for a partner that does not come, so this row would also show up as a hang.
INSTANTIATE_TEST_SUITE_P(
    Spots, LockInTheWay,
    ::testing::Values(
        LockSpot{"LinkToAFileElsewhere",
                 [](const std::string& lock, const std::string& folder) {
                     test::WriteFile(folder + "/elsewhere", "", 0600);
                     ASSERT_EQ(::symlink((folder + "/elsewhere").c_str(), lock.c_str()), 0);
                 }, false},
        LockSpot{"DanglingLink",
                 [](const std::string& lock, const std::string& folder) {
                     ASSERT_EQ(::symlink((folder + "/nothing").c_str(), lock.c_str()), 0);
                 }, false},
        LockSpot{"Folder", [](const std::string& lock, const std::string&) { ASSERT_EQ(::mkdir(lock.c_str(), 0700), 0); },
                 false},
        LockSpot{"Pipe", [](const std::string& lock, const std::string&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); },
                 false},
        LockSpot{"FileOfAnotherUser",
                 [](const std::string& lock, const std::string&) {
                     test::WriteFile(lock, "", 0666);
                     ASSERT_EQ(::chown(lock.c_str(), 65534, 65534), 0);
                 }, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SingleInstance, ALockHeldByAnotherCopyIsNoProblem) {
    auto first = Primary();
    LocalSingleInstance second(runtime_, Tag);
    EXPECT_FALSE(second.Claim());
    EXPECT_EQ(second.ClaimProblem(), "");
    first->Release();
    // A refused claim is not final: the same object may try again once the holder has let go.
    EXPECT_TRUE(second.Claim());
    EXPECT_EQ(second.ClaimProblem(), "");
}

// --- the place for the lock, for a user whose /tmp/quillet-<uid> another account made first

// A user id no account has, per test process, and another for the squatter.
uid_t SpareUid() { return static_cast<uid_t>(200000 + ::getpid() % 50000 * 2); }

// Sets up a user whose folder in /tmp already belongs to somebody else, and asks for the runtime
// folder as that user. It takes root to create the folders and give them away.
class ForeignTmpFolder : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two other users";
        uid_ = SpareUid();
        squatted_ = "/tmp/quillet-" + std::to_string(uid_);
        ::rmdir(squatted_.c_str());
        ASSERT_EQ(::mkdir(squatted_.c_str(), 0777), 0) << squatted_ << ": " << std::strerror(errno);
        ASSERT_EQ(::chown(squatted_.c_str(), uid_ + 1, uid_ + 1), 0);
        ::chmod(squatted_.c_str(), 0777);
        // The user must be able to pass through this folder to reach what the tests put into it;
        // writing there stays with root.
        ASSERT_EQ(::chmod(root_.path().c_str(), 0755), 0);
        // A home of a usual length: a socket's address has little room.
        char home[] = "/tmp/qhXXXXXX";
        ASSERT_NE(::mkdtemp(home), nullptr);
        home_ = home;
        // mkdtemp makes the folder for its creator alone, here root, so the user could not enter
        // it without this.
        ASSERT_EQ(::chown(home_.c_str(), uid_, uid_), 0);
    }
    // Also runs when SetUp skipped or stopped half-way. The names are still empty then, and the
    // checks keep the removal from working on an empty path.
    void TearDown() override {
        if (!squatted_.empty()) ::rmdir(squatted_.c_str());
        if (!home_.empty()) std::filesystem::remove_all(home_);
    }

    // UserRuntimeFolder() as our user, in a child: "folder\nproblem".
    std::string FolderAsTheUser() {
        int out[2];
        if (::pipe(out) != 0) return "pipe failed";
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(out[0]);
            // Extra groups go first, then the group, then the user: each step needs root, which
            // the last one gives up. Kept groups could open folders that the real user cannot
            // enter.
            if (::setgroups(0, nullptr) != 0 || ::setgid(uid_) != 0 || ::setuid(uid_) != 0) ::_exit(2);
            std::string problem;
            const std::string text = UserRuntimeFolder(&problem) + "\n" + problem;
            const bool written = ::write(out[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
            ::_exit(written ? 0 : 3);
        }
        ::close(out[1]);
        std::string text;
        char buf[512];
        // Reads to the end of the stream, which comes because the parent has closed its own
        // writing end. Reading goes before waitpid, so a child with much to say cannot block on a
        // full pipe.
        for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
        ::close(out[0]);
        int status = -1;
        ::waitpid(child, &status, 0);
        // The failure text equals no expected folder and does not begin with a newline, so the
        // tests' comparisons fail and show it.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child failed, status " + std::to_string(status);
        return text;
    }

    test::TempFolder root_;
    uid_t uid_ = 0;
    std::string squatted_, home_;
};

TEST_F(ForeignTmpFolder, TheUsersCacheFolderIsUsedInstead) {
    ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
    ScopedEnv cache("XDG_CACHE_HOME", std::nullopt);
    ScopedEnv home("HOME", home_);
    const std::string expected = home_ + "/.cache/quillet";
    // Nothing after the newline: when a place is found, no problem is reported, even though the
    // one in /tmp was refused on the way.
    EXPECT_EQ(FolderAsTheUser(), expected + "\n");
    struct stat st {};
    ASSERT_EQ(::lstat(expected.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, uid_);
    EXPECT_EQ(st.st_mode & 077, 0u);
    // Every copy finds the same place again.
    EXPECT_EQ(FolderAsTheUser(), expected + "\n");
}

TEST_F(ForeignTmpFolder, NoPlaceAtAllIsExplained) {
    const std::string closedHome = (root_ / "closed").string();
    ASSERT_EQ(::mkdir(closedHome.c_str(), 0755), 0); // root's: the user cannot make .cache in it
    ScopedEnv runtime("XDG_RUNTIME_DIR", (root_ / "missing").string());
    ScopedEnv cache("XDG_CACHE_HOME", std::nullopt);
    ScopedEnv home("HOME", closedHome);
    const std::string text = FolderAsTheUser();
    // A leading newline means that the part for the folder is empty. The problem after it must
    // then name the three places that were tried.
    ASSERT_EQ(text.substr(0, 1), "\n") << text;
    EXPECT_NE(text.find("$XDG_RUNTIME_DIR"), std::string::npos) << text;
    EXPECT_NE(text.find(squatted_ + " belongs to another user"), std::string::npos) << text;
    EXPECT_NE(text.find(closedHome + "/.cache/quillet"), std::string::npos) << text;
}

// `x11` and `wayland` are the values of DISPLAY and WAYLAND_DISPLAY; nullopt leaves the variable
// unset.
struct Display {
    std::optional<std::string> x11;
    std::optional<std::string> wayland;
    std::string tag;
};

class SessionTagOf : public ::testing::TestWithParam<Display> {};

TEST_P(SessionTagOf, NamesTheDisplay) {
    ScopedEnv x("DISPLAY", GetParam().x11);
    ScopedEnv w("WAYLAND_DISPLAY", GetParam().wayland);
    EXPECT_EQ(SessionTag(), GetParam().tag);
}

// X11 wins when both are set, and an empty DISPLAY counts as none. The screen number is cut after
// the colon, so "localhost:10.0" becomes "localhost_10", while dots before the colon stay. Slashes
// and colons become underscores because the tag is part of a file name: "../w" gives ".._w", which
// cannot lead out of the folder.
INSTANTIATE_TEST_SUITE_P(
    Displays, SessionTagOf,
    ::testing::Values(Display{":0", std::nullopt, "x11-_0"}, Display{":0.1", std::nullopt, "x11-_0"},
                      Display{"localhost:10.0", "wayland-0", "x11-localhost_10"},
                      Display{"/tmp/.X/org.x:0", std::nullopt, "x11-_tmp_.X_org.x_0"},
                      Display{"", "wayland-1", "wl-wayland-1"}, Display{std::nullopt, "../w", "wl-.._w"},
                      Display{std::nullopt, std::nullopt, "default"}));

// --- whole programs, as the user starts them

struct Probe {
    // Held by pointer because a QProcess can be neither copied nor moved. Its destructor kills a
    // program that is still running, so a failed test leaves none behind.
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QByteArray output;

    void Start(const QStringList& args) {
        process->start(QStringLiteral(SINGLE_INSTANCE_PROBE), args);
    }
    // Looks for a whole line in what has been read so far. A line once seen stays in `output`, so
    // asking again gives the same answer.
    bool Says(const char* line) {
        output += process->readAllStandardOutput();
        return output.split('\n').contains(line);
    }
    int Count(const char* line) {
        output += process->readAllStandardOutput();
        return static_cast<int>(output.split('\n').count(line));
    }
    bool Running() const { return process->state() != QProcess::NotRunning; }
};

class SingleInstancePrograms : public SingleInstance {
protected:
    // The variables are set before a probe is started, as the programs inherit them. They make the
    // probes meet in this test's folder and not in the user's real session.
    void SetUp() override {
        SingleInstance::SetUp();
        runtimeEnv_ = std::make_unique<ScopedEnv>("XDG_RUNTIME_DIR", runtime_);
        displayEnv_ = std::make_unique<ScopedEnv>("DISPLAY", ":42");
    }
    std::unique_ptr<ScopedEnv> runtimeEnv_, displayEnv_;
};

TEST_F(SingleInstancePrograms, TwentyCopiesAtOnceLeaveOneThatIsActivated) {
    constexpr int Copies = 20;
    // The starting signal: the probes report "ready" and wait for this file, so that they go for
    // the lock together instead of in the order they were started.
    const QString go = QString::fromStdString((root_ / "go").string());
    std::vector<Probe> probes(Copies);
    for (Probe& p : probes) p.Start({go});
    ASSERT_TRUE(SpinUntil([&] {
        for (Probe& p : probes) {
            if (!p.Says("ready")) return false;
        }
        return true;
    }, 120s));
    test::WriteFile(go.toStdString(), "");

    ASSERT_TRUE(SpinUntil([&] {
        int running = 0;
        for (Probe& p : probes) running += p.Running() ? 1 : 0;
        return running <= 1;
    }, 120s));
    Probe* primary = nullptr;
    for (Probe& p : probes) {
        if (p.Running()) {
            primary = &p;
            // The one still running is the first copy. The others must have ended by themselves,
            // after handing over their activation.
            continue;
        }
        EXPECT_TRUE(p.Says("sent")) << p.output.toStdString();
        EXPECT_EQ(p.process->exitCode(), 0);
    }
    ASSERT_NE(primary, nullptr);
    EXPECT_TRUE(primary->Says("primary"));
    // Twenty copies make one holder and 19 senders. The wait accepts more than 19; the exact count
    // is checked after the program has ended, when no further line can come.
    EXPECT_TRUE(SpinUntil([&] { return primary->Count("activated") >= Copies - 1; }, 60s));
    // The end of its input is what tells the probe to finish.
    primary->process->closeWriteChannel();
    ASSERT_TRUE(primary->process->waitForFinished(60000));
    EXPECT_EQ(primary->Count("activated"), Copies - 1);
    EXPECT_TRUE(primary->Says("released"));
    EXPECT_EQ(primary->process->exitCode(), 0);
}

// Qt ends the program with exit(1) when the X server goes away: nothing on main's stack is
// destroyed, and the socket must go all the same.
TEST_F(SingleInstancePrograms, ExitFromTheLoopLeavesNoSocket) {
    Probe first;
    first.Start({});
    ASSERT_TRUE(SpinUntil([&] { return first.Says("primary") || !first.Running(); }, 60s))
        << "the probe neither became the first copy nor ended: " << first.output.toStdString();
    ASSERT_TRUE(SpinUntil([&] {
        // The answer does not matter here; the call is made to read new output into the buffer.
        // The path is not known beforehand, so the text is searched for the prefix instead of a
        // whole line.
        first.Says("");
        return first.output.contains("socket ");
    }, 60s)) << "the probe did not say where it listens: " << first.output.toStdString();
    // 7 is the length of "socket " with its space; the path runs from there to the end of the
    // line.
    const QByteArray line = first.output.mid(first.output.indexOf("socket ") + 7).split('\n').front();
    const std::filesystem::path socket = line.toStdString();
    ASSERT_TRUE(std::filesystem::is_socket(socket)) << socket;

    // A byte on its input makes the probe leave through exit(1) from within its event loop, unlike
    // the orderly end on closed input.
    first.process->write("x");
    ASSERT_TRUE(first.process->waitForFinished(60000)) << "the probe did not end on \"x\"";
    EXPECT_EQ(first.process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.process->exitCode(), 1);
    // symlink_status does not follow links, so even a dangling link at this path would count as
    // something left behind.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(socket))) << socket;

    // The next copy finds nothing of the old one in its way.
    Probe next;
    next.Start({});
    ASSERT_TRUE(SpinUntil([&] { return next.Says("primary") || !next.Running(); }, 60s));
    EXPECT_TRUE(next.Says("primary")) << next.output.toStdString();
    next.process->closeWriteChannel();
    EXPECT_TRUE(next.process->waitForFinished(60000));
}

// SIGKILL cannot be caught, so the first copy cleans up nothing. The kernel drops the lock with
// the process, and the next copy has to become the first one in spite of what remains.
TEST_F(SingleInstancePrograms, KilledFirstCopyLeavesNoStaleLock) {
    Probe crashed;
    crashed.Start({});
    ASSERT_TRUE(SpinUntil([&] { return crashed.Says("primary"); }, 60s));
    ::kill(static_cast<pid_t>(crashed.process->processId()), SIGKILL);
    ASSERT_TRUE(crashed.process->waitForFinished(60000));

    Probe next;
    next.Start({});
    ASSERT_TRUE(SpinUntil([&] { return next.Says("primary") || !next.Running(); }, 60s));
    EXPECT_TRUE(next.Says("primary")) << next.output.toStdString();

    // A third program shows that the successor really listens and did not merely take the lock: it
    // must send its activation and end, and the successor must report it.
    Probe second;
    second.Start({});
    ASSERT_TRUE(SpinUntil([&] { return !second.Running(); }, 120s));
    EXPECT_TRUE(second.Says("sent"));
    EXPECT_TRUE(SpinUntil([&] { return next.Says("activated"); }, 60s));
    next.process->closeWriteChannel();
    EXPECT_TRUE(next.process->waitForFinished(60000));
}

} // namespace
} // namespace quillet
