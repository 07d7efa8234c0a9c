#include "platform/DesktopFocus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariant>

#include <cstdlib>
#include <cstring>

namespace quillet {
namespace {

// SetAsideASilentSessionBus leaves this address behind for a bus that never answers.
bool SessionBusSetAside()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address != nullptr && std::strcmp(address, "disabled:") == 0;
}

} // namespace

std::optional<std::string> ActiveWaylandOutputName(std::chrono::milliseconds bound)
{
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland == nullptr || *wayland == '\0' || SessionBusSetAside())
        return std::nullopt;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    // KWin's window manager object: the output of the active window, or of the pointer when the
    // user chose "active screen follows mouse". Another compositor has no such name: an error at once.
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.KWin"), QStringLiteral("/KWin"), QStringLiteral("org.kde.KWin"),
        QStringLiteral("activeOutputName"));
    const QDBusMessage reply = bus.call(call, QDBus::Block, static_cast<int>(bound.count()));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("s"))
        return std::nullopt;
    const QString name = reply.arguments().value(0).toString();
    if (name.isEmpty())
        return std::nullopt;
    return name.toStdString();
}

} // namespace quillet
