// The Options dialog: filled from Settings, written back on OK only, the spin box as typed,
// the two links.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <iterator>

#include "core/History.h"
#include "core/Settings.h"
#include "tests/ui/Fakes.h"
#include "ui/LinkLabel.h"
#include "ui/SpinEdit.h"
#include "ui/unOptions.h"

using namespace quillet;
using namespace quillet::test;

namespace {

// Members are built in the order written and destroyed in reverse, so that order matters: the
// launcher needs the log, appDir needs the temporary folder, and history needs appDir. Tests
// declare the dialog after the rig, so it is destroyed before the settings and history it works
// on.
struct OptionsRig {
    QTemporaryDir dir;
    EventLog log;
    RecordingLauncher launcher{log};
    MessageBoxRecorder boxes;
    Settings settings;
    // The trailing slash is needed because file names are appended directly, as in appDir +
    // "history.dat".
    std::string appDir = dir.path().toStdString() + "/";
    History history{appDir + "history.dat"};

    // The context ties the dialog to this rig's own settings and history, so tests check the
    // effects by reading the rig. Controls are filled while the dialog is being opened, so
    // settings must be changed before this call.
    std::unique_ptr<TfrmOptions> Open()
    {
        return std::make_unique<TfrmOptions>(OptionsContext{settings, history, launcher, appDir, "/"});
    }
};

// Binary mode keeps line ends as stored. A file that cannot be opened also gives an empty string,
// so an empty result alone does not prove that the file exists.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data is not a test
// itself but supplies rows to the slot of the same name, which then runs once per row. Each test
// builds its own OptionsRig, so no settings or files carry over between tests or rows.
class OptionsTest : public QObject {
    Q_OBJECT
private slots:
    void fillsControlsFromSettings();
    void hotkeyLabelFollowsControls_data();
    void hotkeyLabelFollowsControls();
    void okStoresEveryControl();
    void spinBoxKeepsTypedNumber_data();
    void spinBoxKeepsTypedNumber();
    void spinBoxPullsIntoRangeOnLeaving();
    void cancelLeavesSettings_data();
    void cancelLeavesSettings();
    void clearHistoryLink();
    void clearHistoryFailureShownInErrorBox();
    void editEnginesLinkOpensFile();
    void layoutAndPlace();
};

void OptionsTest::fillsControlsFromSettings()
{
    OptionsRig rig;
    rig.settings.Ctrl = true;
    rig.settings.Alt = true;
    rig.settings.Win = false;
    // The index counts from A as 0, so 10 selects K.
    rig.settings.hotkeyIndex = 10;
    rig.settings.RunOnStartup = false;
    rig.settings.UseClipboard = true;
    rig.settings.KeepHistory = false;
    rig.settings.numSearches = 1;
    // One search checks the singular wording, "1 search" rather than "1 searches".
    rig.settings.totalSecsSaved = 125;
    // Deliberately above the box's upper limit of 99, to show that an out-of-range stored value is
    // limited when displayed.
    rig.settings.secsSavedPerSearch = 150;
    rig.settings.FirstRunDate = std::chrono::year_month_day{std::chrono::year{2024}, std::chrono::March,
                                                            std::chrono::day{5}};
    auto dialog = rig.Open();

    QVERIFY(dialog->chkCtrl->isChecked());
    QVERIFY(dialog->chkAlt->isChecked());
    QVERIFY(!dialog->chkShift->isChecked());
    QVERIFY(!dialog->chkWindows->isChecked());
    QCOMPARE(dialog->cboKey->currentText(), QStringLiteral("K"));
    QCOMPARE(dialog->lblHotkey->text(), QStringLiteral("Ctrl + Alt + K"));
    QVERIFY(!dialog->chkRunOnStartup->isChecked());
    QVERIFY(dialog->chkUseClipboard->isChecked());
    QVERIFY(!dialog->chkKeepHistory->isChecked());
    QCOMPARE(dialog->lblSearches->text(), QStringLiteral("1 search since 03/05/24"));
    // 125 seconds is 2 * 60 + 5, hence 2 min 5 sec.
    QCOMPARE(dialog->lblTimeSaved->text(), QStringLiteral("Time Saved: 2 min 5 sec"));
    // Shown limited to the box's range.
    QCOMPARE(dialog->spinTimePerSearch->text(), QStringLiteral("99"));
    QCOMPARE(dialog->cboKey->count(), 26);
}

// Values in a row must follow the column order, and the column types must match those fetched in
// the test. The rows cover a letter with no modifier, the fixed order Ctrl, Alt, Shift, Win, and
// both ends of the list, 0 for A and 25 for Z.
void OptionsTest::hotkeyLabelFollowsControls_data()
{
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<bool>("alt");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<bool>("win");
    QTest::addColumn<int>("letter");
    QTest::addColumn<QString>("label");

    QTest::newRow("no modifier") << false << false << false << false << 16 << "Q";
    QTest::newRow("all four") << true << true << true << true << 25 << "Ctrl + Alt + Shift + Win + Z";
    QTest::newRow("Shift and Win") << false << false << true << true << 0 << "Shift + Win + A";
}

void OptionsTest::hotkeyLabelFollowsControls()
{
    OptionsRig rig;
    auto dialog = rig.Open();
    QFETCH(bool, ctrl);
    QFETCH(bool, alt);
    QFETCH(bool, shift);
    QFETCH(bool, win);
    QFETCH(int, letter);
    // Setting the state from code, without a click, must update the label too. The dialog is not
    // even shown here.
    dialog->chkCtrl->setChecked(ctrl);
    dialog->chkAlt->setChecked(alt);
    dialog->chkShift->setChecked(shift);
    dialog->chkWindows->setChecked(win);
    dialog->cboKey->setCurrentIndex(letter);
    QTEST(dialog->lblHotkey->text(), "label");
}

void OptionsTest::okStoresEveryControl()
{
    OptionsRig rig;
    // A copy taken before the dialog opens, so the values the test leaves alone can be compared
    // afterwards.
    const Settings before = rig.settings;
    auto dialog = rig.Open();
    dialog->show();
    // Clicks toggle, so the results depend on the default settings: Win, run on startup and keep
    // history start on and end off, while Shift starts off and ends on. A changed default would
    // break the expectations below.
    QTest::mouseClick(dialog->chkWindows, Qt::LeftButton);
    dialog->cboKey->setCurrentIndex(16);
    QTest::mouseClick(dialog->chkRunOnStartup, Qt::LeftButton);
    QTest::mouseClick(dialog->chkKeepHistory, Qt::LeftButton);
    QTest::mouseClick(dialog->chkShift, Qt::LeftButton);
    QCOMPARE(dialog->lblHotkey->text(), QStringLiteral("Shift + Q"));

    QTest::mouseClick(dialog->btnOK, Qt::LeftButton);

    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(!dialog->isVisible());
    // A reference, so the checks read the live settings as OK left them.
    const Settings& s = rig.settings;
    QVERIFY(!s.Ctrl);
    QVERIFY(!s.Alt);
    QVERIFY(s.Shift);
    QVERIFY(!s.Win);
    QCOMPARE(s.hotkeyIndex, 16);
    QVERIFY(!s.RunOnStartup);
    QCOMPARE(s.UseClipboard, before.UseClipboard);
    QVERIFY(!s.KeepHistory);
    QCOMPARE(s.secsSavedPerSearch, before.secsSavedPerSearch);
    // Counters are shown, never changed here.
    QCOMPARE(s.numSearches, before.numSearches);
    QCOMPARE(s.totalSecsSaved, before.totalSecsSaved);
}

// The typed text is not limited to 0 to 99 while the box is being edited: 150 and -5 are stored as
// they stand. Text that is not a whole number is stored as 0, whether the box is empty or holds
// 1.5. The x in 4x2 never enters the box, which leaves 42.
void OptionsTest::spinBoxKeepsTypedNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("stored");

