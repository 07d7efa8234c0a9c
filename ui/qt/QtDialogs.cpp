/*
 * Builds the options and about dialogs from design tables and runs them modally for their forms.
 * The base class sets up the window, makes the widgets and files them by name; each dialog's
 * constructor then finds its controls and connects their signals to the form's handlers. ShowModal
 * attaches the form and blocks until Close() or a rejection has stored a result. Before a form is
 * attached, the connected signals do nothing.
 */
#include "ui/qt/QtDialogs.h"

#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <initializer_list>

#include "forms/unAbout.h"
#include "forms/unOptions.h"
#include "ui/qt/EngineIcons.h"
#include "ui/qt/KeyTranslation.h"
#include "ui/qt/QtText.h"
#include "ui/qt/WindowPlacement.h"

namespace quillet {

namespace {
const QColor DarkGrey(103, 103, 103);
const QColor LightYellow(255, 255, 128);

QString Latin1(std::string_view text)
{
    // The length is passed along because a string_view need not end in a null character.
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

void SetTextColor(QWidget* widget, const QColor& color)
{
    // Works on a copy of the widget's palette, so its other colours stay as they are.
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, color);
    widget->setPalette(p);
}
} // namespace

// ---- A dialog from its design ----------------------------------------------------------------

QtDesignedDialog::QtDesignedDialog(const layout::Form& design, Qt::WindowFlags flags, QWidget* parent)
    : QDialog(parent, flags)
{
    setObjectName(Latin1(design.name));
    setWindowTitle(Latin1(design.caption));
    setFont(UiFont(Latin1(design.fontFace), design.fontPoints));
    // The fixed size sets equal minimum and maximum widths, which QtLabel::FitText() looks for
    // when a long text has to widen the window.
    setFixedSize(design.clientWidth, design.clientHeight);
}

// Makes the widgets in table order, so a group must be listed before the controls inside it. A
// parent not found by then is replaced by the dialog itself, and the control's position is then
// measured from the dialog's corner.
void QtDesignedDialog::Build(std::span<const layout::Control> controls)
{
    for (const layout::Control& control : controls) {
        QWidget* parent = this;
        if (!control.parent.empty()) {
            const auto it = widgets_.find(control.parent);
            if (it != widgets_.end())
                parent = it->second;
        }
        QWidget* widget = Make(control, parent);
        widget->setObjectName(Latin1(control.name));
        widget->setGeometry(control.x, control.y, control.width, control.height);

        if (control.style & layout::Disabled)
            widget->setEnabled(false);
        if (control.style & layout::Blue)
            SetTextColor(widget, Qt::blue);
        if (control.style & layout::DarkGrey)
            SetTextColor(widget, DarkGrey);
        if (control.style & layout::LightYellow)
            SetTextColor(widget, LightYellow);
        // Large replaces the font with a 10 pt one of the same family, which loses the underline;
        // it is copied back from the font the widget still has. Bold is set from the style in
        // either case, so Large alone comes out in normal weight.
        if (control.style & (layout::Bold | layout::Large)) {
            QFont f = widget->font();
            if (control.style & layout::Large)
                f = UiFont(f.family(), 10);
            f.setBold((control.style & layout::Bold) != 0);
            f.setUnderline(widget->font().underline());
            widget->setFont(f);
        }
        if (auto* label = qobject_cast<QtLabel*>(widget)) {
            if (control.style & layout::WordWrap) {
                label->setWordWrap(true);
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            }
            // This has to follow the geometry and the font: setAutoSize() takes the current width
            // as the designed one, and FitText() measures the text in the current font.
            if (control.style & layout::AutoSize) {
                label->setAutoSize(true);
                label->FitText();
            }
        }
        if (auto* button = qobject_cast<QPushButton*>(widget); button != nullptr && (control.style & layout::Default))
            button->setDefault(true);
        widgets_[control.name] = widget;
    }

    // Key preview: the dialog's own handler sees keys before the focused control.
    installEventFilter(this);
    // The search reaches nested children too, but a widget created after this point would not be
    // filtered.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

// Gives Build() a widget for every kind, so it need not check for null. A kind without a case of
// its own here becomes a plain empty widget that still holds its place.
QWidget* QtDesignedDialog::Make(const layout::Control& control, QWidget* parent)
{
    const QString caption = Latin1(control.caption);
    switch (control.kind) {
    case layout::Kind::Group: return new QGroupBox(caption, parent);
    case layout::Kind::CheckBox: return new QtCheckBox(caption, parent);
    case layout::Kind::Label: return new QtLabel(caption, parent);
    case layout::Kind::LinkLabel: return new LinkLabel(caption, parent);
    case layout::Kind::ComboBox: return new QtComboBox(parent);
    case layout::Kind::SpinBox: {
        auto* spin = new SpinEdit(parent);
        spin->setRange(layout::SpinMin, layout::SpinMax);
        return spin;
    }
    case layout::Kind::Button: return new QPushButton(caption, parent);
    case layout::Kind::Panel: {
        auto* panel = new QFrame(parent);
        panel->setFrameShape(QFrame::NoFrame);
        // A child widget does not paint its background by default; without this the dark colour
        // set below would not show.
        panel->setAutoFillBackground(true);
        QPalette header = panel->palette();
        header.setColor(QPalette::Window, DarkGrey);
        panel->setPalette(header);
        return panel;
    }
    case layout::Kind::Image: {
        auto* image = new QLabel(parent);
        image->setAttribute(Qt::WA_TranslucentBackground);
        // The pixmap is asked for at the screen's pixel ratio, so the icon stays sharp on a scaled
        // display.
        image->setPixmap(AppIcon().pixmap(QSize(control.width, control.height), devicePixelRatioF()));
        return image;
    }
    case layout::Kind::ImageButton: {
        auto* button = new QToolButton(parent);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setIcon(DonateIcon());
        button->setIconSize(QSize(control.width, control.height));
        // Keeps the picture out of the Tab order, and a click on it leaves the focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    }
    case layout::Kind::EngineButton:
    case layout::Kind::Edit: break;
    }
    return new QWidget(parent);
}

// Ends the modal run with the form's answer. The result is stored before done(), because
// RunModal() reads it once the dialog has finished.
void QtDesignedDialog::Close(ModalResult result)
{
    result_ = result;
    done(result == ModalResult::Ok ? QDialog::Accepted : QDialog::Rejected);
}

// Esc and the title bar's close button arrive here through QDialog, without the form calling
// Close(). Close() itself goes to done() directly, so its result is not overwritten.
void QtDesignedDialog::reject()
{
    result_ = ModalResult::Cancel;
    QDialog::reject();
}

ModalResult QtDesignedDialog::RunModal()
{
    // Cleared for each run, so an earlier answer cannot be reported again. If the run ends with
    // nothing stored, the caller gets Cancel.
    result_ = ModalResult::None;
    ExecActivated(*this);
    return result_ == ModalResult::None ? ModalResult::Cancel : result_;
}

// Offers each key press that has a character to the form before the focused control gets it. The
// form takes the key by reference and swallows it by setting it to 0; otherwise the event goes on
// as usual. The window check leaves out children that are windows of their own, such as an open
// drop-down list.
bool QtDesignedDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && keyPreview_ && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        int key = KeyChar(*static_cast<QKeyEvent*>(event));
        if (key != 0) {
            keyPreview_(key);
            if (key == 0)
                return true;
        }
    }
    // Returning true ends the event here, so Qt never shows the tooltip.
    if (hideToolTips_ && event->type() == QEvent::ToolTip)
        return true;
    return QDialog::eventFilter(watched, event);
}

// ---- Options ---------------------------------------------------------------------------------

QtOptionsDialog::QtOptionsDialog(QWidget* parent)
    : QtDesignedDialog(layout::Options,
                       Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint, parent)
{
    // Find() can only return what Build() has made, so this comes first.
    Build(layout::OptionsControls);
    chkRunOnStartup = Find<QtCheckBox>("chkRunOnStartup");
    chkUseClipboard = Find<QtCheckBox>("chkUseClipboard");
    chkKeepHistory = Find<QtCheckBox>("chkKeepHistory");
    chkCtrl = Find<QtCheckBox>("chkCtrl");
    chkAlt = Find<QtCheckBox>("chkAlt");
    chkShift = Find<QtCheckBox>("chkShift");
    chkWindows = Find<QtCheckBox>("chkWindows");
    cboKey = Find<QtComboBox>("cboKey");
    lblHotkey = Find<QtLabel>("lblHotkey");
    lblSearches = Find<QtLabel>("lblSearches");
    lblTimeSaved = Find<QtLabel>("lblTimeSaved");
    spinTimePerSearch = Find<SpinEdit>("spinTimePerSearch");
    lnkClearHistory = Find<LinkLabel>("lnkClearHistory");
    lnkEditCustomEngines = Find<LinkLabel>("lnkEditCustomEngines");
    // Named as a person would say them, not after their group or their value.
    for (QWidget* widget : {static_cast<QWidget*>(cboKey), static_cast<QWidget*>(spinTimePerSearch)}) {
        // The spoken name is looked up by object name, which Build() took from the table. For
        // cboKey, AccessibleList then reports it as the list's name.
        const std::string_view name = layout::SpokenNameOf(widget->objectName().toStdString());
        widget->setAccessibleName(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    }
    btnOK = Find<QPushButton>("btnOK");
    btnCancel = Find<QPushButton>("btnCancel");
    // With a buddy, the label's shortcut key moves the focus to the list.
    Find<QLabel>("Label2")->setBuddy(cboKey);

    // Qt sends clicked for the user's action but not for setChecked(), so the form can fill in
    // these boxes without calling itself back.
    for (QtCheckBox* box : {chkCtrl, chkAlt, chkShift, chkWindows})
        connect(box, &QCheckBox::clicked, this, [this] {
            if (form_ != nullptr)
                form_->chkCtrlClick();
        });
    // Unlike clicked, this also fires when code changes the selection, so SetItems() and
    // SetItemIndex() can reach the form's handler once a form is attached.
    connect(cboKey, &QComboBox::currentIndexChanged, this, [this] {
        if (form_ != nullptr)
            form_->cboKeyChange();
    });
    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (form_ != nullptr)
            form_->btnOKClick();
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        if (form_ != nullptr)
            form_->btnCancelClick();
    });
    connect(lnkClearHistory, &LinkLabel::clicked, this, [this] {
        if (form_ != nullptr)
            form_->lnkClearHistoryClick();
    });
    connect(lnkEditCustomEngines, &LinkLabel::clicked, this, [this] {
        if (form_ != nullptr)
            form_->lnkEditCustomEnginesClick();
    });

