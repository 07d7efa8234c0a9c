#pragma once
// One bar per session on Linux: flock() on a file in the user's runtime folder decides who is
// first; the first listens on a user-only local socket beside it for the activation packet.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/SingleInstance.h"

class QSocketNotifier;

namespace quillet {

class LocalSingleInstance final : public SingleInstance {
public:
    // How long a second copy keeps trying: the first may hold the lock but not listen yet.
    static constexpr std::chrono::milliseconds SendDeadline{2000};
    // How long the receiver waits for a connection's packet before dropping it.
    static constexpr std::chrono::milliseconds PacketTimeout{2000};
    // Connections served at once; more are closed at once.
    static constexpr int MaxConnections = 16;
    // Peers waiting to be accepted.
    static constexpr int Backlog = 64;
    // How long accepting pauses when the system is out of descriptors.
    static constexpr std::chrono::milliseconds RetryAccept{100};

    // `folder` holds the lock and the socket; `tag` names the session. An empty folder means no
    // safe place was found (`folderProblem` says why): Claim then fails, as if another copy ran.
    LocalSingleInstance(std::string folder, const std::string& tag, std::string folderProblem = {});
    ~LocalSingleInstance() override;
    LocalSingleInstance(const LocalSingleInstance&) = delete;
    LocalSingleInstance& operator=(const LocalSingleInstance&) = delete;

    bool Claim() override;
    std::string ClaimProblem() const override { return claimProblem_; }
    void SendActivation() override;
    void Listen(std::function<void(const ActivationToken&)> onActivation) override;
    void Release() override;

    // True once the running copy has taken the packet (it answers with ActivationAck), within
    // `deadline`; a copy that turns the connection away is tried again until then.
    bool SendActivation(std::chrono::milliseconds deadline, const ActivationToken& token = {});

    bool Listening() const;
    const std::string& LockPath() const { return lockPath_; }
    const std::string& SocketPath() const { return socketPath_; }

private:
    class Connection;
    void AcceptPending();
    void Activated(const ActivationToken& token);

    std::string lockPath_;
    std::string socketPath_;
    std::string folderProblem_;
    std::string claimProblem_;
    int lockFd_ = -1;
    int listenFd_ = -1;
    int connections_ = 0;
    QSocketNotifier* listener_ = nullptr; // parent of the open connections
    std::function<void(const ActivationToken&)> onActivation_;
    std::shared_ptr<int> alive_; // reset on Release: queued work for an old listener is dropped
};

// The token this process was started with: XDG_ACTIVATION_TOKEN, else DESKTOP_STARTUP_ID; none
// when neither is set or well formed.
ActivationToken ActivationTokenFromEnvironment();

} // namespace quillet
