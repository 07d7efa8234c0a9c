#include "platform/linux/DesktopLauncher.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QProcess>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

#include "core/OpenRule.h"
#include <system_error>

namespace quillet {

namespace fs = std::filesystem;

namespace {

const QString UrlOpener = QStringLiteral("xdg-open");

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

fs::path Absolute(const std::string& path) {
    std::error_code ec;
    fs::path abs = fs::absolute(fs::path(path), ec);
    if (ec) abs = fs::path(path);
    return abs.lexically_normal();
}

// "dir/link/../f" is in the folder the kernel finds, not in "dir": the folder part is resolved
// through the file system; the name itself stays (a link found is shown as the link).
fs::path KernelResolved(const std::string& path) {
    std::error_code ec;
    fs::path abs = fs::absolute(fs::path(path), ec);
    if (ec) abs = fs::path(path);
    const fs::path name = abs.filename();
    if (name.empty() || name == "." || name == "..") {
        const fs::path whole = fs::weakly_canonical(abs, ec);
        return ec ? abs.lexically_normal() : whole;
    }
    const fs::path folder = fs::weakly_canonical(abs.parent_path(), ec);
    return ec ? abs.lexically_normal() : folder / name;
}

QString LocalPath(const fs::path& p) { return QFile::decodeName(QByteArray::fromStdString(p.string())); }

} // namespace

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

DesktopLauncher::DesktopLauncher(QDBusConnection bus, Spawn spawn, PrivateBrowser privateBrowser)
    : bus_(std::move(bus)), spawn_(std::move(spawn)), privateBrowser_(std::move(privateBrowser)) {}

DesktopLauncher::DesktopLauncher(BusFactory bus, Spawn spawn, PrivateBrowser privateBrowser)
    : busFactory_(std::move(bus)), bus_(QString()), spawn_(std::move(spawn)), privateBrowser_(std::move(privateBrowser)) {}

// A bus that did not answer in time (or went away) is asked again at the next reveal: one slow
// moment must not cost the file manager for the rest of the run.
QDBusConnection& DesktopLauncher::Bus() {
    if (busFactory_ && !bus_.isConnected()) bus_ = busFactory_();
    return bus_;
}

QDBusConnection DesktopLauncher::SessionBusWithin(int timeoutMs, const BusFactory& join) {
    // Joining sends Hello and waits for the answer, up to 25 s with a bus that accepts the
    // connection and says nothing. The thread may stay blocked after we stop waiting; its
    // connection is then simply not used.
    // While one such thread still waits, no other is started: a bus that never answers costs one
    // thread, however often it is tried.
    static std::atomic<bool> joining{false};
    if (joining.exchange(true)) return QDBusConnection(QString());
    auto joined = std::make_shared<std::promise<QDBusConnection>>();
    std::future<QDBusConnection> connection = joined->get_future();
    try {
        std::thread([joined, join] {
            QDBusConnection bus = join();
            joining = false;
            joined->set_value(std::move(bus));
        }).detach();
    } catch (const std::system_error&) {
        joining = false;
        return QDBusConnection(QString());
    }
    if (connection.wait_for(std::chrono::milliseconds(timeoutMs)) != std::future_status::ready)
        return QDBusConnection(QString());
    return connection.get();
}

void DesktopLauncher::OpenTarget(const std::string& target) {
    if (const auto address = AddressToOpen(target)) spawn_(UrlOpener, {QString::fromUtf8(*address)});
}

void DesktopLauncher::OpenPrivateTarget(const std::string& target) {
    const auto address = AddressToOpen(target);
    if (!address) return;
    if (const std::optional<PrivateWindowCommand> browser = privateBrowser_ ? privateBrowser_() : std::nullopt) {
        QStringList arguments;
        for (const std::string& argument : browser->arguments) arguments << QString::fromUtf8(argument);
        arguments << QString::fromUtf8(*address);
        if (spawn_(QString::fromUtf8(browser->program), arguments)) return;
    }
    spawn_(UrlOpener, {QString::fromUtf8(*address)});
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
    const fs::path file = KernelResolved(path);
    const Spawn spawn = spawn_;
    const QString folder = QString::fromLatin1(FileUri(file.parent_path().string()));
    const auto openFolder = [spawn, folder] { spawn(UrlOpener, {folder}); };
    QDBusConnection& bus = Bus();
    if (!bus.isConnected()) {
        openFolder();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QString::fromLatin1(FileUri(file.string()))} << QString();
    // Asynchronous: a file manager that is slow to start must not freeze the bar.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, RevealTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [openFolder](QDBusPendingCallWatcher* w) {
        if (w->isError()) openFolder();
        w->deleteLater();
    });
}

} // namespace quillet
