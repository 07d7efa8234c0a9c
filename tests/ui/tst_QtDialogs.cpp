// The Options and About dialogs in Qt: built from the design tables and placed, their controls'
// events and keys reaching the forms, the modal result.
#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "core/History.h"
#include "core/Settings.h"
#include "forms/unAbout.h"
#include "forms/unOptions.h"
#include "tests/ui/QtRig.h"
#include "ui/qt/QtDialogs.h"

using namespace quillet;
using namespace quillet::test;

namespace {

// Drives the Options and About dialogs with Qt events and reads back the widgets, the settings and
// the recorded calls. OptionsRig ties an Options dialog to its form over a temporary folder, with
// recording objects for the launcher and the message boxes, so a clicked link ends as a log entry
// or a recorded box. A test that needs the modal result queues its input with WhenUp and then
// enters ShowModal, whose loop runs it; the others call show() or read the dialog as built. Each
// test makes its own dialogs, so no state passes between tests or data rows.
struct OptionsRig {
    QTemporaryDir dir;
    EventLog log;
    RecordingLauncher launcher{log};
    RecordingBoxes boxes;
    Settings settings;
    // Members are built in declaration order, so dir has to stand before appDir, as log does
    // before launcher. The trailing slash lets file names be appended directly.
    std::string appDir = dir.path().toStdString() + "/";
    History history{std::filesystem::path(appDir + "history.dat")};
    QtOptionsDialog dialog;
    // Declared last: the form is built after the dialog and the services handed to it, and
    // destroyed before them.
    TfrmOptions form{dialog.Controls(), OptionsContext{settings, history, launcher, boxes, appDir + "engines.ini", "/"}};

    // Needed by the tests that only call show(); ShowModal is given the form as an argument.
    OptionsRig() { dialog.Attach(form); }
};

// Runs `drive` once the dialog's modal loop is up.
void WhenUp(std::function<void()> drive)
{
    // A zero timer fires on the next turn of an event loop, so this must be called before
    // ShowModal, which does not return until the dialog has closed.
    QTimer::singleShot(0, std::move(drive));
}

} // namespace

class DialogsTest : public QObject {
    Q_OBJECT
private slots:
    void optionsLayoutAndPlace();
    void optionsClicksReachTheForm();
    void optionsEnterInTheSpinBoxConfirmsAsTyped();
    void optionsCancelled_data();
    void optionsCancelled();
    void optionsLinks();
    void aboutLayout();
    void aboutLinksOpenTheirPages();
    void aboutCloses_data();
    void aboutCloses();
    void screenReadersNameEveryControl();
};