    QTest::newRow("150 and Enter") << "150" << "150" << 150;
    QTest::newRow("-5 and Enter") << "-5" << "-5" << -5;
    QTest::newRow("emptied") << QString() << QString() << 0;
    QTest::newRow("letters are refused") << "4x2" << "42" << 42;
    QTest::newRow("not a whole number") << "1.5" << "1.5" << 0;
}

void OptionsTest::spinBoxKeepsTypedNumber()
{
    QFETCH(QString, typed);
    OptionsRig rig;
    auto dialog = rig.Open();
    dialog->show();
    SpinEdit* spin = dialog->spinTimePerSearch;
    spin->setFocus();
    spin->selectAll();
    // Emptying the box explicitly matters for the "emptied" row, where no keys are typed
    // afterwards and the old number would otherwise remain.
    QTest::keyClick(spin, Qt::Key_Backspace);
    QTest::keyClicks(spin, typed);
    QTEST(spin->text(), "shown");

    // Enter presses the default button without moving the focus.
    QTest::keyClick(spin, Qt::Key_Return);

    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QTEST(rig.settings.secsSavedPerSearch, "stored");
}

void OptionsTest::spinBoxPullsIntoRangeOnLeaving()
{
    OptionsRig rig;
    auto dialog = rig.Open();
    SpinEdit* spin = dialog->spinTimePerSearch;
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("150"));
    // The focus event is sent directly because the dialog is never shown and so has no real focus
    // to lose. Leaving the box is what turns 150 into 99.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(spin, &leave);
    QCOMPARE(spin->text(), QStringLiteral("99"));
    spin->stepBy(1);
    QCOMPARE(spin->text(), QStringLiteral("99"));
    // 99 - 100 would be -1, so the step stops at the lower limit, 0.
    spin->stepBy(-100);
    QCOMPARE(spin->text(), QStringLiteral("0"));
    dialog->btnOKClick();
    QCOMPARE(rig.settings.secsSavedPerSearch, 0);
}

