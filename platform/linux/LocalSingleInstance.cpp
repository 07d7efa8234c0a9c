#include "platform/linux/LocalSingleInstance.h"

#include "platform/ActivationPacket.h"
#include "platform/linux/RuntimeFolder.h"

#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

namespace quillet {

namespace {

using Clock = std::chrono::steady_clock;

bool FillAddress(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// A non-blocking connect: a full backlog or a copy that is not listening yet is retried, never waited on.
int ConnectUntil(const sockaddr_un& addr, Clock::time_point deadline) {
    for (;;) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return -1;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) return fd;
        const int error = errno;
        ::close(fd);
        const bool worthRetry = error == ENOENT || error == ECONNREFUSED || error == EAGAIN || error == EINTR;
        if (!worthRetry || Clock::now() >= deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool SendAll(int fd, const std::uint8_t* data, std::size_t size, Clock::time_point deadline) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, MillisecondsLeft(deadline)) <= 0) return false;
            continue;
        }
        return false;
    }
    return true;
}

// The running copy answers a packet it accepted with one byte; a refused or dropped packet only
// gets the connection closed.
bool WaitForAck(int fd, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, MillisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        std::uint8_t byte = 0;
        const ssize_t n = ::recv(fd, &byte, 1, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return n == 1 && byte == ActivationAck;
    }
}

bool PeerIsUs(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof cred
        && cred.uid == geteuid();
}

// The socket of the copy listening in this process, for the way out through exit(): Qt ends the
// program with exit(1) when the X server goes away, and nothing on main's stack is destroyed then.
// Plain storage, so it outlives every object destroyed at exit. The lock is still ours while the
// handler runs (its descriptor closes only when the process ends), so no other copy owns the name.
struct ListeningSocket {
    char path[sizeof(sockaddr_un::sun_path)] = {};
    pid_t pid = 0;
    dev_t dev = 0;
    ino_t ino = 0;
};
ListeningSocket listening;

void RemoveListeningSocketAtExit() {
    // Only the process that made it (not a child forked to start a program), only the same socket.
    if (listening.path[0] == '\0' || listening.pid != ::getpid()) return;
    struct stat st {};
    if (::lstat(listening.path, &st) == 0 && S_ISSOCK(st.st_mode) && st.st_dev == listening.dev
        && st.st_ino == listening.ino) {
        ::unlink(listening.path);
    }
    listening.path[0] = '\0';
}

void RememberListeningSocket(const std::string& path, const struct stat& st) {
    static const bool registered = std::atexit(RemoveListeningSocketAtExit) == 0;
    if (!registered) return;
    std::memcpy(listening.path, path.c_str(), path.size() + 1); // fits: it was bound
    listening.pid = ::getpid();
    listening.dev = st.st_dev;
    listening.ino = st.st_ino;
}

void ForgetListeningSocket() { listening.path[0] = '\0'; }

} // namespace

LocalSingleInstance::LocalSingleInstance(std::string folder, const std::string& tag, std::string folderProblem)
    : folderProblem_(std::move(folderProblem)) {
    if (!folder.empty()) {
        lockPath_ = folder + "/quillet-" + tag + ".lock";
        socketPath_ = folder + "/quillet-" + tag + ".sock";
    }
}

LocalSingleInstance::~LocalSingleInstance() { Release(); }

bool LocalSingleInstance::Claim() {
    claimProblem_.clear();
    if (lockFd_ >= 0) return true;
    // Without a lock, every later start would make another bar: better none than two.
    if (lockPath_.empty()) {
        claimProblem_ = "no private folder for the lock";
        if (!folderProblem_.empty()) claimProblem_ += " (" + folderProblem_ + ")";
        return false;
    }
    // O_NOFOLLOW and O_NONBLOCK: a link or a pipe put in its place neither leads elsewhere nor
    // blocks us.
    const int fd = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0) {
        claimProblem_ = "cannot open the lock " + lockPath_ + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        ::close(fd);
        claimProblem_ = "the lock " + lockPath_ + " is not a plain file of ours";
        return false;
    }
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        ::close(fd);
        if (error != EWOULDBLOCK) claimProblem_ = "cannot lock " + lockPath_ + ": " + std::strerror(error);
        return false;
    }
    // The descriptor is close-on-exec: programs we start must not inherit the lock.
    lockFd_ = fd;
    return true;
}

void LocalSingleInstance::SendActivation() { SendActivation(SendDeadline, ActivationTokenFromEnvironment()); }

