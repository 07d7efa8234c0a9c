/*
 * Builds the bar's window from the layout tables and links its Qt controls to the form that
 * decides what happens. Signals, menu callbacks and filtered key, input-method and mouse events go
 * to the form's handlers, while the window methods show, move, raise and close the bar for their
 * callers. Attach must come first for any of this to reach a form; until then events have only
 * their ordinary Qt effect. For a key press the form's key-down handler runs before the character
 * handlers, and each can stop the key.
 */
#include "ui/qt/QtBarWindow.h"

#include <QCloseEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

#include "forms/Layout.h"
#include "platform/WindowActivation.h"
#include "ui/qt/KeyTranslation.h"
#include "ui/qt/QtText.h"
#include "ui/qt/WindowPlacement.h"

namespace quillet {

namespace {
QRect Geometry(const layout::Control& control)
{
    return QRect(control.x, control.y, control.width, control.height);
}
} // namespace

QtBarWindow::QtBarWindow(ClipboardReader& clipboardReader, QWidget* parent)
    // A tool window's small caption without a close button: the bar is hidden with Esc, ended with Exit.
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      clipboard_(clipboardReader, SearchBoxMaxLength),
      dialogs_(this)
{
    const layout::Form& design = layout::Bar;
    setObjectName(QString::fromLatin1(design.name.data(), qsizetype(design.name.size())));
    setFont(UiFont(QString::fromLatin1(design.fontFace.data(), qsizetype(design.fontFace.size())), design.fontPoints));
    setFixedSize(design.clientWidth, design.clientHeight);

    // The table must hold an engine button and an edit: both pointers are used without a check
    // further down.
    for (const layout::Control& control : layout::BarControls) {
        const QString name = QString::fromLatin1(control.name.data(), qsizetype(control.name.size()));
        if (control.kind == layout::Kind::EngineButton) {
            btnEngine = new QtEngineButton(this);
            btnEngine->setObjectName(name);
            btnEngine->setGeometry(Geometry(control));
        } else if (control.kind == layout::Kind::Edit) {
            edtSearch = new QtSearchBox(this);
            edtSearch->setObjectName(name);
            edtSearch->setGeometry(Geometry(control));
            edtSearch->setMaxLength(SearchBoxMaxLength);
            edtSearch->setAccessibleName(QString::fromUtf8(layout::SpokenNameOf("edtSearch").data(), static_cast<qsizetype>(layout::SpokenNameOf("edtSearch").size())));
        }
    }

    // With the window as parent, the menu and the timer are deleted along with it, like the two
    // controls above.
    popMenu = new QtPopupMenu(this);
    popMenu->setObjectName(QStringLiteral("popMenu"));
    btnEngine->setDropdownMenu(popMenu);

    Timer1 = new QtTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));

    // The controls' events reach the form once one is attached.
    connect(btnEngine, &QAbstractButton::clicked, this, [this] {
        if (form_ != nullptr)
            form_->btnEngineClick();
    });
    connect(Timer1, &QTimer::timeout, this, [this] {
        if (form_ != nullptr)
            form_->Timer1Timer();
    });
    // Typed, pasted or set alike.
    connect(edtSearch, &QLineEdit::textChanged, this, [this] {
        if (form_ != nullptr)
            form_->edtSearchChange();
    });
    popMenu->onClick = [this](PopupMenu::Item item) {
        if (form_ != nullptr)
            form_->MenuItemClick(item);
    };
    popMenu->onPopup = [this] {
        if (form_ != nullptr)
            form_->popMenuPopup();
    };

    edtSearch->installEventFilter(this);
    edtSearch->setFocus();
    // The window's own handlers see every key before the focused control.
    installEventFilter(this);
}

// Qt objects cannot be copied, so the result refers to this window's own controls and is good only
// while the window lives.
BarControls QtBarWindow::Controls()
{
    return BarControls{*this, *edtSearch, *btnEngine, *popMenu, *Timer1, boxes_, clipboard_, dialogs_};
}

void QtBarWindow::Attach(TfrmMain& form)
{
    // Only the address is kept, so the form must stay alive as long as the window can still send
    // it events.
    form_ = &form;
}

// ---- BarWindow -------------------------------------------------------------------------------

void QtBarWindow::Show()
{
    show();
}

void QtBarWindow::Hide()
{
    hide();
}

void QtBarWindow::SetCaption(const std::string& caption)
{
    setWindowTitle(FromUtf8Text(caption));
}