void OptionsTest::cancelLeavesSettings_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << "button";
    QTest::newRow("Esc in a check box") << "esc";
    QTest::newRow("Esc in the spin box") << "esc-spin";
    QTest::newRow("caption's close button") << "close";
}

void OptionsTest::cancelLeavesSettings()
{
    QFETCH(QString, how);
    OptionsRig rig;
    auto dialog = rig.Open();
    dialog->show();
    dialog->chkCtrl->setChecked(true);
    dialog->chkUseClipboard->setChecked(false);
    dialog->cboKey->setCurrentIndex(2);
    dialog->spinTimePerSearch->selectAll();
    QTest::keyClicks(dialog->spinTimePerSearch, QStringLiteral("42"));

    // The row's string picks the way out; "close" is handled by the last branch.
    if (how == QLatin1String("button"))
        QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
    else if (how == QLatin1String("esc"))
        QTest::keyClick(dialog->chkKeepHistory, Qt::Key_Escape);
    else if (how == QLatin1String("esc-spin"))
        QTest::keyClick(dialog->spinTimePerSearch, Qt::Key_Escape);
    else
        dialog->close();

    // Rejected is also the result a new QDialog starts with, so the visibility check that follows
    // is what shows the dialog really closed.
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QVERIFY(!dialog->isVisible());
    // The rig's settings were never altered before opening, so a fresh Settings holds the values
    // they must still have.
    const Settings defaults;
    QCOMPARE(rig.settings.Ctrl, defaults.Ctrl);
    QCOMPARE(rig.settings.UseClipboard, defaults.UseClipboard);
    QCOMPARE(rig.settings.hotkeyIndex, defaults.hotkeyIndex);
    QCOMPARE(rig.settings.secsSavedPerSearch, defaults.secsSavedPerSearch);
}