bool LocalSingleInstance::SendActivation(std::chrono::milliseconds deadline, const ActivationToken& token) {
    sockaddr_un addr;
    if (!FillAddress(socketPath_, addr)) return false;
    const Clock::time_point until = Clock::now() + deadline;
    const auto packet = EncodeActivation(token);
    for (;;) {
        const int fd = ConnectUntil(addr, until);
        if (fd < 0) return false;
        const bool delivered = SendAll(fd, packet.data(), packet.size(), until) && WaitForAck(fd, until);
        ::close(fd);
        if (delivered) return true;
        // Turned away (the running copy was busy with other connections): try again while there is time.
        if (Clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// One incoming connection: one packet, read as it comes, never waited for.
class LocalSingleInstance::Connection final : public QObject {
public:
    Connection(LocalSingleInstance& owner, int fd, QObject* parent)
        : QObject(parent), owner_(&owner), fd_(fd), readable_(fd, QSocketNotifier::Read)
    {
        QObject::connect(&readable_, &QSocketNotifier::activated, this, [this] { Take(); });
        // Too slow: nothing happens.
        deadline_.setSingleShot(true);
        QObject::connect(&deadline_, &QTimer::timeout, this, [this] { Close(); });
        deadline_.start(PacketTimeout);
    }

    ~Connection() override { Abandon(); }

    void Take()
    {
        while (fd_ >= 0) {
            // Read one byte past the longest packet, no more: anything longer is not a packet.
            const ssize_t n = ::recv(fd_, packet_.data() + size_, packet_.size() - size_, MSG_DONTWAIT);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return; // the rest comes later
            if (n <= 0) return Close(); // the peer left before a whole packet
            size_ += static_cast<std::size_t>(n);
            const ActivationParse parse = ParseActivation(std::span<const std::uint8_t>(packet_.data(), size_));
            if (parse.status == ActivationParse::Status::Complete) return Answer(parse);
            if (parse.status == ActivationParse::Status::Rejected || size_ > MaxActivationPacketSize) return Close();
        }
    }

    // The listener is going away: drop the connection without counting it back.
    void Abandon()
    {
        owner_ = nullptr;
        Shut();
    }

private:
    void Answer(const ActivationParse& parse)
    {
        if (!parse.tokenUnread) {
            std::uint8_t extra = 0;
            const bool more = size_ > parse.size || ::recv(fd_, &extra, 1, MSG_DONTWAIT | MSG_PEEK) > 0;
            if (more) return Close();
        }
        const std::uint8_t ack = ActivationAck;
        // A fresh socket's send buffer is empty: one byte always fits.
        (void)::send(fd_, &ack, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
        LocalSingleInstance* owner = owner_;
        Close();
        if (owner) owner->Activated(parse.token);
    }

    void Close()
    {
        if (fd_ < 0) return;
        Shut();
        if (owner_) --owner_->connections_;
        owner_ = nullptr;
        deleteLater();
    }

    void Shut()
    {
        deadline_.stop();
        if (fd_ < 0) return;
        readable_.setEnabled(false);
        ::close(fd_);
        fd_ = -1;
    }

    LocalSingleInstance* owner_;
    int fd_;
    QSocketNotifier readable_;
    QTimer deadline_;
    std::array<std::uint8_t, MaxActivationPacketSize + 1> packet_{};
    std::size_t size_ = 0;
};

void LocalSingleInstance::Listen(std::function<void(const ActivationToken&)> onActivation) {
    if (lockFd_ < 0 || listener_) return; // only the holder of the lock listens
    sockaddr_un addr;
    if (!FillAddress(socketPath_, addr)) return;
    // A socket left by a copy that crashed; safe to remove since we hold the lock.
    ::unlink(socketPath_.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    // The folder is the user's own and closed to others; the socket is closed too before anyone
    // is let in, and checked to be what we made.
    struct stat st {};
    const bool ok = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0
        && ::chmod(socketPath_.c_str(), 0600) == 0 && ::lstat(socketPath_.c_str(), &st) == 0
        && S_ISSOCK(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0
        && ::listen(fd, Backlog) == 0;
    if (!ok) {
        ::close(fd);
        return;
    }
    listenFd_ = fd;
    RememberListeningSocket(socketPath_, st);
    listener_ = new QSocketNotifier(fd, QSocketNotifier::Read);
    onActivation_ = std::move(onActivation);
    alive_ = std::make_shared<int>(0);
    QObject::connect(listener_, &QSocketNotifier::activated, listener_, [this] { AcceptPending(); });
}

void LocalSingleInstance::AcceptPending() {
    while (listener_) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                // Out of descriptors or memory: the waiting peer would wake us again at once, so
                // look again a little later instead of spinning.
                listener_->setEnabled(false);
                QTimer::singleShot(RetryAccept, listener_, [notifier = listener_] { notifier->setEnabled(true); });
            }
            return;
        }
        if (connections_ >= MaxConnections || !PeerIsUs(fd)) {
            ::close(fd);
            continue;
        }
        ++connections_;
        // The packet may be there already.
        (new Connection(*this, fd, listener_))->Take();
    }
}

// Run outside the socket's handling, where the callback may do anything (even release us).
void LocalSingleInstance::Activated(const ActivationToken& token) {
    std::weak_ptr<int> alive = alive_;
    QMetaObject::invokeMethod(listener_, [alive, this, token] {
        if (!alive.expired() && onActivation_) onActivation_(token);
    }, Qt::QueuedConnection);
}

bool LocalSingleInstance::Listening() const { return listener_ != nullptr; }

void LocalSingleInstance::Release() {
    alive_.reset();
    if (listener_) {
        listener_->setEnabled(false);
        // Connections still open refer to us: they go with the listener, uncounted.
        for (Connection* c : listener_->findChildren<Connection*>()) c->Abandon();
        ::close(listenFd_);
        listenFd_ = -1;
        ::unlink(socketPath_.c_str()); // we still hold the lock here
        ForgetListeningSocket();
        listener_->deleteLater();
        listener_ = nullptr;
    }
    connections_ = 0;
    onActivation_ = nullptr;
    if (lockFd_ >= 0) {
        ::close(lockFd_);
        lockFd_ = -1;
    }
}

ActivationToken ActivationTokenFromEnvironment() {
    // A Wayland compositor's token first: under Xwayland both may be set, and it is the one the
    // desktop is waiting for.
    for (const auto& [name, kind] : {std::pair{"XDG_ACTIVATION_TOKEN", ActivationToken::Kind::XdgActivation},
                                     std::pair{"DESKTOP_STARTUP_ID", ActivationToken::Kind::StartupId}}) {
        const char* value = std::getenv(name);
        if (value != nullptr && IsWellFormedActivationToken(value)) return ActivationToken{kind, value};
    }
    return {};
}

std::unique_ptr<SingleInstance> CreateSingleInstance() {
    std::string problem;
    std::string folder = UserRuntimeFolder(&problem);
    return std::make_unique<LocalSingleInstance>(std::move(folder), SessionTag(), std::move(problem));
}

} // namespace quillet