void QtBarWindow::Restore()
{
    // Clears the minimised flag alone, so other states, such as maximised, survive.
    if (windowState().testFlag(Qt::WindowMinimized))
        setWindowState(windowState() & ~Qt::WindowMinimized);
}

void QtBarWindow::BringToFront()
{
    raise();
    // With the token of the summons, where one came: the window manager may refuse it otherwise.
    if (QWindow* handle = windowHandle())
        RequestActivation(*handle, [this] { activateWindow(); });
    else
        activateWindow();
}

void QtBarWindow::Close()
{
    close();
}

void QtBarWindow::MoveToWorkingMonitor()
{
    const std::vector<Monitor> monitors = DesktopMonitors();
    MoveFrameTo(this, BarPlaceForSummon(monitors, CurrentWorkingPlace(this), FrameRect(this)));
}

void QtBarWindow::ShowCentred()
{
    const std::vector<Monitor> monitors = DesktopMonitors();
    // With no monitor to choose, the window keeps its place and is still shown.
    if (const std::optional<std::size_t> index = MonitorBeingWorkedOn(monitors, CurrentWorkingPlace(this))) {
        const ScreenRect frame = FrameRect(this);
        MoveFrameTo(this, CentredOn(monitors[*index], frame.width, frame.height));
    }
    show();
    raise();
    activateWindow();
}

void QtBarWindow::closeEvent(QCloseEvent* event)
{
    // The form may refuse. Then the window stays open, and neither OnBarClosed nor closed()
    // follows; on acceptance the form hears of it before the signal's receivers.
    if (form_ != nullptr && !form_->FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    if (form_ != nullptr)
        form_->OnBarClosed();
    emit closed();
}

// ---- Events to the form's handlers -----------------------------------------------------------

bool QtBarWindow::eventFilter(QObject* watched, QEvent* event)
{
    // One filter serves both the window and the search box; the edtSearch handlers run only for
    // events sent to the box.
    const bool inBox = watched == edtSearch;
    if (form_ == nullptr || (!inBox && watched != this))
        return QWidget::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        const ShiftState shift = KeyShiftState(*keyEvent);
        int key = VirtualKey(*keyEvent);
        // A handler swallows a key by setting it to 0. The code from before the call is kept
        // because an unknown key is 0 from the start and must not count as swallowed: its
        // character still has to be handled below.
        const int pressedKey = key;
        form_->FormKeyDown(key, shift);
        if (pressedKey != 0 && key == 0)
            return true;
        int ch = KeyChar(*keyEvent);
        if (ch != 0) {
            // The form sees the character first and the box's handler second; 0 from either ends
            // the event before the control gets it. Any other change to the character is not
            // written back to the event.
            form_->FormKeyPress(ch);
            if (ch == 0)
                return true;
            if (inBox) {
                form_->edtSearchKeyPress(ch, shift);
                if (ch == 0)
                    return true;
            }
        } else if (shift.alt && !shift.ctrl && !keyEvent->text().isEmpty() && keyEvent->text().at(0).isPrint()) {
            // Alt+letter types nothing into the box.
            return true;
        }
        // False passes the event on, so the control does its normal work after the handlers.
        return false;
    }
    case QEvent::KeyRelease: {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        // An auto-repeating key is released only once, at the end.
        if (keyEvent->isAutoRepeat())
            return false;
        const ShiftState shift = KeyShiftState(*keyEvent);
        int key = VirtualKey(*keyEvent);
        form_->FormKeyUp(key, shift);
        // If FormKeyUp sets the key to 0, the box's handler is skipped, but the release itself
        // still goes on to the control.
        if (inBox && key != 0)
            form_->edtSearchKeyUp(key, shift);
        return false;
    }
    case QEvent::InputMethod: {
        // Composed characters reach the box this way: each is a typed character to the form.
        const QString committed = static_cast<QInputMethodEvent*>(event)->commitString();
        if (inBox) {
            // Nothing is committed while a composition is still in progress, so the loop then
            // makes no calls. It goes by UTF-16 units: a character outside the basic plane makes
            // two calls.
            for (const QChar c : committed) {
                int ch = c.unicode();
                form_->edtSearchKeyPress(ch, ShiftState{});
            }
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouseEvent = static_cast<QMouseEvent*>(event);
        // A drag that ends outside the box is no click. The filter runs ahead of the box, so the
        // handler is called before the box has processed the release.
        if (inBox && mouseEvent->button() == Qt::LeftButton &&
            edtSearch->rect().contains(mouseEvent->position().toPoint()))
            form_->edtSearchClick();
        return false;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

} // namespace quillet
