/*
 * Lays out a fixed-size options dialog, fills its controls from the settings in its context, and
 * copies them back only when OK is pressed. The constructor builds the controls first, then widens
 * captions for the font in use, and loads the values last. Every change to the hotkey boxes or key
 * list rebuilds one preview label from scratch. The two links act at once, outside the OK and
 * Cancel cycle. Key presses pass through an event filter, so Esc cancels whichever control has the
 * focus.
 */
#include "ui/unOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <initializer_list>

#include "core/History.h"
#include "core/Launcher.h"
#include "core/Settings.h"
#include "core/UsageStats.h"
#include "settings/SettingsStore.h"
#include "ui/KeyTranslation.h"
#include "ui/LinkLabel.h"
#include "ui/SpinEdit.h"
#include "ui/WindowPlacement.h"
#include "ui/stools.h"

namespace quillet {

namespace {
const QColor CounterGrey(103, 103, 103);

// The parent owns the new widget, so nothing here deletes it, and the coordinates count from the
// parent's corner. An ampersand in the caption marks the Alt shortcut letter. The two helpers
// below follow the same scheme.
QCheckBox* NewCheck(const char* name, const char* caption, QWidget* parent, int x, int y, int w, int h)
{
    auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(x, y, w, h);
    return box;
}

QLabel* NewLabel(const char* name, const QString& caption, QWidget* parent, int x, int y, int w, int h)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(x, y, w, h);
    return label;
}

QGroupBox* NewGroup(const char* name, const char* caption, QWidget* parent, int x, int y, int w, int h)
{
    auto* group = new QGroupBox(QString::fromLatin1(caption), parent);
    group->setObjectName(QString::fromLatin1(name));
    group->setGeometry(x, y, w, h);
    return group;
}

// Works on a copy of the label's palette and sets it back, which leaves the other colour roles and
// the other labels as they were.
void SetTextColor(QLabel* label, const QColor& color)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}
} // namespace

TfrmOptions::TfrmOptions(OptionsContext context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      context_(std::move(context))
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));
    // Set before the controls exist so that they inherit it; FitToFont measures their text in this
    // font while CreateControls is still running.
    setFont(UiFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(288, 421);
    CreateControls();
    PlaceAt(this, QPoint(787, 260));
    // Has to follow CreateControls, because it dereferences the controls created there.
    FormCreate();
}