// The dialog is not shown here: size, place and texts must already be right once the dialog and
// its form are built.
void DialogsTest::optionsLayoutAndPlace()
{
    OptionsRig rig;
    QtOptionsDialog& d = rig.dialog;
    QCOMPARE(d.windowTitle(), QStringLiteral("Options"));
    QCOMPARE(d.size(), QSize(288, 421));
    QCOMPARE(d.btnOK->geometry(), QRect(8, 390, 75, 25));
    QVERIFY(d.btnOK->isDefault());
    QVERIFY(!d.btnCancel->isDefault());
    QCOMPARE(d.cboKey->geometry(), QRect(48, 54, 145, 21));
    QCOMPARE(d.cboKey->parentWidget()->objectName(), QStringLiteral("groupbox4"));
    QCOMPARE(d.spinTimePerSearch->geometry(), QRect(64, 21, 49, 22));
    QVERIFY(!d.Find<QLabel>("Label6")->isEnabled());
    QCOMPARE(d.Find<QGroupBox>("GroupBox3")->title(), QStringLiteral("Saved Time Counter"));
    // The buddy is also where Qt's accessibility looks for the name of a control that has none of
    // its own.
    QCOMPARE(d.Find<QLabel>("Label2")->buddy(), static_cast<QWidget*>(d.cboKey));
    QVERIFY(d.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // Filled by the form.
    QCOMPARE(d.cboKey->count(), 26);
    // The default hotkey: index 18 counted from A is S, and Win is the one modifier set.
    QCOMPARE(d.cboKey->currentText(), QStringLiteral("S"));
    QCOMPARE(d.lblHotkey->text(), QStringLiteral("Win + S"));
    QCOMPARE(d.spinTimePerSearch->text(), QStringLiteral("6"));
    // The live hotkey text keeps clear of its caption.
    const QWidget* caption = d.Find<QWidget>("Label1");
    QVERIFY(d.lblHotkey->x() >= caption->x() + caption->width());
    // The fixed place, or as near as the screen allows.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The fixed place needs a work area of at least 1075 x 681 (787 + 288 by 260 + 421). On a
    // smaller one only staying inside the screen is checked.
    if (screen.width() >= 787 + 288 && screen.height() >= 260 + 421)
        QCOMPARE(d.pos(), QPoint(787, 260));
    else
        QVERIFY(screen.contains(QRect(d.pos(), d.size())));
    // A longer line (a taken hotkey) stays whole: its group and the dialog widen round it.
    d.lblHotkey->SetText("Ctrl + Alt + Shift + Win + W (taken by another program)");
    // Positions are relative to the parent, so the label is measured against its group first and
    // the group against the dialog after that.
    QWidget* group = d.lblHotkey->parentWidget();
    QVERIFY(d.lblHotkey->x() + d.lblHotkey->width() <= group->width());
    QVERIFY(group->x() + group->width() <= d.width());
    QVERIFY(d.lblHotkey->width() >= d.lblHotkey->sizeHint().width());
    d.lblHotkey->SetText("Win + S");
}

// Uses show() instead of the modal loop, so the hotkey text can be checked between one click and
// the next.
void DialogsTest::optionsClicksReachTheForm()
{
    OptionsRig rig;
    QtOptionsDialog& d = rig.dialog;
    d.show();
    // Win is on by default, so this click clears it and leaves the bare key in the text.
    QTest::mouseClick(d.chkWindows, Qt::LeftButton);
    QCOMPARE(d.lblHotkey->text(), QStringLiteral("S"));
    // A change made from code must reach the form as well; 16 counted from A is Q.
    d.cboKey->setCurrentIndex(16);
    QCOMPARE(d.lblHotkey->text(), QStringLiteral("Q"));
    QTest::mouseClick(d.chkShift, Qt::LeftButton);
    QCOMPARE(d.lblHotkey->text(), QStringLiteral("Shift + Q"));

    QTest::mouseClick(d.btnOK, Qt::LeftButton);

    // OK has to finish the dialog without exec() running, and by then the form must have written
    // the controls into the settings.
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(!d.isVisible());
    QVERIFY(rig.settings.Shift);
    QVERIFY(!rig.settings.Win);
    QCOMPARE(rig.settings.hotkeyIndex, 16);
}

void DialogsTest::optionsEnterInTheSpinBoxConfirmsAsTyped()
{
    OptionsRig rig;
    ModalResult result = ModalResult::None;
    WhenUp([&rig] {
        SpinEdit* spin = rig.dialog.spinTimePerSearch;
        spin->setFocus();
        // With the old 6 selected, the typed digits replace it instead of joining it.
        spin->selectAll();
        QTest::keyClicks(spin, QStringLiteral("150"));
        // Enter presses the default button without moving the focus.
        QTest::keyClick(spin, Qt::Key_Return);
    });
    result = rig.dialog.ShowModal(rig.form);
    QCOMPARE(result, ModalResult::Ok);
    // The typed 150 must arrive whole, though no focus change came to settle the edit.
    QCOMPARE(rig.settings.secsSavedPerSearch, 150);
}

void DialogsTest::optionsCancelled_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << "button";
    QTest::newRow("Esc in a check box") << "esc";
    // A spin box handles keys itself, so Esc pressed there has to get past it to the dialog.
    QTest::newRow("Esc in the spin box") << "esc-spin";
    QTest::newRow("caption's close button") << "close";
}

