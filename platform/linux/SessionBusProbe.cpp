/*
 * Finds out whether the session bus takes a connection but then stays mute, and if so replaces its
 * address in the environment. SessionBusSilent walks the address list, turns an entry into a
 * socket address with UnixAddress and puts the opening of the D-Bus handshake to it with Ask; the
 * first entry that does not refuse settles the result. One deadline, fixed at the start, covers
 * connecting and waiting for all entries together.
 */
#include "platform/linux/SessionBusProbe.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <algorithm>

namespace quillet {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as waiting without end; a deadline already
// passed gives 0, a mere look.
int MillisecondsLeft(Clock::time_point until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

std::string Unescaped(const std::string& value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // An escape needs two characters after the percent sign: "%2f" becomes "/", while a "%"
        // nearer the end is kept as it is.
        if (value[i] == '%' && i + 2 < value.size()) {
            out += static_cast<char>(std::strtol(value.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}

// The socket address of a "unix:" entry with path= or abstract=; nullopt for anything else.
std::optional<std::pair<sockaddr_un, socklen_t>> UnixAddress(const std::string& entry) {
    if (entry.rfind("unix:", 0) != 0) return std::nullopt;
    std::size_t start = 5;
    while (start <= entry.size()) {
        const std::size_t end = std::min(entry.find(',', start), entry.size());
        const std::string pair = entry.substr(start, end - start);
        const std::size_t eq = pair.find('=');
        if (eq != std::string::npos) {
            const std::string key = pair.substr(0, eq);
            const std::string value = Unescaped(pair.substr(eq + 1));
            // The two spare bytes leave room for an abstract name's leading null or a path's
            // closing one.
            if ((key == "path" || key == "abstract") && value.size() + 2 <= sizeof(sockaddr_un::sun_path)) {
                sockaddr_un addr{};
                addr.sun_family = AF_UNIX;
                const std::size_t offset = key == "abstract" ? 1 : 0;
                std::memcpy(addr.sun_path + offset, value.data(), value.size());
                // The length must be exact, since each byte counted becomes part of an abstract
                // name. With sun_path at offset 2, the path "/run/bus" gives 2 + 8 + 1 = 11, and
                // an abstract name of 6 characters 2 + 1 + 6 = 9.
                const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + value.size() +
                                                           (key == "path" ? 1 : 0));
                return std::make_pair(addr, length);
            }
        }
        start = end + 1;
    }
    return std::nullopt;
}

enum class Answer { Refused, Answered, Silent };

Answer Ask(const sockaddr_un& addr, socklen_t length, Clock::time_point until) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return Answer::Refused;
    Answer answer = Answer::Refused;
    pollfd p{fd, POLLOUT, 0};
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), length) == 0 ||
                           ((errno == EINPROGRESS || errno == EAGAIN) && ::poll(&p, 1, MillisecondsLeft(until)) == 1 &&
                            (p.revents & POLLOUT) != 0);
    if (connected) {
        // The client's first byte, then AUTH EXTERNAL with our uid: a live bus answers at once
        // (OK or REJECTED), whatever it makes of us.
        char uid[32];
        std::snprintf(uid, sizeof uid, "%u", static_cast<unsigned>(::getuid()));
        // The length is given because the literal starts with a null byte, which would otherwise
        // end it: 1 + 14 characters.
        std::string hello("\0AUTH EXTERNAL ", 15);
        // EXTERNAL wants the characters of the decimal uid in hex: 1000 is sent as 31303030.
        for (const char* c = uid; *c != '\0'; ++c) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(*c));
            hello += hex;
        }
        hello += "\r\n";
        answer = Answer::Silent;
        if (::send(fd, hello.data(), hello.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(hello.size())) {
            pollfd in{fd, POLLIN, 0};
            if (::poll(&in, 1, MillisecondsLeft(until)) == 1) answer = Answer::Answered; // a line, or the end
        } else {
            answer = Answer::Refused;
        }
    }
    ::close(fd);
    return answer;
}

} // namespace

bool SessionBusSilent(const std::string& address, std::chrono::milliseconds bound) {
    const Clock::time_point until = Clock::now() + bound;
    std::size_t start = 0;
    while (start < address.size()) {
        const std::size_t end = std::min(address.find(';', start), address.size());
        const std::string entry = address.substr(start, end - start);
        start = end + 1;
        if (entry.empty()) continue;
        const auto socketAddress = UnixAddress(entry);
        // This also covers a unix entry with no path or abstract key, or with a name too long for
        // sun_path.
        if (!socketAddress) return false; // another transport: libdbus's to try
        switch (Ask(socketAddress->first, socketAddress->second, until)) {
        case Answer::Answered:
            return false;
        case Answer::Silent:
            return true;
        case Answer::Refused:
            break; // libdbus goes on to the next entry too
        }
    }
    return false;
}

void SetAsideASilentSessionBus(std::chrono::milliseconds bound) {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && SessionBusSilent(address, bound)) {
        // Printed before the variable is replaced, since address points into the environment and
        // may not outlive setenv.
        std::fprintf(stderr, "quillet: the session bus at %s does not answer; going on without it\n", address);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    }
}

} // namespace quillet
