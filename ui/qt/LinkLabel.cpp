/*
 * A blue, underlined label that reports a click only when the left button is both pressed and
 * released on it.
 */
#include "ui/qt/LinkLabel.h"

#include <QMouseEvent>

namespace quillet {

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QtLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    setPalette(p);
}

void LinkLabel::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Cleared before the signal, which goes out last: nothing here touches the label after a
    // handler has run.
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}

} // namespace quillet