// Changes two controls and then leaves by the row's route. Each route must give Cancel, and
// neither change may reach the settings.
void DialogsTest::optionsCancelled()
{
    QFETCH(QString, how);
    OptionsRig rig;
    WhenUp([&rig, how] {
        QtOptionsDialog& d = rig.dialog;
        QTest::mouseClick(d.chkCtrl, Qt::LeftButton);
        d.spinTimePerSearch->selectAll();
        QTest::keyClicks(d.spinTimePerSearch, QStringLiteral("42"));
        if (how == QLatin1String("button"))
            QTest::mouseClick(d.btnCancel, Qt::LeftButton);
        else if (how == QLatin1String("esc"))
            QTest::keyClick(d.chkKeepHistory, Qt::Key_Escape);
        else if (how == QLatin1String("esc-spin"))
            QTest::keyClick(d.spinTimePerSearch, Qt::Key_Escape);
        else
            d.close();
    });
    QCOMPARE(rig.dialog.ShowModal(rig.form), ModalResult::Cancel);
    QVERIFY(!rig.dialog.isVisible());
    // Compared with a fresh Settings instead of written-out values, so a changed default does not
    // break the test.
    const Settings defaults;
    QCOMPARE(rig.settings.Ctrl, defaults.Ctrl);
    QCOMPARE(rig.settings.secsSavedPerSearch, defaults.secsSavedPerSearch);
}

void DialogsTest::optionsLinks()
{
    OptionsRig rig;
    rig.dialog.show();
    QTest::mouseClick(rig.dialog.lnkEditCustomEngines, Qt::LeftButton);
    // Comparing the whole log also catches a second launch. The path is the one the rig gave in
    // OptionsContext.
    QCOMPARE(rig.log, EventLog{"document shown " + rig.appDir + "engines.ini"});
    QTest::mouseClick(rig.dialog.lnkClearHistory, Qt::LeftButton);
    QCOMPARE(rig.boxes.calls.size(), std::size_t(1));
    QCOMPARE(rig.boxes.calls[0].caption, std::string("Success"));
    // Links act at once and leave the dialog open, unlike the two buttons.
    QVERIFY(rig.dialog.isVisible());
}

void DialogsTest::aboutLayout()
{
    QtAboutDialog d;
    EventLog log;
    RecordingLauncher launcher(log);
    TfrmAbout form(d.Controls(), launcher);
    QCOMPARE(d.lblAppVersion->text(), QStringLiteral("Quillet 1.3"));
    // A label narrower than its size hint would cut the version text off.
    QVERIFY(d.lblAppVersion->width() >= d.lblAppVersion->sizeHint().width());
    QVERIFY(d.lblAppVersion->font().bold());
    QCOMPARE(d.windowTitle(), QStringLiteral("About"));
    QCOMPARE(d.size(), QSize(307, 187));
    // The caption offers no way to close, so OK and Esc have to do it; aboutCloses covers both.
    QVERIFY(!d.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!d.windowFlags().testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!d.Label3->text().isEmpty());
    QVERIFY(d.Label3->wordWrap());
    QVERIFY(!d.Image1->pixmap().isNull());
    QVERIFY(!d.Image3->icon().isNull());
    QVERIFY(d.Label1->font().bold());
    QVERIFY(d.Label1->font().underline());
    QVERIFY(d.Label1->text().startsWith(QStringLiteral("https://")));
    QVERIFY(d.btnOK->isDefault());
}

void DialogsTest::aboutLinksOpenTheirPages()
{
    QtAboutDialog d;
    EventLog log;
    RecordingLauncher launcher(log);
    TfrmAbout form(d.Controls(), launcher);
    // No ShowModal runs here, so the form is attached by hand before the clicks.
    d.Attach(form);
    d.show();
    QTest::mouseClick(d.Label1, Qt::LeftButton);
    QTest::mouseClick(d.Label2, Qt::LeftButton);
    QTest::mouseClick(d.Image3, Qt::LeftButton);
    // The two labels show the very addresses they open, so the expected entries are read from
    // them. The picture has no such text and is compared with the constant. The order of the
    // clicks counts too.
    const EventLog expected{"page " + d.Label1->text().toStdString(), "page " + d.Label2->text().toStdString(),
                            std::string("page ") + layout::DonationPageAddress};
    QCOMPARE(log, expected);
    QVERIFY(d.isVisible());
}

