/*
 * Gives the platform tests a controlled surrounding: temporary environment variables, waiting that
 * keeps the Qt event loop running, child processes, small file helpers, and private X and D-Bus
 * servers. Xvfb and SessionBus each start their server through Child and learn where it listens
 * from the first line it writes to a pipe; their display or address is left unset if that fails.
 * Child holds a process id until the process is reaped, and its destructor stops one that is still
 * running. SilentBus needs no process, just a listening socket.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

// Handed to posix_spawnp, so children inherit the variables a ScopedEnv has set at that moment.
extern char** environ;

namespace quillet::test {

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    // Copied before the change, as setenv may invalidate the pointer getenv returned. `old_` stays
    // empty for a variable that was not set, which lets the destructor tell "unset" from "set to
    // an empty string".
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    if (value) ::setenv(name_.c_str(), value->c_str(), 1);
    else ::unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
    if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
    else ::unsetenv(name_.c_str());
}

// `done` is asked once more after the loop, so a condition met in the last round still counts. It
// therefore runs at least twice and must bear repeated calls.
bool SpinUntil(const std::function<bool()>& done, std::chrono::milliseconds guard) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < guard.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Yields the processor to other threads and processes, instead of spinning when no events
        // are pending.
        QThread::msleep(2);
    }
    return done();
}

void SpinFor(std::chrono::milliseconds time) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < time.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
}

// Politely first, so servers tidy up their sockets and lock files; forcefully if that does not do.
Child::~Child() { Stop(SIGTERM); }

bool Child::Start(const std::vector<std::string>& args, int keepFd, int stdoutFd) {
    std::vector<char*> argv;
    // The pointers refer to the strings in `args`, which need to live only until posix_spawnp
    // returns. The first one is the program, looked up on PATH.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // dup2 onto descriptor 1 yields a copy without close-on-exec, so the caller may pass a
    // descriptor that has the flag.
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    else posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    (void)keepFd; // left open by the caller without close-on-exec
    const int rc = ::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // After a failure the content of `pid_` is unspecified; -1 keeps the other methods from
    // waiting for or signalling a stranger.
    if (rc != 0) pid_ = -1;
    return pid_ > 0;
}

int Child::Wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // Once reaped, the id may be reused by the system, so it is forgotten at once.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Empty while the child runs. The exit code is reported once: a later call finds no child and
// returns -1, as does a death by signal.
std::optional<int> Child::Ended() {
    if (pid_ <= 0) return -1;
    int status = 0;
    pid_t r;
    while ((r = ::waitpid(pid_, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (r == 0) return std::nullopt;
    pid_ = -1;
    return r == -1 || !WIFEXITED(status) ? -1 : WEXITSTATUS(status);
}

void Child::Stop(int signal) {
    if (pid_ <= 0) return;
    ::kill(pid_, signal);
    int status = 0;
    // Polls up to 1000 times, 10 ms apart, so the child has about ten seconds to leave before
    // SIGKILL.
    for (int i = 0; i < 1000; ++i) {
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        // An error other than EINTR, such as ECHILD, means there is nothing left to wait for.
        if (r == pid_ || (r < 0 && errno != EINTR)) {
            pid_ = -1;
            return;
        }
        ::usleep(10000);
    }
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

int RunProgram(const std::vector<std::string>& args, const std::string& output) {
    int fd = -1;
    if (!output.empty()) fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Child child;
    const bool started = child.Start(args, -1, fd);
    // The child has its own copy by now. An empty `output` leaves `fd` at -1, which sends the
    // program's output to /dev/null.
    if (fd >= 0) ::close(fd);
    return started ? child.Wait() : -1;
}

void WriteFile(const std::filesystem::path& file, const std::string& text, unsigned mode) {
    {
        // The inner scope flushes and closes the file before chmod, which sets `mode` exactly,
        // unaffected by the umask.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
    }
    ::chmod(file.c_str(), mode);
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

namespace {

// The first line a child writes to `fd`, waiting at most `guard`.
std::string ReadLine(int fd, std::chrono::milliseconds guard) {
    std::string line;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < guard.count()) {
        pollfd p{fd, POLLIN, 0};
        // Waits in slices of 100 ms so the guard is checked again; a timeout or an interrupted
        // poll simply goes round once more.
        if (::poll(&p, 1, 100) <= 0) continue;
        char c;
        const ssize_t n = ::read(fd, &c, 1);
        // End of file or an error before the newline: the partial line is dropped and the result
        // is empty.
        if (n <= 0) break;
        if (c == '\n') return line;
        line += c;
    }
    return {};
}

} // namespace

Xvfb::Xvfb() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    ::fcntl(fds[1], F_SETFD, 0); // the server writes its display number here
    // -noreset: a server whose last client leaves starts over, and turns away or stalls whoever
    // connects meanwhile (a test that checks the server between two of its own clients).
    const bool started = child_.Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp",
                                       "-noreset", "-screen", "0", "640x480x24"},
                                      fds[1]);
    ::close(fds[1]);
    // The parent's write end is closed by now, so a server that dies early gives end of file
    // rather than a 30-second wait. A line "5" becomes display ":5".
    if (started) {
        const std::string number = ReadLine(fds[0], std::chrono::seconds(30));
        if (!number.empty()) display_ = ":" + number;
    }
    ::close(fds[0]);
}

SessionBus::SessionBus() {
    // Our own configuration: no service files, so nothing on the bus but what a test puts there.
    const std::string config = (std::filesystem::temp_directory_path() / ("quillet-bus-" + std::to_string(::getpid()) + ".conf")).string();
    WriteFile(config,
              "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
              "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>\n"
              "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
              "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n",
              0600);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) == 0) {
        // The address goes to standard output, which Start connects to the pipe, so this write end
        // can keep close-on-exec, unlike the one for Xvfb.
        const bool started = child_.Start({"dbus-daemon", "--nofork", "--config-file=" + config, "--print-address=1"}, -1, fds[1]);
        ::close(fds[1]);
        if (started) address_ = ReadLine(fds[0], std::chrono::seconds(30));
        ::close(fds[0]);
    }
    ::unlink(config.c_str()); // read at start-up only
}

SilentBus::SilentBus(const std::filesystem::path& socket) : path_(socket) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socket.c_str());
    // Nothing calls accept: the kernel completes connections into the backlog, so a client gets
    // connected and then hears no answer.
    ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd_, 16) == 0;
}

SilentBus::~SilentBus() {
    if (fd_ >= 0) ::close(fd_);
}

} // namespace quillet::test
