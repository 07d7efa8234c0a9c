#pragma once
// Permission bits stop everyone but root, and the tests run as root on CI: there, a test of an
// unreadable or read-only file runs again, in a new process of the same program, as the
// unprivileged user "nobody". POSIX only.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace quillet::test {

inline constexpr const char* UnprivilegedId = "65534"; // nobody / nogroup

// Not root: returns true, and the caller goes on with the test. As root: runs this test again as
// "nobody" (through setpriv), makes its result this test's result, and returns false: the caller
// returns at once.
inline bool AsUnprivilegedUser() {
    if (::geteuid() != 0) return true;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(info->test_suite_name()) + "." + info->name();
    std::error_code ec;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    if (ec) {
        ADD_FAILURE() << "cannot find this test program to run it as nobody: " << ec.message();
        return false;
    }

    char outName[] = "/tmp/quillet-unprivileged-XXXXXX";
    const int out = ::mkstemp(outName);
    if (out < 0) {
        ADD_FAILURE() << "cannot make a file for the output of the run as nobody: " << std::strerror(errno);
        return false;
    }
    ::unlink(outName);

    const std::string uid = std::string("--reuid=") + UnprivilegedId;
    const std::string gid = std::string("--regid=") + UnprivilegedId;
    const std::string filter = "--gtest_filter=" + name;
    std::vector<std::string> args{"setpriv", uid, gid, "--clear-groups", self, filter};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out, STDERR_FILENO);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, "setpriv", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ::close(out);
        ADD_FAILURE() << "could not start setpriv (util-linux) to run the test as nobody: " << std::strerror(spawned);
        return false;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::string output;
    ::lseek(out, 0, SEEK_SET);
    char buf[4096];
    for (ssize_t n; (n = ::read(out, buf, sizeof buf)) > 0;) output.append(buf, static_cast<std::size_t>(n));
    ::close(out);

    if (!WIFEXITED(status)) {
        ADD_FAILURE() << "the run as nobody ended by signal " << WTERMSIG(status) << ":\n" << output;
    } else if (WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127) {
        ADD_FAILURE() << "setpriv could not run " << self << " as nobody (exit status " << WEXITSTATUS(status)
                      << "):\n" << output;
    } else if (WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "as nobody (exit status " << WEXITSTATUS(status) << "):\n" << output;
    } else if (output.find("[  SKIPPED ] 1 test") != std::string::npos) {
        [&] { GTEST_SKIP() << "skipped as nobody:\n" << output; }();
    } else if (output.find("[  PASSED  ] 1 test.") == std::string::npos) {
        ADD_FAILURE() << "the run as nobody did not run " << name << ":\n" << output;
    }
    return false;
}

} // namespace quillet::test
