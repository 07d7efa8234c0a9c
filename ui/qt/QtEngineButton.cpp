#include "ui/qt/QtEngineButton.h"

#include <QMenu>
#include <QMouseEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTimer>

#include "ui/qt/EngineIcons.h"
#include "ui/qt/QtText.h"

namespace quillet {

QtEngineButton::QtEngineButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setIconSize(QSize(EngineIconSize, EngineIconSize));
}

void QtEngineButton::SetImageIndex(int index)
{
    imageIndex_ = index;
    setIcon(EngineIcon(index));
    update();
}

QString PlainToolTip(const QString& hint)
{
    // A tooltip that looks like markup is drawn as rich text; escaped, inside a paragraph that
    // keeps its blanks, it reads exactly as given.
    return QStringLiteral("<p style='white-space:pre'>") + hint.toHtmlEscaped() + QStringLiteral("</p>");
}

void QtEngineButton::SetHint(const std::string& hint)
{
    hint_ = hint;
    setToolTip(hint.empty() ? QString() : PlainToolTip(FromUtf8Text(hint)));
    // A screen reader names the button by what its tooltip says.
    setAccessibleName(FromUtf8Text(hint));
}

void QtEngineButton::setDropdownMenu(QMenu* menu)
{
    menu_ = menu;
    connect(menu_, &QMenu::aboutToHide, this, [this] {
        setDown(false);
        menuJustClosed_ = true;
        QTimer::singleShot(0, this, [this] { menuJustClosed_ = false; });
    });
}

void QtEngineButton::DropDownMenu()
{
    if (!isEnabled() || menu_ == nullptr)
        return;
    setDown(true);
    menu_->popup(mapToGlobal(QPoint(0, height())));
}

void QtEngineButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QToolButton::mousePressEvent(event);
        return;
    }
    event->accept();
    if (menuJustClosed_ || !isEnabled())
        return;
    emit clicked(false);
    DropDownMenu();
}

void QtEngineButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The press already did everything; the release belongs to the menu.
    if (event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QToolButton::mouseReleaseEvent(event);
}

void QtEngineButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    if (isDown())
        option.state |= QStyle::State_Sunken;
    if (option.state & (QStyle::State_Sunken | QStyle::State_MouseOver))
        painter.drawPrimitive(QStyle::PE_PanelButtonTool, option);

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
