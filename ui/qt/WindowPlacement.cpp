#include "ui/qt/WindowPlacement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace quillet {
namespace {

ScreenRect ToScreenRect(const QRect& r)
{
    return {r.left(), r.top(), r.width(), r.height()};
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

WorkingPlace CurrentWorkingPlace()
{
    WorkingPlace place;
    const QPoint pointer = QCursor::pos();
    place.pointer = ScreenPoint{pointer.x(), pointer.y()};
    return place;
}

void PlaceAt(QWidget* window, QPoint topLeft)
{
    QPoint pos = topLeft;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        pos.setX(std::max(area.left(), std::min(pos.x(), area.right() + 1 - window->width())));
        pos.setY(std::max(area.top(), std::min(pos.y(), area.bottom() + 1 - window->height())));
    }
    window->move(pos);
}

ScreenRect FrameRect(const QWidget* window)
{
    return ToScreenRect(window->frameGeometry());
}

void MoveFrameTo(QWidget* window, ScreenPoint point)
{
    // A top-level widget's move() places its frame.
    window->move(point.x, point.y);
}

} // namespace quillet