    FitToFont();
    PlaceOnOwnersMonitor(this, parentWidget(), QPoint(layout::Options.left, layout::Options.top));
    // The window is not shown yet; Qt remembers the choice and gives this box the focus when the
    // dialog becomes active.
    chkRunOnStartup->setFocus();
}

void QtOptionsDialog::FitToFont()
{
    // The captions were placed for an 8 pt Tahoma; a wider fallback face needs more room.
    // Captions grow to their text, stay inside their group, and the live hotkey text keeps
    // clear of its caption.
    for (const char* name : {"chkRunOnStartup", "chkUseClipboard", "chkKeepHistory", "lnkClearHistory", "Label6",
                             "chkCtrl", "chkAlt", "chkShift", "chkWindows", "Label2", "Label1",
                             "lnkEditCustomEngines", "Label3", "Label4"}) {
        // Each name must exist in the options table, as the result is used without a check.
        QWidget* w = Find<QWidget>(name);
        const int needed = w->sizeHint().width();
        if (needed > w->width())
            w->resize(needed, w->height());
        // A control that would cross the right edge moves left. In a group 200 wide the limit is
        // 197; a box at 120 and 90 wide would end at 210, so it moves to 197 - 90 = 107. A caption
        // wider than the group stops at 4, which keeps its beginning in view.
        const int limit = w->parentWidget()->width() - 3;
        if (w->x() + w->width() > limit)
            w->move(std::max(4, limit - w->width()), w->y());
    }
    // Done after the loop, since Label1 may have grown or moved there. With Label1 at 10 and 60
    // wide, the hotkey text starts at 75 or at its designed place, whichever is further right.
    const QWidget* caption = Find<QWidget>("Label1");
    lblHotkey->move(std::max(lblHotkey->x(), caption->x() + caption->width() + 5), lblHotkey->y());
}

