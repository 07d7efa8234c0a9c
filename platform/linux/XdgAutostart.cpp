#include "platform/linux/XdgAutostart.h"

#include "core/AppError.h"
#include "core/AtomicFile.h"
#include "platform/RunAtLogon.h"
#include "platform/linux/ConfigHome.h"

#include <system_error>

namespace quillet {

std::filesystem::path AutostartFolder() { return ConfigHome() / "autostart"; }

std::filesystem::path AutostartFile() {
    return AutostartFolder() / (std::string(RunAtLogonValueName) + ".desktop");
}

std::string DesktopExecValue(const std::string& program) {
    // First the quoting of the Exec key: inside double quotes, " ` $ and \ take a backslash;
    // a literal % is written %% so that it is not read as a field code.
    std::string quoted = "\"";
    for (char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    // Then the escapes of every string value, which a reader undoes before the quoting.
    std::string value;
    for (char c : quoted) {
        switch (c) {
        case '\\': value += "\\\\"; break;
        case '\n': value += "\\n"; break;
        case '\t': value += "\\t"; break;
        case '\r': value += "\\r"; break;
        default: value += c;
        }
    }
    return value;
}

std::string AutostartEntry(const std::string& program) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Quillet\n"
           "Comment=Desktop search bar\n"
           "Exec=" + DesktopExecValue(program) + "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

void SetRunAtLogon(bool flag, const std::string& executablePath) {
    const std::filesystem::path file = AutostartFile();
    if (!flag) {
        std::error_code ignored; // a failed removal is ignored
        std::filesystem::remove(file, ignored);
        return;
    }
    try {
        std::filesystem::create_directories(file.parent_path());
        WriteFileAtomically(file, AutostartEntry(executablePath));
    } catch (const std::exception&) {
        throw AppError(std::string("Failed to set data for '") + RunAtLogonValueName + "'");
    }
}

} // namespace quillet
