#pragma once
// Hands targets to the desktop: the URL opener (xdg-open) for addresses and documents, the file
// manager's FileManager1 service on the session bus to show a file. Never a shell; addresses pass
// AddressToOpen first.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include "core/Launcher.h"
#include "platform/linux/DefaultBrowser.h"

namespace quillet {

// "file://" + the absolute path, every byte outside A-Z a-z 0-9 - . _ ~ / percent-encoded.
std::string FileUri(std::string_view absolutePath);

class DesktopLauncher final : public Launcher {
public:
    // Starts `program` detached with `arguments`, each passed as one argument.
    using Spawn = std::function<bool(const QString& program, const QStringList& arguments)>;
    static bool SpawnDetached(const QString& program, const QStringList& arguments);

    // How long the file manager may take to answer before the folder is opened instead.
    static constexpr int RevealTimeoutMs = 10000;

    // How long a reveal waits to join the session bus; a bus that does not answer is taken as
    // none for this reveal, the folder is opened instead, and the next reveal tries again.
    static constexpr int BusConnectTimeoutMs = 2000;
    using BusFactory = std::function<QDBusConnection()>;
    // The session bus as the environment names it, joined on a thread of its own and waited for
    // at most BusConnectTimeoutMs; a disconnected connection when it does not come in time, or
    // at once while an earlier join still waits.
    static QDBusConnection SessionBusWithin(int timeoutMs = BusConnectTimeoutMs,
                                            const BusFactory& join = QDBusConnection::sessionBus);

    // How a private window of the default browser is started; asked at each private search, so
    // a browser changed meanwhile is the one used.
    using PrivateBrowser = std::function<std::optional<PrivateWindowCommand>()>;

    explicit DesktopLauncher(QDBusConnection bus, Spawn spawn = SpawnDetached,
                             PrivateBrowser privateBrowser = DefaultPrivateWindowCommand);
    // The bus is joined on the first reveal, and again at a reveal when it is not connected:
    // opening an address never needs it.
    explicit DesktopLauncher(BusFactory bus, Spawn spawn = SpawnDetached,
                             PrivateBrowser privateBrowser = DefaultPrivateWindowCommand);

    void OpenTarget(const std::string& target) override;
    // The browser's own program with its switch and the address; the URL opener when the
    // browser's family is not known or its program cannot be started.
    void OpenPrivateTarget(const std::string& target) override;
    // A relative path is taken from the current folder; its folder part is resolved as the kernel
    // resolves it (links, then ".."), so the file manager shows the file that was found. Without a
    // file manager the folder is opened as a file:// address.
    void RevealFile(const std::string& path) override;
    // The show mode is the desktop's to choose here.
    void OpenDocument(const std::string& path, ShowMode mode) override;
    // Opened as a target is.
    void OpenPage(const std::string& address) override;

private:
    QDBusConnection& Bus();

    BusFactory busFactory_;
    QDBusConnection bus_;
    Spawn spawn_;
    PrivateBrowser privateBrowser_;
};

} // namespace quillet