// The controls are given by position. Many are check boxes of the same type, so two swapped ones
// would still compile but reach the form under the wrong names. They belong to this dialog and are
// gone when it is.
OptionsControls QtOptionsDialog::Controls()
{
    return OptionsControls{*this,    *chkRunOnStartup, *chkUseClipboard,   *chkKeepHistory, *chkCtrl,
                           *chkAlt,  *chkShift,        *chkWindows,        *cboKey,         *lblHotkey,
                           *spinTimePerSearch,         *lblSearches,       *lblTimeSaved};
}

// Keeps only the form's address, so the form must live as long as events can arrive. The key
// preview skips the null check the other handlers make, because form_ is set before it.
void QtOptionsDialog::Attach(TfrmOptions& form)
{
    form_ = &form;
    keyPreview_ = [this](int& key) { form_->FormKeyPress(key); };
}

ModalResult QtOptionsDialog::ShowModal(TfrmOptions& form)
{
    Attach(form);
    return RunModal();
}

// ---- About -----------------------------------------------------------------------------------

QtAboutDialog::QtAboutDialog(QWidget* parent)
    : QtDesignedDialog(layout::About, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint, parent)
{
    Build(layout::AboutControls);
    lblAppVersion = Find<QtLabel>("lblAppVersion");
    Label3 = Find<QtLabel>("Label3");
    Label1 = Find<LinkLabel>("Label1");
    Label2 = Find<LinkLabel>("Label2");
    Image1 = Find<QLabel>("Image1");
    Image3 = Find<QToolButton>("Image3");
    // Image3 shows an icon and no caption, so a screen reader needs a name given here.
    const std::string_view donate = layout::SpokenNameOf("Image3");
    Image3->setAccessibleName(QString::fromUtf8(donate.data(), static_cast<qsizetype>(donate.size())));
    Image1->setAccessibleName(QString::fromLatin1(layout::AppTitle));
    btnOK = Find<QPushButton>("btnOK");
    // The dialog shows no tooltips.
    hideToolTips_ = true;

    connect(Label1, &LinkLabel::clicked, this, [this] {
        if (form_ != nullptr)
            form_->Label1Click();
    });
    connect(Label2, &LinkLabel::clicked, this, [this] {
        if (form_ != nullptr)
            form_->Label2Click();
    });
    connect(Image3, &QToolButton::clicked, this, [this] {
        if (form_ != nullptr)
            form_->Image3Click();
    });
    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (form_ != nullptr)
            form_->btnOKClick();
    });

    PlaceOnOwnersMonitor(this, parentWidget(), QPoint(layout::About.left, layout::About.top));
    btnOK->setFocus();
}

// References to this dialog's own widgets, to be used only while the dialog exists.
AboutControls QtAboutDialog::Controls()
{
    return AboutControls{*this, *lblAppVersion, *Label1, *Label2};
}

void QtAboutDialog::Attach(TfrmAbout& form)
{
    form_ = &form;
    // Set only on attaching; until then the event filter finds no preview and lets keys through.
    keyPreview_ = [this](int& key) { form_->FormKeyPress(key); };
}

ModalResult QtAboutDialog::ShowModal(TfrmAbout& form)
{
    Attach(form);
    return RunModal();
}

// ---- Faces -----------------------------------------------------------------------------------

std::unique_ptr<OptionsFace> QtDialogFaces::CreateOptions()
{
    // The caller owns the dialog, yet owner_ is also its Qt parent and deletes the children it
    // still has. The dialog must therefore be destroyed before its owner; it then takes itself off
    // the parent's list.
    return std::make_unique<QtOptionsDialog>(owner_);
}

std::unique_ptr<AboutFace> QtDialogFaces::CreateAbout()
{
    // The same rule of ownership holds here.
    return std::make_unique<QtAboutDialog>(owner_);
}

} // namespace quillet
