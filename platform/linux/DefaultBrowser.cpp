/*
 * Turns the desktop's default browser into a program and arguments that open a private window. The
 * id printed by xdg-settings is looked up in the applications folders, the entry's Exec value is
 * read and split into arguments, and the switch of the browser's family goes on the end. A step
 * that fails ends the chain, so the caller gets a whole command or none. Nothing is kept between
 * calls: environment, folders and entry are read anew each time.
 */
#include "platform/linux/DefaultBrowser.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "core/BrowserFamily.h"

namespace quillet {

namespace fs = std::filesystem;

namespace {

constexpr int XdgSettingsTimeoutMs = 5000;
// In bytes, so 1 MiB; DesktopEntryExec refuses a larger file before it opens it.
constexpr std::uintmax_t DesktopEntryLimit = 1 << 20;

bool IsFieldCode(char c) {
    return std::string_view("fFuUdDnNickvm").find(c) != std::string_view::npos;
}

// Field codes are dropped; "%%" is a percent sign. An argument made only of codes goes away.
std::optional<std::string> WithoutFieldCodes(const std::string& arg) {
    std::string out;
    bool hadCode = false;
    for (std::size_t i = 0; i < arg.size(); ++i) {
        // A percent sign that is last, or stands before a letter that is no code, is kept as it
        // is: "100%" stays "100%", while "--url=%u" becomes "--url=".
        if (arg[i] == '%' && i + 1 < arg.size()) {
            if (arg[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (IsFieldCode(arg[i + 1])) {
                hadCode = true;
                ++i;
                continue;
            }
        }
        out += arg[i];
    }
    // An argument that was empty from the start, written as "" in the entry, held no code and is
    // kept.
    if (hadCode && out.empty()) return std::nullopt;
    return out;
}

std::string Trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(first, last - first + 1));
}

// The string escapes of a desktop entry value.
std::string Unescaped(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            switch (value[++i]) {
            case 's': out += ' '; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case '\\': out += '\\'; break;
            // An unknown escape keeps its backslash, so a \" or \$ is still there for SplitExec to
            // undo inside quotes.
            default:
                out += '\\';
                out += value[i];
                break;
            }
        } else {
            out += value[i];
        }
    }
    return out;
}

fs::path EnvFolder(const char* name, const fs::path& fallback) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] == '/') return fs::path(value);
    return fallback;
}

} // namespace

std::optional<std::vector<std::string>> SplitExec(std::string_view exec) {
    std::vector<std::string> raw;
    std::size_t i = 0;
    while (i < exec.size()) {
        if (exec[i] == ' ' || exec[i] == '\t') {
            ++i;
            continue;
        }
        std::string arg;
        // A quote opens a quoted argument only where the argument starts. Inside it blanks are
        // kept, and a backslash is dropped before a quote, a backtick, a dollar sign or another
        // backslash: "a\$b c" gives the one argument a$b c.
        if (exec[i] == '"') {
            ++i;
            bool closed = false;
            while (i < exec.size()) {
                const char c = exec[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && i < exec.size() && std::string_view("\"`$\\").find(exec[i]) != std::string_view::npos)
                    arg += exec[i++];
                else
                    arg += c;
            }
            if (!closed) return std::nullopt;
        } else {
            while (i < exec.size() && exec[i] != ' ' && exec[i] != '\t') arg += exec[i++];
        }
        raw.push_back(std::move(arg));
    }
    std::vector<std::string> args;
    // Marks and codes are dropped only after the split, so each is judged as a whole argument:
    // firefox @@u %u @@ leaves just firefox.
    for (const std::string& arg : raw) {
        if (arg == "@@" || arg == "@@u") continue;
        if (std::optional<std::string> kept = WithoutFieldCodes(arg)) args.push_back(std::move(*kept));
    }
    // The first argument is the program to start, so callers may use front() unchecked on a
    // returned list.
    if (args.empty() || args.front().empty()) return std::nullopt;
    return args;
}

std::optional<std::string> DesktopEntryExec(const fs::path& file) {
    std::error_code ec;
    // The type is checked first, so a folder or a pipe is never opened. When the size cannot be
    // read, `ec` is set and the file is refused too.
    if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) > DesktopEntryLimit || ec) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    bool inEntry = false;
    while (std::getline(in, line)) {
        const std::string text = Trimmed(line);
        if (text.empty() || text[0] == '#') continue;
        if (text[0] == '[') {
            // Other groups, such as those for desktop actions, may have an Exec of their own; it
            // must not be taken for the main one.
            inEntry = text == "[Desktop Entry]";
            continue;
        }
        if (!inEntry) continue;
        const auto eq = text.find('=');
        if (eq == std::string::npos || Trimmed(std::string_view(text).substr(0, eq)) != "Exec") continue;
        // Trimmed before the escapes are undone, so a \s at either end survives as a blank. The
        // first Exec of the group wins.
        return Unescaped(Trimmed(std::string_view(text).substr(eq + 1)));
    }
    return std::nullopt;
}