void DialogsTest::aboutCloses_data()
{
    // Key and result travel as plain int and are cast where they are used.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(ModalResult::Ok);
    QTest::newRow("Esc") << int(Qt::Key_Escape) << int(ModalResult::Cancel);
}

void DialogsTest::aboutCloses()
{
    QFETCH(int, key);
    QtAboutDialog d;
    EventLog log;
    RecordingLauncher launcher(log);
    TfrmAbout form(d.Controls(), launcher);
    // Both keys go to the OK button: Enter presses it, while Esc has to pass through it and cancel
    // the dialog.
    WhenUp([&d, key] { QTest::keyClick(d.btnOK, Qt::Key(key)); });
    QTEST(int(d.ShowModal(form)), "result");
    QVERIFY(!d.isVisible());
    QVERIFY(log.empty());
}

namespace {
// What a screen reader is told of a widget: its role and its name.
std::pair<QAccessible::Role, QString> Spoken(QObject* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    // A widget without an interface gives a fixed pair, so a row's comparison fails with a
    // readable value instead of going through a null pointer.
    if (face == nullptr)
        return {QAccessible::NoRole, QStringLiteral("(no interface)")};
    return {face->role(), face->text(QAccessible::Name)};
}
} // namespace

void DialogsTest::screenReadersNameEveryControl()
{
    OptionsRig options;
    // No form is built for this dialog: its names and roles have to come from the dialog alone.
    QtAboutDialog about;
    using Row = std::pair<QWidget*, std::pair<QAccessible::Role, QString>>;
    // Links must be announced as links and not as plain text, and the picture button needs a name
    // because its icon says nothing.
    const std::vector<Row> rows{
        {options.dialog.cboKey, {QAccessible::ComboBox, QStringLiteral("Key")}},
        {options.dialog.spinTimePerSearch, {QAccessible::SpinBox, QStringLiteral("seconds saved per search")}},
        {options.dialog.lnkClearHistory, {QAccessible::Link, QStringLiteral("Clear History")}},
        {options.dialog.lnkEditCustomEngines,
         {QAccessible::Link, QStringLiteral("Click to edit your own custom search engines")}},
        {options.dialog.chkRunOnStartup, {QAccessible::CheckBox, QStringLiteral("Run on Windows Startup")}},
        {about.Label1, {QAccessible::Link, about.Label1->text()}},
        {about.Label2, {QAccessible::Link, about.Label2->text()}},
        {about.Image3, {QAccessible::Button, QStringLiteral("Donate")}},
    };
    for (const Row& row : rows)
        QCOMPARE(Spoken(row.first), row.second);
    // Every control the user can reach has a name.
    for (QWidget* dialog : std::initializer_list<QWidget*>{&options.dialog, &about}) {
        // findChildren goes down through the group boxes, which also brings in the parts Qt builds
        // inside its own widgets.
        for (QWidget* child : dialog->findChildren<QWidget*>()) {
            // The toolkit's own parts (a spin box's line) are spoken as their control.
            if (child->objectName().startsWith(QLatin1String("qt_")))
                continue;
            // Links and tool buttons are checked even when they take no focus, since the mouse
            // still reaches them. Other widgets without focus, such as captions, are passed over.
            if (child->focusPolicy() == Qt::NoFocus && qobject_cast<LinkLabel*>(child) == nullptr &&
                qobject_cast<QToolButton*>(child) == nullptr)
                continue;
            QVERIFY2(!Spoken(child).second.isEmpty(), qPrintable(child->objectName()));
        }
    }
    // A link is pressed the way a screen reader presses it.
    bool opened = false;
    QObject::connect(options.dialog.lnkClearHistory, &LinkLabel::clicked, [&opened] { opened = true; });
    QAccessibleInterface* link = QAccessible::queryAccessibleInterface(options.dialog.lnkClearHistory);
    QVERIFY(link->actionInterface() != nullptr);
    // The rig's form hears this press too; its message goes to the recording boxes, so no modal
    // box holds up the test.
    link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(opened);
}

QTEST_MAIN(DialogsTest)
#include "tst_QtDialogs.moc"
