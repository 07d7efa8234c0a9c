#include "ui/qt/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace quillet {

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

} // namespace quillet