std::vector<fs::path> ApplicationFolders() {
    std::vector<fs::path> folders;
    const char* home = std::getenv("HOME");
    // Without HOME this stays empty, and the user's folder is left out unless XDG_DATA_HOME is an
    // absolute path.
    const fs::path homeData = home != nullptr ? fs::path(home) / ".local/share" : fs::path();
    const fs::path dataHome = EnvFolder("XDG_DATA_HOME", homeData);
    if (!dataHome.empty()) folders.push_back(dataHome / "applications");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string_view list = dirs != nullptr && dirs[0] != '\0' ? dirs : "/usr/local/share:/usr/share";
    while (!list.empty()) {
        const auto colon = list.find(':');
        const std::string_view dir = list.substr(0, colon);
        // Empty and relative parts of the list are skipped. After the last colon `colon` is npos,
        // and substr then takes all that is left.
        if (!dir.empty() && dir[0] == '/') folders.push_back(fs::path(std::string(dir)) / "applications");
        if (colon == std::string_view::npos) break;
        list.remove_prefix(colon + 1);
    }
    return folders;
}

std::optional<fs::path> FindDesktopEntry(std::string_view id, const std::vector<fs::path>& folders) {
    // Joined to a folder, such an id would name the folder itself or something that does not lie
    // directly in it.
    if (id.empty() || id.find('/') != std::string_view::npos || id == "." || id == "..") return std::nullopt;
    std::error_code ec;
    for (const fs::path& folder : folders) {
        const fs::path direct = folder / std::string(id);
        if (fs::is_regular_file(direct, ec)) return direct;
        // "vendor-app.desktop" may be "vendor/app.desktop".
        std::string rest(id);
        fs::path sub = folder;
        // Each round turns the first dash left into a folder: a-b-c.desktop is tried as
        // a/b-c.desktop, then as a/b/c.desktop. All spellings are tried in one folder before the
        // next, so the more important folder wins.
        for (auto dash = rest.find('-'); dash != std::string::npos && dash > 0; dash = rest.find('-')) {
            sub /= rest.substr(0, dash);
            rest = rest.substr(dash + 1);
            if (rest.empty()) break;
            if (fs::is_regular_file(sub / rest, ec)) return sub / rest;
        }
    }
    return std::nullopt;
}

std::optional<PrivateWindowCommand> PrivateWindowCommandFor(std::string_view id, const std::vector<fs::path>& folders) {
    const std::optional<fs::path> entry = FindDesktopEntry(id, folders);
    if (!entry) return std::nullopt;
    const std::optional<std::string> exec = DesktopEntryExec(*entry);
    if (!exec) return std::nullopt;
    std::optional<std::vector<std::string>> args = SplitExec(*exec);
    if (!args) return std::nullopt;
    const std::string_view switchText = PrivateWindowSwitch(BrowserFamilyOf(args->front(), id));
    // Without a switch the command would open an ordinary window, so no command is given.
    if (switchText.empty()) return std::nullopt;
    PrivateWindowCommand command;
    command.program = args->front();
    command.arguments.assign(args->begin() + 1, args->end());
    // The switch goes last because the caller appends the address after these arguments.
    command.arguments.emplace_back(switchText);
    return command;
}

std::string DefaultBrowserEntry() {
    QProcess settings;
    settings.start(QStringLiteral("xdg-settings"), {QStringLiteral("get"), QStringLiteral("default-web-browser")});
    // Also false when xdg-settings could not be started. The calling thread is held meanwhile; the
    // short second wait lets the killed process be collected.
    if (!settings.waitForFinished(XdgSettingsTimeoutMs)) {
        settings.kill();
        settings.waitForFinished(1000);
        return {};
    }
    if (settings.exitStatus() != QProcess::NormalExit || settings.exitCode() != 0) return {};
    const std::string out = settings.readAllStandardOutput().toStdString();
    return Trimmed(std::string_view(out).substr(0, out.find('\n')));
}

std::optional<PrivateWindowCommand> DefaultPrivateWindowCommand() {
    const std::string id = DefaultBrowserEntry();
    if (id.empty()) return std::nullopt;
    return PrivateWindowCommandFor(id, ApplicationFolders());
}

} // namespace quillet
