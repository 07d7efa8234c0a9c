#include "platform/linux/DesktopLauncher.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QProcess>

#include <filesystem>
#include <system_error>

namespace quillet {

namespace fs = std::filesystem;

namespace {

const QString UrlOpener = QStringLiteral("xdg-open");

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

fs::path Absolute(const std::string& path) {
    std::error_code ec;
    fs::path abs = fs::absolute(fs::path(path), ec);
    if (ec) abs = fs::path(path);
    return abs.lexically_normal();
}

QString LocalPath(const fs::path& p) { return QFile::decodeName(QByteArray::fromStdString(p.string())); }

} // namespace

std::optional<std::string> BrowserAddress(std::string_view target) {
    const std::string_view t = Trim(target);
    if (t.empty()) return std::nullopt;
    if (t.front() == '/' || t.front() == '~' || t.front() == '.' || t.front() == '\\') return std::nullopt;

    std::size_t i = 0;
    if (IsAlpha(t[0])) {
        while (i < t.size() && (IsAlpha(t[i]) || IsDigit(t[i]) || t[i] == '+' || t[i] == '-' || t[i] == '.')) ++i;
    }
    if (i > 0 && i < t.size() && t[i] == ':') {
        std::string scheme;
        for (char c : t.substr(0, i)) scheme += Lower(c);
        if (scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "mailto") return std::string(t);
        const std::string_view rest = t.substr(i + 1);
        // "host:8080/path" is a host and a port, not a scheme.
        if (!rest.empty() && !IsDigit(rest.front())) return std::nullopt;
    }
    return "http://" + std::string(t);
}

std::string FileUri(std::string_view absolutePath) {
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (char ch : absolutePath) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsAlpha(ch) || IsDigit(ch) || ch == '-' || ch == '.' || ch == '_' || ch == '~' || ch == '/') {
            uri += ch;
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

bool DesktopLauncher::SpawnDetached(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

DesktopLauncher::DesktopLauncher(QDBusConnection bus, Spawn spawn) : bus_(std::move(bus)), spawn_(std::move(spawn)) {}

void DesktopLauncher::OpenTarget(const std::string& target) {
    if (const auto address = BrowserAddress(target)) spawn_(UrlOpener, {QString::fromLocal8Bit(*address)});
}

void DesktopLauncher::OpenPage(const std::string& address) {
    OpenTarget(address);
}

void DesktopLauncher::OpenDocument(const std::string& path, ShowMode) {
    if (path.empty()) return;
    spawn_(UrlOpener, {LocalPath(Absolute(path))});
}

void DesktopLauncher::RevealFile(const std::string& path) {
    if (path.empty()) return;
    const fs::path file = Absolute(path);
    const Spawn spawn = spawn_;
    const QString folder = LocalPath(file.parent_path());
    const auto openFolder = [spawn, folder] { spawn(UrlOpener, {folder}); };
    if (!bus_.isConnected()) {
        openFolder();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QString::fromLatin1(FileUri(file.string()))} << QString();
    // Asynchronous: a file manager that is slow to start must not freeze the bar.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, RevealTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [openFolder](QDBusPendingCallWatcher* w) {
        if (w->isError()) openFolder();
        w->deleteLater();
    });
}

} // namespace quillet
