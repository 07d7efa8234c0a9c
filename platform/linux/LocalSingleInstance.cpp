#include "platform/linux/LocalSingleInstance.h"

#include "platform/ActivationPacket.h"
#include "platform/linux/RuntimeFolder.h"

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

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

} // namespace

LocalSingleInstance::LocalSingleInstance(std::string folder, const std::string& tag) {
    if (!folder.empty()) {
        lockPath_ = folder + "/quillet-" + tag + ".lock";
        socketPath_ = folder + "/quillet-" + tag + ".sock";
    }
}

LocalSingleInstance::~LocalSingleInstance() { Release(); }

bool LocalSingleInstance::Claim() {
    if (lockFd_ >= 0) return true;
    // Without a safe place for the lock, a bar that runs beats no bar at all.
    if (lockPath_.empty()) return true;
    const int fd = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return true;
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return !held;
    }
    // The descriptor is close-on-exec: programs we start must not inherit the lock.
    lockFd_ = fd;
    return true;
}

void LocalSingleInstance::SendActivation() { SendActivation(SendDeadline); }

bool LocalSingleInstance::SendActivation(std::chrono::milliseconds deadline) {
    sockaddr_un addr;
    if (!FillAddress(socketPath_, addr)) return false;
    const Clock::time_point until = Clock::now() + deadline;
    const auto packet = EncodeActivation();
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
struct LocalSingleInstance::Connection {
    LocalSingleInstance* owner = nullptr;
    QLocalSocket* socket = nullptr;
    QByteArray packet;
    bool done = false;

    void Take() {
        if (done) return;
        // Read one byte past the packet's size, no more: anything longer is not a packet.
        const qint64 room = static_cast<qint64>(ActivationPacketSize) + 1 - packet.size();
        if (room > 0) packet += socket->read(room);
        const bool tooLong = packet.size() > static_cast<qsizetype>(ActivationPacketSize) || (packet.size() == static_cast<qsizetype>(ActivationPacketSize) && socket->bytesAvailable() > 0);
        if (!tooLong && packet.size() < static_cast<qsizetype>(ActivationPacketSize)) return;
        Settle();
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(packet.constData());
        if (tooLong || !IsValidActivation(std::span<const std::uint8_t>(bytes, ActivationPacketSize))) {
            socket->abort();
            return;
        }
        const char ack = static_cast<char>(ActivationAck);
        socket->write(&ack, 1);
        socket->flush();
        // Run outside the socket's signals, where the callback may do anything.
        std::weak_ptr<int> alive = owner->alive_;
        LocalSingleInstance* target = owner;
        QMetaObject::invokeMethod(owner->server_, [alive, target] {
            if (!alive.expired() && target->onActivation_) target->onActivation_();
        }, Qt::QueuedConnection);
        socket->disconnectFromServer();
    }

    // Too slow, or the peer left before a whole packet: nothing happens.
    void GiveUp() {
        Settle();
        socket->abort();
        socket->deleteLater();
    }

    void Settle() {
        if (done) return;
        done = true;
        --owner->connections_;
    }
};

void LocalSingleInstance::Listen(std::function<void()> onActivation) {
    if (lockFd_ < 0 || server_) return; // only the holder of the lock listens
    auto* server = new QLocalServer;
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a copy that crashed; safe to remove since we hold the lock.
    QLocalServer::removeServer(QString::fromLocal8Bit(socketPath_));
    struct stat st {};
    const bool ok = server->listen(QString::fromLocal8Bit(socketPath_))
        && ::lstat(socketPath_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == geteuid()
        && (st.st_mode & 077) == 0;
    if (!ok) {
        delete server;
        return;
    }
    server_ = server;
    onActivation_ = std::move(onActivation);
    alive_ = std::make_shared<int>(0);
    QObject::connect(server_, &QLocalServer::newConnection, server_, [this] {
        while (server_ && server_->hasPendingConnections()) Accept(server_->nextPendingConnection());
    });
}

void LocalSingleInstance::Accept(QLocalSocket* socket) {
    if (connections_ >= MaxConnections || !PeerIsUs(static_cast<int>(socket->socketDescriptor()))) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    ++connections_;
    auto connection = std::make_shared<Connection>();
    connection->owner = this;
    connection->socket = socket;
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, socket, [connection] { connection->GiveUp(); });
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [connection] { connection->Take(); });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, [connection] { connection->GiveUp(); });
    timer->start(PacketTimeout);
    if (socket->bytesAvailable() > 0) connection->Take();
    if (socket->state() != QLocalSocket::ConnectedState) connection->GiveUp();
}

bool LocalSingleInstance::Listening() const { return server_ && server_->isListening(); }

void LocalSingleInstance::Release() {
    alive_.reset();
    if (server_) {
        server_->close(); // removes the socket file; we still hold the lock here
        server_->disconnect();
        // Connections still open refer to us: silence them, they go with the server.
        for (QTimer* t : server_->findChildren<QTimer*>()) {
            t->stop();
            t->disconnect();
        }
        for (QLocalSocket* s : server_->findChildren<QLocalSocket*>()) {
            s->disconnect();
            s->abort();
        }
        server_->deleteLater();
        server_ = nullptr;
    }
    connections_ = 0;
    onActivation_ = nullptr;
    if (lockFd_ >= 0) {
        ::close(lockFd_);
        lockFd_ = -1;
    }
}

std::unique_ptr<SingleInstance> CreateSingleInstance() {
    return std::make_unique<LocalSingleInstance>(UserRuntimeFolder(), SessionTag());
}

} // namespace quillet
