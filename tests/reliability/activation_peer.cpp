// Tries to wake the bar through its local socket with a genuine activation packet, as a second copy
// would, and says how far it got. Run under another user's identity to show the socket is ours only.
//
//   quillet_activation_peer SOCKET
//   prints "refused <errno name>" (exit 3) or "delivered" (exit 0); "failed <what>" (exit 1) otherwise
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/ActivationPacket.h"

int main(int argc, char** argv) {
    if (argc != 2 || std::strlen(argv[1]) >= sizeof(sockaddr_un::sun_path)) {
        std::fprintf(stderr, "usage: %s SOCKET\n", argv[0]);
        return 2;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        std::printf("failed socket %s\n", strerrorname_np(errno));
        return 1;
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, argv[1], std::strlen(argv[1]) + 1);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        std::printf("refused %s\n", strerrorname_np(errno));
        return 3;
    }
    const auto packet = quillet::EncodeActivation();
    if (::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(packet.size())) {
        std::printf("refused %s\n", strerrorname_np(errno));
        return 3;
    }
    ::shutdown(fd, SHUT_WR);
    char byte;
    (void)::recv(fd, &byte, 1, 0); // the bar closes its end once it has judged the packet
    ::close(fd);
    std::printf("delivered\n");
    return 0;
}
