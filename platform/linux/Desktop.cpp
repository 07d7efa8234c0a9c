/*
 * Creates the launcher and the registry reader, and looks up the locale's date format and the
 * place of the running executable.
 */
#include "platform/Desktop.h"

#include "platform/linux/DesktopLauncher.h"
#include "platform/linux/FileRegistry.h"
#include "platform/linux/LocaleDateFormat.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <system_error>

namespace quillet {

std::unique_ptr<Launcher> CreateLauncher() {
    // Only the factory is handed over: the launcher joins the session bus when a file is first
    // revealed, so nothing waits here.
    return std::make_unique<DesktopLauncher>(DesktopLauncher::BusFactory([] { return DesktopLauncher::SessionBusWithin(); }));
}

std::unique_ptr<RegistryReader> CreateRegistryReader() {
    return std::make_unique<FileRegistryReader>(DefaultRegistryFile());
}

ShortDateFormat LocaleShortDateFormat() {
    // Until this call LC_TIME may still be the "C" locale, whatever the environment says.
    std::setlocale(LC_TIME, "");
    const char* pattern = ::nl_langinfo(D_FMT);
    return ShortDateFormatFromLocale(pattern ? pattern : "");
}

std::string ExecutablePath() {
    std::error_code ec;
    std::string path = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    if (ec) return {};
    // The file was replaced (an upgrade) while we run: the kernel marks the old name.
    static constexpr std::string_view Deleted = " (deleted)";
    // A file whose real name ends this way still exists under it, so its name is left whole.
    if (path.size() > Deleted.size() && path.ends_with(Deleted) && ::access(path.c_str(), F_OK) != 0) {
        path.resize(path.size() - Deleted.size());
    }
    return path;
}

std::string ExecutableDir() {
    const std::string path = ExecutablePath();
    const std::size_t slash = path.rfind('/');
    // An empty path, from a failed lookup, ends up here as "./".
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

} // namespace quillet
