#pragma once
// What the platform tests share: scoped environment variables, private folders, and the real
// programs the tests talk to (an Xvfb server, a private session bus), each torn down at the end.
#include <sys/types.h>

#include <csignal>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace quillet::test {

// Sets (or, with nullopt, unsets) an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// Runs the Qt event loop until `done` holds or `guard` runs out (a hang guard, never a measure).
// Returns `done()` at the end.
bool SpinUntil(const std::function<bool()>& done, std::chrono::milliseconds guard = std::chrono::seconds(30));

// Runs the Qt event loop for a little while, for things that must NOT happen.
void SpinFor(std::chrono::milliseconds time);

// Starts a program with `args` (searched on PATH), stdout and stderr to /dev/null unless `output`
// names a file; waits for it and returns its exit status (-1 when it could not run or was killed).
int RunProgram(const std::vector<std::string>& args, const std::string& output = {});

// Writes `text` to `file` with `mode`.
void WriteFile(const std::filesystem::path& file, const std::string& text, unsigned mode = 0644);
std::string ReadFile(const std::filesystem::path& file);

// A child process started with posix_spawnp; killed (SIGKILL) and reaped at the end if still running.
class Child {
public:
    Child() = default;
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    bool Start(const std::vector<std::string>& args, int keepFd = -1, int stdoutFd = -1);
    pid_t pid() const { return pid_; }
    // Waits for the child to end: its exit status, or -1 when a signal ended it.
    int Wait();
    // Without waiting: the exit status (-1 for a signal) once the child has ended, else nullopt.
    std::optional<int> Ended();
    // Sends `signal` and reaps the child.
    void Stop(int signal = SIGTERM);

private:
    pid_t pid_ = -1;
};

// An X server of our own on a free display, gone at the end.
class Xvfb {
public:
    Xvfb();
    bool ok() const { return !display_.empty(); }
    const std::string& display() const { return display_; } // ":N"
    // The server goes away, as at the end of the session.
    void Stop() { child_.Stop(SIGTERM); }

private:
    Child child_;
    std::string display_;
};

// A private session bus (dbus-daemon --session), gone at the end.
class SessionBus {
public:
    SessionBus();
    bool ok() const { return !address_.empty(); }
    const std::string& address() const { return address_; }

private:
    Child child_;
    std::string address_;
};

// A bus address that takes connections and never says a word, as a hung session bus.
class SilentBus {
public:
    explicit SilentBus(const std::filesystem::path& socket);
    ~SilentBus();
    SilentBus(const SilentBus&) = delete;
    SilentBus& operator=(const SilentBus&) = delete;
    bool ok() const { return ok_; }
    std::string address() const { return "unix:path=" + path_.string(); }

private:
    std::filesystem::path path_;
    int fd_ = -1;
    bool ok_ = false;
};

} // namespace quillet::test
