/*
 * Draws a flat tool button with an icon and an arrow, and opens a menu on the press instead of the
 * release. A left press goes to Click(), which emits clicked() and then pops up the menu; the
 * button stays down until the menu's aboutToHide raises it. That same signal sets a short-lived
 * flag, which makes the press handler ignore the press that closed the menu.
 */
#include "ui/EngineButton.h"

#include <QMenu>
#include <QMouseEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTimer>

#include "ui/EngineIcons.h"

namespace quillet {

EngineButton::EngineButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setIconSize(QSize(EngineIconSize, EngineIconSize));
}

void EngineButton::setImageIndex(int index)
{
    imageIndex_ = index;
    setIcon(EngineIcon(index));
    update();
}

void EngineButton::setDropdownMenu(QMenu* menu)
{
    menu_ = menu;
    connect(menu_, &QMenu::aboutToHide, this, [this] {
        setDown(false);
        menuJustClosed_ = true;
        // A zero timer fires only when control is back in the event loop, so the flag outlives the
        // closing press and is gone for the next one.
        QTimer::singleShot(0, this, [this] { menuJustClosed_ = false; });
    });
}

void EngineButton::Click()
{
    if (!isEnabled())
        return;
    // Comes before the popup, so whatever is connected to clicked() has run by the time the menu
    // shows.
    emit clicked(false);
    if (menu_ == nullptr)
        return;
    setDown(true);
    menu_->popup(mapToGlobal(QPoint(0, height())));
}

void EngineButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QToolButton::mousePressEvent(event);
        return;
    }
    event->accept();
    if (menuJustClosed_)
        return;
    Click();
}

void EngineButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The press already did everything; the release belongs to the menu.
    if (event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QToolButton::mouseReleaseEvent(event);
}

void EngineButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    if (isDown())
        option.state |= QStyle::State_Sunken;
    if (option.state & (QStyle::State_Sunken | QStyle::State_MouseOver))
        painter.drawPrimitive(QStyle::PE_PanelButtonTool, option);

    // While pressed, icon and arrow both move one pixel right and down.
    const int shift = isDown() ? 1 : 0;
    const QRect iconRect(4 + shift, (height() - EngineIconSize) / 2 + shift, EngineIconSize, EngineIconSize);
    icon().paint(&painter, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);

    // The drop-down part: a small arrow right of the image.
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = QRect(width() - 13 + shift, (height() - 7) / 2 + shift, 9, 7);
    painter.drawPrimitive(QStyle::PE_IndicatorArrowDown, arrow);
}

} // namespace quillet
