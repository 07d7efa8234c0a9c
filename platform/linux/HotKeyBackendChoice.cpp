// Which source of system-wide hotkeys the bar gets: on a Wayland desktop the portal's (with the X11
// grab until, or unless, the portal binds it), elsewhere the X11 grab.
#include "platform/Desktop.h"
#include "platform/linux/PortalHotKeyBackend.h"
#include "platform/linux/XcbHotKeyBackend.h"

#include <QDBusConnection>

namespace quillet {

std::unique_ptr<HotKeyBackend> CreateHotKeyBackend() {
    auto grab = std::make_unique<XcbHotKeyBackend>();
    if (!InWaylandSession()) return grab;
    // Joined beside the UI thread: a session bus that takes the connection and never answers
    // would hold the start for good.
    return std::make_unique<PortalHotKeyBackend>([] { return QDBusConnection::sessionBus(); }, std::move(grab),
                                                 QString::fromLatin1(DesktopAppId));
}

} // namespace quillet
