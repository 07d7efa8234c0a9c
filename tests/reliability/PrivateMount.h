#pragma once
// A small tmpfs as AppDir, mounted in a mount namespace of this test process only: nobody else sees
// it, and it vanishes with the process even when a test crashes. Needs CAP_SYS_ADMIN (root).
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/TempFolder.h"

namespace quillet::reliability {

class PrivateMount {
public:
    PrivateMount() = default;
    PrivateMount(const PrivateMount&) = delete;
    PrivateMount& operator=(const PrivateMount&) = delete;
    ~PrivateMount() { Unmount(); }

    // Empty on success, otherwise why it could not be done.
    std::string MountTmpfs(const std::string& options) {
        if (!privateNamespace_) {
            if (::unshare(CLONE_NEWNS) != 0) return std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
            // Keep our mounts from propagating to the rest of the system.
            if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
                return std::string("making / private: ") + std::strerror(errno);
            }
            privateNamespace_ = true;
        }
        if (::mount("quillet-test", folder_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            return "mount -t tmpfs -o " + options + ": " + std::strerror(errno);
        }
        mounted_ = true;
        return {};
    }

    std::string RemountReadOnly() {
        if (::mount(nullptr, folder_.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) != 0) {
            return std::string("remount read-only: ") + std::strerror(errno);
        }
        return {};
    }

    void Unmount() {
        if (mounted_ && ::umount2(folder_.path().c_str(), MNT_DETACH) == 0) mounted_ = false;
    }

    const std::filesystem::path& path() const { return folder_.path(); }

private:
    test::TempFolder folder_;
    bool privateNamespace_ = false;
    bool mounted_ = false;
};

// Skips the test, saying why, when the machine does not let us mount.
#define QUILLET_MOUNT_OR_SKIP(mount, options)                                                                 \
    do {                                                                                                     \
        const std::string why = (mount).MountTmpfs(options);                                                 \
        if (!why.empty()) GTEST_SKIP() << "needs a private tmpfs (root with CAP_SYS_ADMIN): " << why;        \
    } while (0)

} // namespace quillet::reliability