void OptionsTest::clearHistoryLink()
{
    OptionsRig rig;
    rig.history.RecordSearch("one");
    rig.history.RecordSearch("two");
    rig.history.SaveHistory();
    // Makes sure there is something on disk to clear; otherwise the empty file expected below
    // would prove nothing.
    QVERIFY(!ReadFile(rig.appDir + "history.dat").empty());
    auto dialog = rig.Open();
    dialog->show();

    QTest::mouseClick(dialog->lnkClearHistory, Qt::LeftButton);

    QVERIFY(rig.history.entries().empty());
    // Clearing must leave an empty file behind, not delete it. This is checked separately because
    // ReadFile gives an empty string for a missing file as well.
    QVERIFY(QFile::exists(QString::fromStdString(rig.appDir + "history.dat")));
    QCOMPARE(ReadFile(rig.appDir + "history.dat"), std::string());
    // A failed QCOMPARE returns from the test, so this count also guards the calls[0] accesses
    // below.
    QCOMPARE(rig.boxes.calls.size(), std::size_t(1));
    QCOMPARE(rig.boxes.calls[0].text, QStringLiteral("Quillet search history has been cleared."));
    QCOMPARE(rig.boxes.calls[0].caption, QStringLiteral("Success"));
    QCOMPARE(rig.boxes.calls[0].icon, QMessageBox::Information);
    // Cancel does not bring it back.
    QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
    QVERIFY(rig.history.entries().empty());
}

void OptionsTest::clearHistoryFailureShownInErrorBox()
{
    OptionsRig rig;
    { std::ofstream(rig.appDir + "blocker") << "a file, not a folder"; }
    // A plain file stands where the path needs a folder, so history.dat cannot be created. This
    // local History replaces the rig's, whose path is writable, and is declared before the dialog
    // so that it outlives it.
    History history(rig.appDir + "blocker/history.dat");
    history.RecordSearch("kept in memory only");
    TfrmOptions dialog(OptionsContext{rig.settings, history, rig.launcher, rig.appDir, "/"});

    dialog.lnkClearHistoryClick();

    // The entries in memory are gone even though writing the file failed. The single box checked
    // next is the error, so no success message appears alongside it.
    QVERIFY(history.entries().empty());
    QCOMPARE(rig.boxes.calls.size(), std::size_t(1));
    QCOMPARE(rig.boxes.calls[0].text,
             QStringLiteral("Cannot create file %1blocker/history.dat.").arg(QString::fromStdString(rig.appDir)));
    QCOMPARE(rig.boxes.calls[0].caption, QStringLiteral("Quillet"));
    QCOMPARE(rig.boxes.calls[0].icon, QMessageBox::Critical);
}

void OptionsTest::editEnginesLinkOpensFile()
{
    OptionsRig rig;
    auto dialog = rig.Open();
    dialog->show();
    QTest::mouseClick(dialog->lnkEditCustomEngines, Qt::LeftButton);
    // The whole log is compared, so the click must cause exactly one launch and nothing else.
    QCOMPARE(rig.log, EventLog{"document " + rig.appDir + "engines.ini"});
    QVERIFY(dialog->isVisible());
}

void OptionsTest::layoutAndPlace()
{
    OptionsRig rig;
    auto dialog = rig.Open();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Options"));
    QCOMPARE(dialog->size(), QSize(288, 421));
    QCOMPARE(dialog->btnOK->geometry(), QRect(8, 390, 75, 25));
    QVERIFY(dialog->btnOK->isDefault());
    QCOMPARE(dialog->cboKey->geometry(), QRect(48, 54, 145, 21));
    QCOMPARE(dialog->spinTimePerSearch->geometry(), QRect(64, 21, 49, 22));
    QVERIFY(!dialog->Label6->isEnabled());
    // The fixed place, or as near as the screen allows.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The fixed place needs 787 + 288 = 1075 by 260 + 421 = 681 pixels of available screen. On a
    // screen 1024 wide the other branch applies, which only requires the whole dialog to lie
    // within the available area.
    if (screen.width() >= 787 + 288 && screen.height() >= 260 + 421)
        QCOMPARE(dialog->pos(), QPoint(787, 260));
    else
        QVERIFY(screen.contains(QRect(dialog->pos(), dialog->size())));
}

// Supplies main with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_MAIN(OptionsTest)
#include "tst_unOptions.moc"
