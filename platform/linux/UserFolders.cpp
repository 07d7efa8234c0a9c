#include "platform/UserFolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/Desktop.h"
#include "platform/linux/ConfigHome.h"

namespace quillet {

namespace {

std::string FolderOf(const std::filesystem::path& base) {
    std::string dir = (base / "quillet").string();
    return dir + '/';
}

// Creating a file is the test that holds: permissions, a read-only mount, an ACL, root.
bool FolderWritable(const std::string& dir) {
    std::string name = dir + ".quillet-write-test-XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(name.c_str());
    return true;
}

bool FileExists(const std::string& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Each missing folder on the way is made for the user only, as the base-directory rules ask.
bool CreatePrivateFolder(const std::string& dir) {
    for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
        const std::string part = dir.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && !IsFolder(part)) return false;
        if (slash == std::string::npos || slash + 1 == dir.size()) return true;
    }
}

} // namespace

UserFolderSystem ThisUserFolderSystem() {
    return {FolderOf(ConfigHome()), FolderOf(StateHome()), FolderWritable, FileExists, CreatePrivateFolder};
}

UserFiles LocateUserFiles() { return ChooseUserFiles(ExecutableDir(), ThisUserFolderSystem()); }

} // namespace quillet
