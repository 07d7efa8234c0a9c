#include "ui/qt/WindowPlacement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/DesktopFocus.h"

namespace quillet {
namespace {

ScreenRect ToScreenRect(const QRect& r)
{
    return {r.left(), r.top(), r.width(), r.height()};
}

// A screen in the window system's own pixels. Qt keeps each screen's top-left corner and scales
// its size by the screen's ratio.
ScreenRect NativeBounds(const QScreen& screen)
{
    const QRect g = screen.geometry();
    const double ratio = screen.devicePixelRatio();
    return {g.left(), g.top(), static_cast<int>(std::lround(g.width() * ratio)),
            static_cast<int>(std::lround(g.height() * ratio))};
}

// A rectangle in the window system's pixels in Qt's coordinates, through the screen showing most of it.
std::optional<ScreenRect> FromNativePixels(const ScreenRect& native)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    std::vector<Monitor> nativeMonitors;
    for (const QScreen* screen : screens)
        nativeMonitors.push_back({NativeBounds(*screen), NativeBounds(*screen)});
    const std::optional<std::size_t> index = MonitorShowingMost(nativeMonitors, native);
    if (!index)
        return std::nullopt;
    const QScreen& screen = *screens[static_cast<qsizetype>(*index)];
    const double ratio = screen.devicePixelRatio();
    const QPoint origin = screen.geometry().topLeft();
    const auto scaled = [ratio](int v) { return static_cast<int>(std::lround(v / ratio)); };
    return ScreenRect{origin.x() + scaled(native.left - origin.x()), origin.y() + scaled(native.top - origin.y()),
                      scaled(native.width), scaled(native.height)};
}

std::optional<ScreenRect> OutputNamed(const std::string& name)
{
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->name().toStdString() == name)
            return ToScreenRect(screen->geometry());
    return std::nullopt;
}

} // namespace

std::vector<Monitor> DesktopMonitors()
{
    std::vector<Monitor> monitors;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary != nullptr)
        monitors.push_back({ToScreenRect(primary->geometry()), ToScreenRect(primary->availableGeometry())});
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            monitors.push_back({ToScreenRect(screen->geometry()), ToScreenRect(screen->availableGeometry())});
    return monitors;
}

WorkingPlace CurrentWorkingPlace(const QWidget* bar)
{
    WorkingPlace place;
    // A window that is not the bar's may have the keyboard; X11 names it. KWin clears the root's
    // _NET_ACTIVE_WINDOW when a Wayland window takes the keyboard, so there its output decides.
    const std::uintptr_t own = bar != nullptr ? static_cast<std::uintptr_t>(bar->internalWinId()) : 0;
    if (const std::optional<ScreenRect> frame = ActiveX11WindowFrame(own))
        place.activeWindow = FromNativePixels(*frame);
    if (!place.activeWindow)
        if (const std::optional<std::string> output = ActiveWaylandOutputName())
            place.activeOutput = OutputNamed(*output);
    const QPoint pointer = QCursor::pos();
    place.pointer = ScreenPoint{pointer.x(), pointer.y()};
    return place;
}

void PlaceOnOwnersMonitor(QWidget* dialog, const QWidget* owner, QPoint designOffset)
{
    const std::vector<Monitor> monitors = DesktopMonitors();
    std::optional<std::size_t> index;
    if (owner != nullptr && owner->isVisible())
        index = MonitorShowingMost(monitors, FrameRect(owner));
    if (!index)
        index = MonitorBeingWorkedOn(monitors, CurrentWorkingPlace(owner));
    if (!index)
        return;
    const ScreenRect frame = FrameRect(dialog);
    MoveFrameTo(dialog, DialogPlace(monitors[*index].workArea, ScreenPoint{designOffset.x(), designOffset.y()},
                                    frame.width, frame.height));
}

ScreenRect FrameRect(const QWidget* window)
{
    // The frame's margins of a hidden window are the toolkit's guess, and between two summons it
    // has guessed a frame smaller than the window (1 x 1, which centred the bar's corner): the
    // window itself is its frame then.
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return ToScreenRect(frame.contains(inner) ? frame : inner);
}

void MoveFrameTo(QWidget* window, ScreenPoint point)
{
    // A top-level widget's move() places its frame.
    window->move(point.x, point.y);
}

} // namespace quillet