void TfrmOptions::CreateControls()
{
    groupBox2 = NewGroup("groupBox2", "General Options", this, 8, 6, 273, 106);
    chkRunOnStartup = NewCheck("chkRunOnStartup", "&Run on Windows Startup", groupBox2, 16, 20, 161, 17);
    chkUseClipboard = NewCheck("chkUseClipboard", "Put &Clipboard Text in Search Box", groupBox2, 16, 44, 185, 17);
    chkKeepHistory = NewCheck("chkKeepHistory", "Keep &History of Searches", groupBox2, 16, 68, 145, 17);
    lnkClearHistory = new LinkLabel(QStringLiteral("Clear History"), groupBox2);
    lnkClearHistory->setObjectName(QStringLiteral("lnkClearHistory"));
    lnkClearHistory->setGeometry(200, 69, 62, 13);
    connect(lnkClearHistory, &LinkLabel::clicked, this, &TfrmOptions::lnkClearHistoryClick);
    Label6 = NewLabel("Label6", QStringLiteral("use down/up arrows to see previous searches"), groupBox2, 35, 85, 221, 13);
    // Disabled only to draw the hint greyed; the label takes no input.
    Label6->setEnabled(false);

    groupbox4 = NewGroup("groupbox4", "Global Search Hotkey", this, 8, 118, 273, 114);
    chkCtrl = NewCheck("chkCtrl", "C&trl", groupbox4, 16, 24, 50, 17);
    chkAlt = NewCheck("chkAlt", "&Alt", groupbox4, 64, 24, 50, 17);
    chkShift = NewCheck("chkShift", "Shi&ft", groupbox4, 112, 24, 50, 17);
    chkWindows = NewCheck("chkWindows", "&Windows", groupbox4, 168, 24, 65, 17);
    for (QCheckBox* box : {chkCtrl, chkAlt, chkShift, chkWindows})
        connect(box, &QCheckBox::toggled, this, &TfrmOptions::chkCtrlClick);
    Label2 = NewLabel("Label2", QStringLiteral("&Key:"), groupbox4, 16, 56, 22, 13);
    cboKey = new QComboBox(groupbox4);
    cboKey->setObjectName(QStringLiteral("cboKey"));
    cboKey->setGeometry(48, 54, 145, 21);
    // Filled before the signal is connected: the first item added to an empty combo box becomes
    // current and emits currentIndexChanged, and the slot would then use lblHotkey, which is not
    // created until further down. Index 0 is A and 25 is Z, the numbering hotkeyIndex uses.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        cboKey->addItem(QString(QLatin1Char(letter)));
    // Makes Alt+K on the label move the focus to the key list.
    Label2->setBuddy(cboKey);
    connect(cboKey, &QComboBox::currentIndexChanged, this, &TfrmOptions::cboKeyChange);
    Label1 = NewLabel("Label1", QStringLiteral("Hotkey will be:"), groupbox4, 16, 88, 70, 13);
    lblHotkey = NewLabel("lblHotkey", QString(), groupbox4, 96, 88, 44, 13);
    SetTextColor(lblHotkey, Qt::blue);

    GroupBox1 = NewGroup("GroupBox1", "Custom Search Engines", this, 8, 239, 273, 41);
    lnkEditCustomEngines = new LinkLabel(QStringLiteral("Click to edit your own custom search engines"), GroupBox1);
    lnkEditCustomEngines->setObjectName(QStringLiteral("lnkEditCustomEngines"));
    lnkEditCustomEngines->setGeometry(16, 18, 215, 13);
    connect(lnkEditCustomEngines, &LinkLabel::clicked, this, &TfrmOptions::lnkEditCustomEnginesClick);

    GroupBox3 = NewGroup("GroupBox3", "Saved Time Counter", this, 8, 287, 273, 97);
    Label3 = NewLabel("Label3", QStringLiteral("Estimate "), GroupBox3, 16, 24, 44, 13);
    spinTimePerSearch = new SpinEdit(GroupBox3);
    spinTimePerSearch->setObjectName(QStringLiteral("spinTimePerSearch"));
    spinTimePerSearch->setRange(0, 99);
    spinTimePerSearch->setGeometry(64, 21, 49, 22);
    Label4 = NewLabel("Label4", QStringLiteral("seconds saved per search"), GroupBox3, 120, 24, 125, 13);
    lblSearches = NewLabel("lblSearches", QString(), GroupBox3, 24, 53, 240, 13);
    SetTextColor(lblSearches, CounterGrey);
    lblTimeSaved = NewLabel("lblTimeSaved", QString(), GroupBox3, 24, 72, 240, 13);
    SetTextColor(lblTimeSaved, CounterGrey);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(8, 390, 75, 25);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &TfrmOptions::btnOKClick);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(88, 390, 75, 25);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmOptions::btnCancelClick);

    // Runs once all the captions exist, since it reads every one of them.
    FitToFont();

    // Key preview: the dialog's own handler sees keys before the focused control.
    installEventFilter(this);
    // The search is recursive and covers only widgets that exist now, so a control added later
    // needs its own filter for Esc to reach FormKeyPress.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    chkRunOnStartup->setFocus();
}

void TfrmOptions::FitToFont()
{
    // The captions were placed for an 8 pt Tahoma; a wider fallback face needs more room.
    // Captions grow to their text, stay inside their group, and the live hotkey text keeps
    // clear of its caption.
    const std::initializer_list<QWidget*> captions{chkRunOnStartup, chkUseClipboard, chkKeepHistory, lnkClearHistory,
                                                   Label6, chkCtrl, chkAlt, chkShift, chkWindows, Label2, Label1,
                                                   lnkEditCustomEngines, Label3, Label4};
    for (QWidget* w : captions) {
        // Widths only grow. In a group 273 wide the limit is 270: a Clear History link needing 80
        // would run from 200 to 280, so it moves left to 190. The left edge never goes below 4 in
        // such a move, even if the text is then too wide for the group.
        const int needed = w->sizeHint().width();
        if (needed > w->width())
            w->resize(needed, w->height());
        const int limit = w->parentWidget()->width() - 3;
        if (w->x() + w->width() > limit)
            w->move(std::max(4, limit - w->width()), w->y());
    }
    // Done after the loop, when Label1 has its final width. At 70 wide it ends at 86, and the text
    // stays at 96; at 90 wide the text moves to 111.
    lblHotkey->move(std::max(96, Label1->x() + Label1->width() + 5), lblHotkey->y());
}

void TfrmOptions::FormCreate()
{
    const Settings& s = context_.settings;
    chkCtrl->setChecked(s.Ctrl);
    chkAlt->setChecked(s.Alt);
    chkShift->setChecked(s.Shift);
    chkWindows->setChecked(s.Win);
    // An index outside the list, such as 26 or a negative one, selects no key instead of a wrong
    // one. Pressing OK without choosing a key then stores -1.
    cboKey->setCurrentIndex(s.hotkeyIndex >= 0 && s.hotkeyIndex < cboKey->count() ? s.hotkeyIndex : -1);
    // Called explicitly because the signals fire only on a change: with no modifiers set and key
    // A, nothing above differs from the initial state and the label would stay empty.
    UpdateHotkeyLabel();

    chkRunOnStartup->setChecked(s.RunOnStartup);
    chkUseClipboard->setChecked(s.UseClipboard);
    chkKeepHistory->setChecked(s.KeepHistory);

    // Both counter texts are worked out once here; changing the seconds in the spin box does not
    // refresh them while the dialog is open.
    lblSearches->setText(FromLocal(SearchesSinceText(s, context_.dateSeparator)));
    lblTimeSaved->setText(FromLocal(TimeSavedText(s)));

    spinTimePerSearch->setValue(s.secsSavedPerSearch);
}

void TfrmOptions::chkCtrlClick()
{
    UpdateHotkeyLabel();
}

void TfrmOptions::cboKeyChange()
{
    UpdateHotkeyLabel();
}

void TfrmOptions::UpdateHotkeyLabel()
{
    // Reads all the controls again instead of tracking which one changed, so the order of the
    // parts is fixed: Ctrl, Win and Q give "Ctrl + Win + Q" however they were ticked.
    QString text;
    if (chkCtrl->isChecked())
        text += QStringLiteral("Ctrl + ");
    if (chkAlt->isChecked())
        text += QStringLiteral("Alt + ");
    if (chkShift->isChecked())
        text += QStringLiteral("Shift + ");
    if (chkWindows->isChecked())
        text += QStringLiteral("Win + ");
    text += cboKey->currentText();
    lblHotkey->setText(text);
    // The label grows with its text, as an auto-sized label does.
    lblHotkey->resize(std::max(44, lblHotkey->sizeHint().width()), lblHotkey->height());
}

void TfrmOptions::btnOKClick()
{
    // The only place where the dialog writes to the settings, so leaving by any other route keeps
    // the old values. A new setting needs a line here and its counterpart in FormCreate.
    Settings& s = context_.settings;
    s.Ctrl = chkCtrl->isChecked();
    s.Alt = chkAlt->isChecked();
    s.Shift = chkShift->isChecked();
    s.Win = chkWindows->isChecked();
    s.hotkeyIndex = cboKey->currentIndex();
    s.RunOnStartup = chkRunOnStartup->isChecked();
    s.UseClipboard = chkUseClipboard->isChecked();
    s.KeepHistory = chkKeepHistory->isChecked();
    s.secsSavedPerSearch = spinTimePerSearch->value();
    accept();
}

void TfrmOptions::btnCancelClick()
{
    reject();
}

void TfrmOptions::FormKeyPress(int& key)
{
    if (key == CharEsc) {
        // Zero tells eventFilter that the key is used up, so the dialog's own Esc handling does
        // not run as well.
        key = 0;
        btnCancelClick();
    }
}

void TfrmOptions::lnkEditCustomEnginesClick()
{
    // The two parts are joined without a separator, so appDir must already end with one.
    context_.launcher.OpenDocument(context_.appDir + EnginesFileName);
}

void TfrmOptions::lnkClearHistoryClick()
{
    // The clearing takes effect at once and Cancel does not bring the history back. The exception
    // is caught here because it must not travel out through Qt's event loop; returning after the
    // error box skips the success message.
    try {
        context_.history.ClearHistory();
    } catch (const std::exception& error) {
        ShowErrorBox(error);
        return;
    }
    AppMessageBox(QStringLiteral("Quillet search history has been cleared."), QStringLiteral("Success"),
                  QMessageBox::Information, QMessageBox::Ok);
}

bool TfrmOptions::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses for widgets in this window count; a widget that sits in a separate popup
    // window keeps its own keys, Esc included.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        // The handler gets a copy of the character, so the only effect it can have on the event is
        // to swallow it by setting the copy to 0. A key that yields 0 to begin with skips the
        // handler and goes on as usual.
        int key = KeyChar(*static_cast<QKeyEvent*>(event));
        if (key != 0) {
            FormKeyPress(key);
            if (key == 0)
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quillet
