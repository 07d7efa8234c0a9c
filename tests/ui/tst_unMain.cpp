// The bar's handlers on fakes: creation, keys, ticker, hotkey, engine menu, exit path.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "core/DesktopSearch.h"
#include "core/EngineCatalog.h"
#include "core/ReplaceText.h"
#include "core/UrlEncoding.h"
#include "tests/ui/BarRig.h"
#include "ui/EngineButton.h"
#include "ui/KeyTranslation.h"
#include "ui/unOptions.h"

using namespace quillet;
using namespace quillet::test;

namespace {

// Exercises the search bar, TfrmMain, on fakes: keys, clicks, hotkey presses and ticker steps go
// in, and the box, the menu, the files, the message boxes and a log of outside calls are read
// back. Starting files and fake answers are put on a BarRig before Create, because the bar loads
// its state while it is being made. Creation logs a hotkey registration, so tests that compare the
// whole log clear it first. Ticker steps are run by calling Timer1Timer, without waiting. Settings
// reach the disk in FormDestroy, which the tests of saved state call themselves.
const QString Welcome = QStringLiteral("Welcome to Quillet! Enter a query at any time.");
const std::string Suffix(HintSuffix);

// An empty box counts as fully selected. With text in it the selection must cover all of it, so
// that the next typed character replaces the whole.
bool FullySelected(const QLineEdit* box)
{
    return box->selectedText() == box->text() && (box->text().isEmpty() || box->hasSelectedText());
}

// Runs `drive` on the Options dialog once it is up (modal), from inside its own loop.
void WhenOptionsOpen(std::function<void(TfrmOptions&)> drive)
{
    // Call this before Options1->trigger(), which returns only when the dialog has closed. The
    // timer fires inside the dialog's loop, and drive has to close the dialog or the test hangs
    // there.
    QTimer::singleShot(0, [drive = std::move(drive)] {
        // The bar creates the dialog itself and gives the test no pointer, so it is looked up
        // among the application's windows; a hidden one does not count.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<TfrmOptions*>(w); dialog != nullptr && dialog->isVisible()) {
                drive(*dialog);
                return;
            }
        }
        QFAIL("the Options dialog did not open");
    });
}

struct MenuRow {
    QString name;
    QString caption;
    // The engine's number, which also picks its icon. All custom engines share 6, and -1 means no
    // icon.
    int image;
    bool visible;
    // The address template of a custom engine; empty for other items and for an engine whose line
    // has no value.
    QString hint;
};

} // namespace

class BarTest : public QObject {
    Q_OBJECT
private slots:
    void createsFromSavedState_data();
    void createsFromSavedState();
    void keyCharacters_data();
    void keyCharacters();
    void escHidesWithoutStoppingTicker();
    void ctrlASelectsOnlyWithCtrlAlone_data();
    void ctrlASelectsOnlyWithCtrlAlone();
    void f1ReleaseClicksEngineButton_data();
    void f1ReleaseClicksEngineButton();
    void enterDispatches_data();
    void enterDispatches();
    void upDownRecallHistory();
    void upDownDoNothingWithoutHistory();
    void typedCharacterStopsTicker();
    void clicksStopRunningTickerOnly();
    void tickerSteps();
    void escThenHotkeyShowsStepReached();
    void hotkeySummons_data();
    void hotkeySummons();
    void menuItemsInOrder();
    void desktopSearchItemFollowsInstallation_data();
    void desktopSearchItemFollowsInstallation();
    void choosingEngineSetsHint_data();
    void choosingEngineSetsHint();
    void helpOpensReadme();
    void optionsOkAppliesAndRebuilds();
    void optionsCancelChangesNothing();
    void refusedHotkeyReportedOnConfirm();
    void exitCancelChangesNothing();
    void exitOkSavesEverythingInOrder();
    void windowCloseOnlyHides();
    void sessionEndSavesHistoryAndSettings();
    void savedFailuresShownInErrorBox_data();
    void savedFailuresShownInErrorBox();
    void unreadableHistoryReportedAtStart();
};

// Each row gives a settings file and what the bar must make of it. An empty text means that no
// file is written at all, which is the first run.
void BarTest::createsFromSavedState_data()
{
    QTest::addColumn<QString>("settingsIni");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("customTemplate");
    QTest::addColumn<QString>("registration");

    QTest::newRow("first run") << QString() << " Quillet (Win + S)" << 0
                               << "Google Search (Click or press F1 to change)" << QString() << "register 0 Win+S";
    // The saved hint loses its & on the way to the tooltip: My&Engine becomes MyEngine. Key index
    // 16 counted from A is Q, and the caption writes the combination with spaces where the
    // registration has none.
    QTest::newRow("saved custom engine")
        << "[QuilletBar]\nSearchEngine=6\nbtnHint=My&Engine Search (Click or press F1 to change)\n"
           "customURL=https://find.example/?q=*\n[Hotkey]\nWin=0\nCtrl=1\nAlt=1\nhotkeyIndex=16\n"
        << " Quillet (Ctrl + Alt + Q)" << 6 << "MyEngine Search (Click or press F1 to change)"
        << "https://find.example/?q=*" << "register 0 Ctrl+Alt+Q";
    // The fake registry holds no key for the product here, yet the saved engine 9 is kept and not
    // replaced by the default.
    QTest::newRow("desktop search without the product")
        << "[QuilletBar]\nSearchEngine=9\n" << " Quillet (Win + S)" << 9
        << "Google Desktop Search (Click or press F1 to change)" << QString() << "register 0 Win+S";
    // Engine 8 has no name in its hint, which therefore starts with a space. With every modifier
    // off, the bare A is still registered.
    QTest::newRow("dictionary, no hotkey modifier")
        << "[QuilletBar]\nSearchEngine=8\n[Hotkey]\nWin=0\nhotkeyIndex=0\n" << " Quillet (A)" << 8
        << " Search (Click or press F1 to change)" << QString() << "register 0 A";
}

void BarTest::createsFromSavedState()
{
    QFETCH(QString, settingsIni);
    BarRig rig;
    if (!settingsIni.isEmpty())
        rig.Write("settings.ini", settingsIni.toStdString());
    TfrmMain& bar = rig.Create();

    QTEST(bar.windowTitle(), "caption");
    QTEST(bar.engineIndex(), "engine");
    QTEST(bar.btnEngine->imageIndex(), "engine");
    QTEST(bar.btnEngine->toolTip(), "hint");
    QTEST(QString::fromStdString(bar.customTemplate()), "customTemplate");
    QVERIFY(!bar.exitRequested());
    // The registration must be the first outside call of the creation. at() throws on an empty log
    // instead of reading past its end.
    QTEST(QString::fromStdString(rig.log.at(0)), "registration");
    QVERIFY(rig.hotkey->Active());
    QVERIFY(rig.hotkey->IsRegistered(0));
    // The ticker's first step ran at once.
    QCOMPARE(bar.edtSearch->text(), Welcome);
    QVERIFY(FullySelected(bar.edtSearch));
    QVERIFY(bar.tickerRunning());
    // Three seconds between steps; tickerSteps shows where this changes.
    QCOMPARE(bar.Timer1->interval(), 3000);
    // The counter leaves out the welcome step made at creation and goes up with the calls after
    // it.
    QCOMPARE(bar.tickerStep(), 0);
    // Nothing is reported at start-up.
    QVERIFY(rig.boxes.calls.empty());
    // Geometry of the bar and its controls.
    QCOMPARE(bar.size(), QSize(322, 28));
    QCOMPARE(bar.btnEngine->geometry(), QRect(2, 2, 37, 22));
    QCOMPARE(bar.edtSearch->geometry(), QRect(42, 3, 277, 21));
    QVERIFY(bar.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Window types share bits, a splash screen's containing all of a tool window's, so the type is
    // masked out and compared whole.
    QCOMPARE(bar.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
}

// Gives the character code expected for each key, where 0 means the key types nothing.
void BarTest::keyCharacters_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");

    QTest::newRow("letter") << int(Qt::Key_X) << 0 << "x" << int('x');
    QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << "\r" << 13;
    QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << "\r" << 13;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "\r" << 13;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << 0 << "\x1b" << 27;
    // Ctrl with a letter gives its control code, 1 for A, although the event's text is a plain
    // "a".
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << int(Qt::ControlModifier) << "a" << 1;
    QTest::newRow("Alt+A") << int(Qt::Key_A) << int(Qt::AltModifier) << "a" << 0;
    QTest::newRow("arrow") << int(Qt::Key_Down) << 0 << "" << 0;
    // Delete arrives with a text of its own but must still count as typing nothing.
    QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << "\x7f" << 0;
    QTest::newRow("F1") << int(Qt::Key_F1) << 0 << "" << 0;
}

void BarTest::keyCharacters()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    // The event is built by hand, so the text it carries is the row's and does not depend on the
    // keyboard or the platform.
    const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    QTEST(KeyChar(event), "expected");
}

// Esc hides the bar and nothing more. The ticker has to go on while it is hidden, which
// escThenHotkeyShowsStepReached builds on.
void BarTest::escHidesWithoutStoppingTicker()
{
    BarRig rig;
    TfrmMain& bar = rig.Create();
    bar.show();
    QTest::keyClick(bar.edtSearch, Qt::Key_Escape);
    QVERIFY(!bar.isVisible());
    QVERIFY(bar.tickerRunning());
    QCOMPARE(bar.edtSearch->text(), Welcome);
    // The hotkey is untouched.
    QVERIFY(rig.hotkey->IsRegistered(0));
}

void BarTest::ctrlASelectsOnlyWithCtrlAlone_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("selects");
    QTest::newRow("Ctrl") << int(Qt::ControlModifier) << true;
    QTest::newRow("Ctrl+Shift") << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
    QTest::newRow("Ctrl+Alt") << int(Qt::ControlModifier | Qt::AltModifier) << false;
    QTest::newRow("Alt") << int(Qt::AltModifier) << false;
    QTest::newRow("none") << 0 << false;
}

// Checks the shortcut twice: in the handler alone, then through the whole path of a key press,
// where a letter could also end up in the box.
void BarTest::ctrlASelectsOnlyWithCtrlAlone()
{
    QFETCH(int, modifiers);
    QFETCH(bool, selects);
    BarRig rig;
    TfrmMain& bar = rig.Create();
    // A running ticker could replace the text and the selection under test.
    bar.Timer1->stop();
    bar.edtSearch->setText(QStringLiteral("find me"));
    bar.edtSearch->deselect();

    int key = vk::A;
    bar.FormKeyDown(key, Qt::KeyboardModifiers(modifiers));
    // Both sides are bool, so one line covers the row that must select and those that must not.
    QCOMPARE(bar.edtSearch->selectedText() == QStringLiteral("find me"), selects);

    // The whole key, as typed: Ctrl+A selects, the others neither select nor type.
    bar.edtSearch->deselect();
    // Without a modifier this types an "a" into the box, so that row is left out of the two checks
    // below.
    QTest::keyClick(bar.edtSearch, Qt::Key_A, Qt::KeyboardModifiers(modifiers));
    // (Ctrl+Alt is AltGr, which may type.)
    if (modifiers != 0 && modifiers != int(Qt::ControlModifier | Qt::AltModifier)) {
        QCOMPARE(bar.edtSearch->text(), QStringLiteral("find me"));
        QCOMPARE(bar.edtSearch->selectedText() == QStringLiteral("find me"), selects);
    }
}

void BarTest::f1ReleaseClicksEngineButton_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::newRow("alone") << 0;
    QTest::newRow("Shift") << int(Qt::ShiftModifier);
    QTest::newRow("Ctrl") << int(Qt::ControlModifier);
    QTest::newRow("Alt") << int(Qt::AltModifier);
    QTest::newRow("Ctrl+Alt+Shift+Meta")
        << int(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
}

// The press must do nothing and the release must open the menu, whichever modifiers are held.
void BarTest::f1ReleaseClicksEngineButton()
{
    QFETCH(int, modifiers);
    BarRig rig;
    TfrmMain& bar = rig.Create();
    bar.show();
    // Counting the button's own signal shows that F1 goes through the button's click and does not
    // open the menu by another route.
    QSignalSpy clicks(bar.btnEngine, &QAbstractButton::clicked);

    QTest::keyPress(bar.edtSearch, Qt::Key_F1, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(clicks.count(), 0);
    QVERIFY(!bar.popMenu->isVisible());

    QTest::keyRelease(bar.edtSearch, Qt::Key_F1, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(clicks.count(), 1);
    QVERIFY(bar.popMenu->isVisible());
    // Below the button.
    QCOMPARE(bar.popMenu->pos(), bar.btnEngine->mapToGlobal(QPoint(0, bar.btnEngine->height())));
    // The click stopped the ticker and emptied the box.
    QVERIFY(!bar.tickerRunning());
    QCOMPARE(bar.edtSearch->text(), QString());
    // An open popup keeps hold of mouse and keyboard, so it is put away before the rig goes.
    bar.popMenu->hide();
}

void BarTest::enterDispatches_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<bool>("searched");

    // Builds the expected entry from the program's own template and encoder: the * of template 0
    // gives way to the encoded query. The rows thus check where Enter sends the text, not how it
    // is encoded.
    const auto google = [](const std::string& text) {
        return QString::fromStdString("open " + ReplaceText("*", PercentEncodeQuery(text), BuiltInTemplate(0)));
    };
    QTest::newRow("query") << "cats" << 0 << google("cats") << true;
    // Nothing is typed in this row, so the welcome text still in the box is searched for like any
    // other query.
    QTest::newRow("the welcome text itself") << QString() << 0 << google(Welcome.toStdString()) << true;
    QTest::newRow("Shift+Enter address") << "abc" << int(Qt::ShiftModifier) << "open http://abc" << true;
    QTest::newRow("Shift+Enter with www") << "www.example.org" << int(Qt::ShiftModifier) << "open www.example.org"
                                          << true;
    // A path that exists is revealed in its folder. That is no search: the bar stays up, and
    // neither the counter nor the history changes.
    QTest::newRow("existing file") << "/srv/notes.txt" << 0 << "reveal /srv/notes.txt" << false;
}

void BarTest::enterDispatches()
{
    QFETCH(QString, typed);
    QFETCH(int, modifiers);
    QFETCH(QString, logged);
    QFETCH(bool, searched);
    BarRig rig;
    // Present for every row, but only the row that types this path meets it.
    rig.files.files.insert("/srv/notes.txt");
    TfrmMain& bar = rig.Create();
    bar.show();
    if (!typed.isEmpty())
        QTest::keyClicks(bar.edtSearch, typed);
    // Read from the box and not taken from the row, because the row with nothing typed sends the
    // welcome text.
    const QString sent = bar.edtSearch->text();
    rig.log.clear();

    QTest::keyClick(bar.edtSearch, Qt::Key_Return, Qt::KeyboardModifiers(modifiers));

    // One entry exactly: a query must not be opened twice, nor be both revealed and searched for.
    QCOMPARE(rig.log.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(rig.log.front()), logged);
    QVERIFY(!bar.tickerRunning());
    // Enter never reaches the box; the text stays.
    QCOMPARE(bar.edtSearch->text(), sent);
    // A search hides the bar, adds one to the counter and enters the text into the history; the
    // file row does none of these.
    QCOMPARE(bar.isVisible(), !searched);
    QCOMPARE(bar.settings().numSearches, searched ? 1 : 0);
    QCOMPARE(bar.history().entries().size(), std::size_t(searched ? 1 : 0));
    if (searched)
        QCOMPARE(QString::fromStdString(bar.history().entries().front()), sent);
}

void BarTest::upDownRecallHistory()
{
    BarRig rig;
    rig.Write("history.dat", "newest\r\nmiddle\r\noldest\r\n");
    TfrmMain& bar = rig.Create();
    // A tick would write over the recalled entry.
    bar.Timer1->stop();

    // Recall starts on the newest entry without showing it, so the first Down gives "middle". Down
    // on the oldest goes round to the newest, while Up on the newest stays there: positions 1, 2,
    // 0, then 0, 1, 0.
    const std::vector<std::pair<Qt::Key, QString>> steps{
        {Qt::Key_Down, "middle"}, {Qt::Key_Down, "oldest"}, {Qt::Key_Down, "newest"},
        {Qt::Key_Up, "newest"},   {Qt::Key_Down, "middle"}, {Qt::Key_Up, "newest"},
    };
    for (const auto& [key, shown] : steps) {
        QTest::keyClick(bar.edtSearch, key);
        QCOMPARE(bar.edtSearch->text(), shown);
        QVERIFY(FullySelected(bar.edtSearch));
    }
}

// The file holds an entry but KeepHistory is off. Had it been loaded, Down would have put "kept"
// into the box.
void BarTest::upDownDoNothingWithoutHistory()
{
    BarRig rig;
    rig.Write("history.dat", "kept\r\n");
    rig.Write("settings.ini", "[QuilletBar]\nKeepHistory=0\n");
    TfrmMain& bar = rig.Create();
    // Arrow keys type nothing: the ticker keeps running.
    QTest::keyClick(bar.edtSearch, Qt::Key_Down);
    QTest::keyClick(bar.edtSearch, Qt::Key_Up);
    QCOMPARE(bar.edtSearch->text(), Welcome);
    QVERIFY(bar.tickerRunning());
}

void BarTest::typedCharacterStopsTicker()
{
    BarRig rig;
    TfrmMain& bar = rig.Create();
    QTest::keyClick(bar.edtSearch, Qt::Key_X);
    // The welcome text was fully selected, so the typed letter replaces it and stands alone.
    QCOMPARE(bar.edtSearch->text(), QStringLiteral("x"));
    QVERIFY(!bar.tickerRunning());
}

// The first click clears the box only because the ticker is running. Once it has stopped, clicks
// on the box or on the engine button must leave typed text alone.
void BarTest::clicksStopRunningTickerOnly()
{
    BarRig rig;
    TfrmMain& bar = rig.Create();
    bar.show();
    QTest::mouseClick(bar.edtSearch, Qt::LeftButton);
    QCOMPARE(bar.edtSearch->text(), QString());
    QVERIFY(!bar.tickerRunning());

    QTest::keyClicks(bar.edtSearch, QStringLiteral("typed"));
    QTest::mouseClick(bar.edtSearch, Qt::LeftButton);
    QCOMPARE(bar.edtSearch->text(), QStringLiteral("typed"));

    // The engine button keeps the text too once the ticker has stopped, and drops its menu.
    QTest::mouseClick(bar.btnEngine, Qt::LeftButton);
    QCOMPARE(bar.edtSearch->text(), QStringLiteral("typed"));
    QVERIFY(bar.popMenu->isVisible());
    bar.popMenu->hide();

    // While the ticker runs, the engine button empties the box and stops it.
    BarRig second;
    // A new bar, because the ticker of the first has already stopped.
    TfrmMain& other = second.Create();
    other.show();
    QTest::mouseClick(other.btnEngine, Qt::LeftButton);
    QCOMPARE(other.edtSearch->text(), QString());
    QVERIFY(!other.tickerRunning());
    other.popMenu->hide();
}

void BarTest::tickerSteps()
{
    BarRig rig;
    // 125 seconds must read as 2 min 5 sec (2 x 60 + 5), and key index 10 counted from A is K.
    rig.Write("settings.ini", "[QuilletBar]\ntotalSecsSaved=125\n[Hotkey]\nCtrl=1\nWin=0\nhotkeyIndex=10\n");
    TfrmMain& bar = rig.Create();
    bar.show();

    // The texts that follow the welcome. The ESC hint fills two steps, so it stays up twice as
    // long.
    const QStringList texts{
        "Your hotkey is: (Ctrl + K)",
        "Hit F1 to change search engines or access menu.",
        "Quillet has saved you 2 min 5 sec",
        "Hit ESC to hide Quillet.",
        "Hit ESC to hide Quillet.",
        "Program hiding in 5 seconds...",
    };
    for (int i = 0; i < texts.size(); ++i) {
        bar.Timer1Timer();
        QCOMPARE(bar.edtSearch->text(), texts[i]);
        QVERIFY(FullySelected(bar.edtSearch));
        QVERIFY(bar.tickerRunning());
        QVERIFY(bar.isVisible());
        // The first five steps keep three seconds. The sixth announces hiding in 5 seconds and has
        // to set the interval to match.
        QCOMPARE(bar.Timer1->interval(), i < 5 ? 3000 : 5000);
    }
    // The last step empties the box, stops the ticker and hides the bar.
    bar.Timer1Timer();
    QCOMPARE(bar.edtSearch->text(), QString());
    QVERIFY(!bar.tickerRunning());
    QVERIFY(!bar.isVisible());
    // Six texts and the hiding make seven calls; the welcome shown at creation is not counted.
    QCOMPARE(bar.tickerStep(), 7);
}

void BarTest::escThenHotkeyShowsStepReached()
{
    BarRig rig;
    // With the clipboard on, the summon would fill the box from it and the step reached could not
    // be seen.
    rig.Write("settings.ini", "[QuilletBar]\nUseClipboard=0\n");
    TfrmMain& bar = rig.Create();
    bar.show();
    bar.Timer1Timer(); // 3 s: the hotkey
    QTest::keyClick(bar.edtSearch, Qt::Key_Escape); // 5 s
    QVERIFY(!bar.isVisible());
    bar.Timer1Timer(); // 6 s
    bar.Timer1Timer(); // 9 s
    bar.Timer1Timer(); // 12 s
    // The handler is called directly, with 0, the number the hotkey is registered under.
    bar.syshotHotKey(nullptr, 0); // 13 s
    QVERIFY(bar.isVisible());
    // Four steps after the welcome: hotkey, F1, time saved, ESC. Three of them ran while the bar
    // was hidden, so the summon shows the current step and not the one last seen.
    QCOMPARE(bar.edtSearch->text(), QStringLiteral("Hit ESC to hide Quillet."));
    QVERIFY(FullySelected(bar.edtSearch));
    QVERIFY(!bar.tickerRunning());
}

// Each row sets what the clipboard holds or does, the text the bar must show, and how often the
// clipboard may be asked.
void BarTest::hotkeySummons_data()
{
    QTest::addColumn<QString>("settingsIni");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("ownerSilent");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("ownerAsked");

    QTest::newRow("clipboard text, trimmed") << QString() << " \t padded query\r\n" << false << "padded query" << 1;
    QTest::newRow("clipboard without text") << QString() << QString() << false << QString() << 1;
    // A frozen program holding the clipboard: the bar comes up at once, empty, not after the
    // toolkit's seconds of waiting.
    QTest::newRow("clipboard owner silent") << QString() << "not read" << true << QString() << 1;
    // Switched off, the clipboard is not even asked, and the welcome text stays.
    QTest::newRow("clipboard off keeps the box") << "[QuilletBar]\nUseClipboard=0\n" << "ignored" << false << Welcome << 0;
    // No more than the box holds, and no half character where it ends.
    const QString clef = QString::fromUcs4(U"\U0001D11E");
    // The box holds 32767 units, so the rest of the 40000 is dropped.
    QTest::newRow("longer than the box") << QString() << QString(40000, QLatin1Char('x')) << false
                                         << QString(32767, QLatin1Char('x')) << 1;
    // After 32766 letters one unit is free, but the character needs two. It is left out whole,
    // giving 32766 and not 32767.
    QTest::newRow("cut between the halves of a character")
        << QString() << QString(32766, QLatin1Char('x')) + clef + clef << false << QString(32766, QLatin1Char('x')) << 1;
}

void BarTest::hotkeySummons()
{
    QFETCH(QString, settingsIni);
    QFETCH(QString, clipboard);
    QFETCH(bool, ownerSilent);
    QFETCH(int, ownerAsked);
    BarRig rig;
    rig.clipboard.silent = ownerSilent;
    rig.clipboard.text = clipboard.toStdString();
    if (!settingsIni.isEmpty())
        rig.Write("settings.ini", settingsIni.toStdString());
    // The fake clipboard and the settings are set before this, so that the bar starts with them.
    TfrmMain& bar = rig.Create();
    QVERIFY(!bar.isVisible());

    // The registered hotkey as the system reports it.
    rig.backend->pressed(0);

    QVERIFY(bar.isVisible());
    QTEST(bar.edtSearch->text(), "shown");
    // Holds for the rows with an empty box too, since FullySelected accepts one.
    QVERIFY(FullySelected(bar.edtSearch));
    QVERIFY(!bar.tickerRunning());
    QCOMPARE(bar.focusWidget(), static_cast<QWidget*>(bar.edtSearch));
    QCOMPARE(rig.clipboard.asked, ownerAsked);
    // One budget per request, so the loop below covers each request made; with the clipboard off
    // there is none.
    QCOMPARE(rig.clipboard.budgets.size(), std::size_t(ownerAsked));
    for (const std::chrono::milliseconds budget : rig.clipboard.budgets)
        QCOMPARE(budget, ClipboardAnswerBudget);
    // 98301 bytes: one UTF-16 unit takes at most three bytes in UTF-8, so this limit cannot cut
    // off text the box has room for.
    for (const std::size_t most : rig.clipboard.maxBytes)
        QCOMPARE(most, std::size_t(3 * 32767));
}

void BarTest::menuItemsInOrder()
{
    BarRig rig;
    // Gamma has no address but still gets an item, while the entry of the other section gets none.
    rig.Write("engines.ini", "[SearchEngines]\nAlpha=https://a.example/?q=*\nBeta_2=https://b.example/s/*\nGamma=\n"
                             "[Other]\nNotAnEngine=x\n");
    TfrmMain& bar = rig.Create();

    // A custom item's name is the engine's name with its position from 0 added, so Beta_2 in
    // second place is Beta_21. The custom items follow the hidden dumCustom, in the order of the
    // file.
    const std::vector<MenuRow> expected{
        {"Google1", "Google", 0, true, ""},
        {"GoogleDesktop1", "Google Desktop", 9, false, ""},
        {"Yahoo1", "Yahoo", 1, true, ""},
        {"MSN1", "MSN", 2, true, ""},
        {"AltaVista1", "AltaVista", 3, true, ""},
        {"AOL1", "AOL", 4, true, ""},
        {"Mamma1", "Mamma", 5, true, ""},
        {"WikiPedia1", "WikiPedia", 7, true, ""},
        {"Custom1", "Dictionary", 8, true, ""},
        {"dumCustom", "dumCustom", -1, false, ""},
        {"Alpha0", "Alpha", 6, true, "https://a.example/?q=*"},
        {"Beta_21", "Beta_2", 6, true, "https://b.example/s/*"},
        {"Gamma2", "Gamma", 6, true, ""},
        {"N1", "", -1, true, ""},
        {"Help1", "&Help", -1, true, ""},
        {"Options1", "&Options...", -1, true, ""},
        {"About1", "&About...", -1, true, ""},
        {"N2", "", -1, true, ""},
        {"Exit1", "E&xit", -1, true, ""},
    };
    // actions() also returns the hidden items, so their places are checked as well.
    const QList<QAction*> items = bar.popMenu->actions();
    QCOMPARE(items.size(), qsizetype(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const QAction* item = items[qsizetype(i)];
        const MenuRow& row = expected[i];
        QCOMPARE(item->objectName(), row.name);
        QCOMPARE(item->text(), row.caption);
        QCOMPARE(TfrmMain::ItemImageIndex(item), row.image);
        QCOMPARE(item->isVisible(), row.visible);
        QCOMPARE(TfrmMain::ItemHint(item), row.hint);
        // Of the names in the table only the separators' begin with a capital N.
        QCOMPARE(item->isSeparator(), row.name.startsWith('N'));
        QCOMPARE(item->icon().isNull(), row.image < 0);
    }
}

void BarTest::desktopSearchItemFollowsInstallation_data()
{
    QTest::addColumn<bool>("installed");
    QTest::newRow("installed") << true;
    QTest::newRow("absent") << false;
}

void BarTest::desktopSearchItemFollowsInstallation()
{
    QFETCH(bool, installed);
    BarRig rig;
    // The product counts as installed when this key exists; the fake registry starts without it.
    if (installed)
        rig.registry.keys.insert(DesktopSearchKey);
    TfrmMain& bar = rig.Create();
    QCOMPARE(bar.desktopSearchInstalled(), installed);
    bar.show();
    // The item is looked at with the menu open, as the user would see it.
    bar.btnEngine->Click();
    QVERIFY(bar.popMenu->isVisible());
    QCOMPARE(bar.GoogleDesktop1->isVisible(), installed);
    bar.popMenu->hide();
}

// Each row triggers one item and gives the engine, hint and template that must follow. The hint is
// not always the caption: Yahoo gets an exclamation mark, and two engines have no name in theirs.
void BarTest::choosingEngineSetsHint_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("customTemplate");
    QTest::addColumn<QString>("caption"); // when set, the menu has put marks into the item's caption

    QTest::newRow("Yahoo") << "Yahoo1" << 1 << "Yahoo! Search (Click or press F1 to change)" << QString() << QString();
    QTest::newRow("WikiPedia") << "WikiPedia1" << 7 << " Search (Click or press F1 to change)" << QString() << QString();
    QTest::newRow("Dictionary") << "Custom1" << 8 << " Search (Click or press F1 to change)" << QString() << QString();
    QTest::newRow("Google Desktop") << "GoogleDesktop1" << 9 << "Google Desktop Search (Click or press F1 to change)"
                                    << QString() << QString();
    QTest::newRow("custom engine") << "MyEngine0" << 6 << "MyEngine Search (Click or press F1 to change)"
                                   << "https://mine.example/?q=*" << QString();
    // The caption is changed before the item is chosen; the mark put into it must not turn up in
    // the hint.
    QTest::newRow("custom engine, mark added by the menu")
        << "MyEngine0" << 6 << "MyEngine Search (Click or press F1 to change)" << "https://mine.example/?q=*"
        << "&MyEngine";
    // The item is found by its unchanged name, R&D1, but the hint drops the &.
    QTest::newRow("custom engine with a mark in its name")
        << "R&D1" << 6 << "RD Search (Click or press F1 to change)" << "https://rd.example/*" << QString();
}

void BarTest::choosingEngineSetsHint()
{
    QFETCH(QString, item);
    BarRig rig;
    rig.Write("engines.ini", "[SearchEngines]\nMyEngine=https://mine.example/?q=*\nR&D=https://rd.example/*\n");
    TfrmMain& bar = rig.Create();
    // Items are looked up by object name, which stays the same when a caption changes.
    QAction* action = bar.popMenu->findChild<QAction*>(item);
    QVERIFY(action != nullptr);
    QFETCH(QString, caption);
    if (!caption.isEmpty())
        action->setText(caption);
    // Runs the item's handler without opening the menu.
    action->trigger();
    QTEST(bar.engineIndex(), "engine");
    QTEST(bar.btnEngine->imageIndex(), "engine");
    QTEST(bar.engineHint(), "hint");
    QTEST(QString::fromStdString(bar.customTemplate()), "customTemplate");

    // The choice is what the next search uses and what is saved at exit.
    bar.FormDestroy();
    QFETCH(int, engine);
    const std::string ini = rig.Read("settings.ini");
    // The line end belongs to the search: without it, SearchEngine=1 would also match a longer
    // number beginning with 1. Either kind of line end will do.
    QVERIFY(ini.find("SearchEngine=" + std::to_string(engine) + "\r\n") != std::string::npos ||
            ini.find("SearchEngine=" + std::to_string(engine) + "\n") != std::string::npos);
}

void BarTest::helpOpensReadme()
{
    BarRig rig;
    TfrmMain& bar = rig.Create();
    // Drops the registration from start-up, so that the comparison sees the help call alone.
    rig.log.clear();
    bar.Help1->trigger();
    QCOMPARE(rig.log, EventLog{"document " + rig.Path("readme.txt")});
}

void BarTest::optionsOkAppliesAndRebuilds()
{
    BarRig rig;
    rig.Write("engines.ini", "[SearchEngines]\nAlpha=https://a.example/*\nBeta=https://b.example/*\n");
    TfrmMain& bar = rig.Create();
    // The file changes after the bar has read it: Alpha goes and Delta comes. The menu can only
    // show this if OK reads the file again.
    rig.Write("engines.ini", "[SearchEngines]\nBeta=https://b.example/*\nDelta=https://d.example/*\n");
    rig.log.clear();

    // Queued before the trigger below, which blocks until the click on OK closes the dialog.
    WhenOptionsOpen([](TfrmOptions& dialog) {
        dialog.chkWindows->setChecked(false);
        dialog.cboKey->setCurrentIndex(16);
        QCOMPARE(dialog.lblHotkey->text(), QStringLiteral("Q"));
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    });
    bar.Options1->trigger();

    QCOMPARE(bar.windowTitle(), QStringLiteral(" Quillet (Q)"));
    QVERIFY(!bar.settings().Win);
    QCOMPARE(bar.settings().hotkeyIndex, 16);
    // The old hotkey is given up before the new one is registered, both under the number 0.
    QCOMPARE(rig.log, (EventLog{"unregister 0", "register 0 Q"}));
    QStringList custom;
    // Icon 6 picks out the custom engines. Alpha must be gone, not merely joined by the new one.
    for (const QAction* item : bar.popMenu->actions())
        if (TfrmMain::ItemImageIndex(item) == 6)
            custom << item->text();
    QCOMPARE(custom, (QStringList{"Beta", "Delta"}));
    QVERIFY(rig.boxes.calls.empty());
}

void BarTest::optionsCancelChangesNothing()
{
    BarRig rig;
    rig.Write("engines.ini", "[SearchEngines]\nAlpha=https://a.example/*\n");
    TfrmMain& bar = rig.Create();
    // The file is emptied after creation. Cancel must not read it again, so Alpha0 has to be in
    // the menu still.
    rig.Write("engines.ini", "[SearchEngines]\n");
    rig.log.clear();

    WhenOptionsOpen([](TfrmOptions& dialog) {
        dialog.chkWindows->setChecked(false);
        QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
    });
    bar.Options1->trigger();

    QCOMPARE(bar.windowTitle(), QStringLiteral(" Quillet (Win + S)"));
    QVERIFY(bar.settings().Win);
    // Not even a renewed registration of the same hotkey is allowed on Cancel.
    QVERIFY(rig.log.empty());
    QVERIFY(bar.popMenu->findChild<QAction*>("Alpha0") != nullptr);
}

void BarTest::refusedHotkeyReportedOnConfirm()
{
    BarRig rig;
    // The refusal goes by the key alone, so S fails with Win and again with Ctrl + Win.
    rig.backend->refusedKeys.insert('S');
    TfrmMain& bar = rig.Create();
    // A refusal at start-up passes without a message; it is reported once the user confirms a
    // combination in Options.
    QVERIFY(!rig.hotkey->IsRegistered(0));
    QVERIFY(rig.boxes.calls.empty());

    WhenOptionsOpen([](TfrmOptions& dialog) {
        dialog.chkCtrl->setChecked(true);
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    });
    bar.Options1->trigger();

    QCOMPARE(rig.boxes.calls.size(), std::size_t(1));
    const MessageBoxCall& box = rig.boxes.calls.front();
    QVERIFY(box.text.contains(QStringLiteral("Ctrl + Win + S")));
    QCOMPARE(box.caption, QStringLiteral("Quillet"));
    QCOMPARE(box.icon, QMessageBox::Warning);
    // The caption shows the chosen combination all the same.
    QCOMPARE(bar.windowTitle(), QStringLiteral(" Quillet (Ctrl + Win + S)"));

    // A combination that is free registers without a word.
    rig.boxes.calls.clear();
    WhenOptionsOpen([](TfrmOptions& dialog) {
        // Index 3 is D, which the fake backend accepts.
        dialog.cboKey->setCurrentIndex(3);
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    });
    bar.Options1->trigger();
    QVERIFY(rig.boxes.calls.empty());
    QVERIFY(rig.hotkey->IsRegistered(0));
}

void BarTest::exitCancelChangesNothing()
{
    BarRig rig;
    TfrmMain& bar = rig.Create();
    bar.show();
    QSignalSpy closed(&bar, &TfrmMain::closed);
    // The answer the fake box will give to the question asked on exit.
    rig.boxes.answers.push_back(QMessageBox::Cancel);
    rig.log.clear();

    bar.Exit1->trigger();

    QCOMPARE(rig.boxes.calls.size(), std::size_t(1));
    const MessageBoxCall& box = rig.boxes.calls.front();
    QCOMPARE(box.text, QStringLiteral("Your global search hotkey will not work unless the program is running.\n"
                                      "If you just want to hide Quillet, use the ESC key instead.\n\n"
                                      "Are you sure you want to shut down Quillet?"));
    QCOMPARE(box.caption, QStringLiteral("Confirm Exit"));
    QCOMPARE(box.icon, QMessageBox::Question);
    QCOMPARE(box.buttons, QMessageBox::Ok | QMessageBox::Cancel);

    QVERIFY(bar.isVisible());
    QVERIFY(!bar.exitRequested());
    // The signal tells the program to end, so it must not be sent when the user backs out.
    QCOMPARE(closed.count(), 0);
    // Neither file existed before, so a save made ahead of the question would show up here.
    QVERIFY(!rig.Exists("history.dat"));
    QVERIFY(!rig.Exists("settings.ini"));
    QVERIFY(rig.log.empty());
    QVERIFY(rig.hotkey->IsRegistered(0));
}

// Exit works in two stages: confirming saves the history and sends closed, and FormDestroy then
// writes the settings, sets the run-at-logon entry and releases the hotkey.
void BarTest::exitOkSavesEverythingInOrder()
{
    BarRig rig;
    rig.Write("history.dat", "older\r\n");
    TfrmMain& bar = rig.Create();
    bar.show();
    QTest::keyClicks(bar.edtSearch, QStringLiteral("fresh"));
    QTest::keyClick(bar.edtSearch, Qt::Key_Return);
    QSignalSpy closed(&bar, &TfrmMain::closed);
    // Drops the start-up registration and the search just made.
    rig.log.clear();

    bar.Exit1->trigger();

    QVERIFY(bar.exitRequested());
    QCOMPARE(closed.count(), 1);
    // The new query goes in front of the loaded one, each ending in CR LF.
    QCOMPARE(rig.Read("history.dat"), std::string("fresh\r\nolder\r\n"));
    // Settings are written only when the bar is destroyed, after the loop has ended.
    QVERIFY(!rig.Exists("settings.ini"));
    QVERIFY(rig.log.empty());

    bar.FormDestroy();
    const std::string ini = rig.Read("settings.ini");
    // One search at 6 seconds each gives a total of 6. The first-run date changes from run to run,
    // so only its key is looked for.
    for (const char* line : {"[QuilletBar]", "SearchEngine=0", "RunOnStartup=1", "UseClipboard=1", "KeepHistory=1",
                             "numSearches=1", "secsSavedPerSearch=6", "totalSecsSaved=6", "FirstRunDate=",
                             "[Hotkey]", "Ctrl=0", "Alt=0", "Shift=0", "Win=1", "hotkeyIndex=18"})
        QVERIFY2(ini.find(line) != std::string::npos, line);
    // With a built-in engine in use, no hint is saved.
    QVERIFY(ini.find("btnHint") == std::string::npos);
    // The order counts: the run-at-logon entry is set before the hotkey is released.
    QCOMPARE(rig.log, (EventLog{std::string("run-at-logon 1 ") + FakeExecutable, "unregister 0"}));
    QVERIFY(!rig.hotkey->IsRegistered(0));
    QVERIFY(rig.boxes.calls.size() == 1); // the confirmation only
}

void BarTest::windowCloseOnlyHides()
{
    BarRig rig;
    TfrmMain& bar = rig.Create();
    bar.show();
    QSignalSpy closed(&bar, &TfrmMain::closed);

    // close() returns false because the bar turns the close down; it hides itself instead, and the
    // program goes on with its hotkey.
    QVERIFY(!bar.close());

    QVERIFY(!bar.isVisible());
    QCOMPARE(closed.count(), 0);
    QVERIFY(!rig.Exists("history.dat"));
    QVERIFY(rig.hotkey->IsRegistered(0));
    QVERIFY(rig.boxes.calls.empty());
    // The hotkey still brings it back.
    rig.backend->pressed(0);
    QVERIFY(bar.isVisible());
}

// When the session ends there is no time for questions: the history is saved and closed is sent
// without a message box. The settings still wait for FormDestroy, as on an ordinary exit.
void BarTest::sessionEndSavesHistoryAndSettings()
{
    BarRig rig;
    TfrmMain& bar = rig.Create();
    bar.show();
    QTest::keyClicks(bar.edtSearch, QStringLiteral("late query"));
    QTest::keyClick(bar.edtSearch, Qt::Key_Return);
    QSignalSpy closed(&bar, &TfrmMain::closed);

    bar.EndSession();

    QCOMPARE(closed.count(), 1);
    QVERIFY(rig.boxes.calls.empty());
    QCOMPARE(rig.Read("history.dat"), std::string("late query\r\n"));
    bar.FormDestroy();
    QVERIFY(rig.Read("settings.ini").find("numSearches=1") != std::string::npos);
    QVERIFY(rig.Logged("unregister 0"));
}

void BarTest::savedFailuresShownInErrorBox_data()
{
    QTest::addColumn<bool>("settingsUnwritable");
    QTest::addColumn<bool>("runAtLogonFails");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("runAtLogonTried");

    // %1 takes the folder, which is known only once the rig exists. In this row the failed write
    // also keeps the run-at-logon entry from being tried.
    QTest::newRow("settings.ini cannot be written") << true << false << "Unable to write to %1/settings.ini." << false;
    QTest::newRow("run-at-logon entry cannot be set")
        << false << true << "Failed to set data for 'QuilletBar'." << true;
}

void BarTest::savedFailuresShownInErrorBox()
{
    QFETCH(bool, settingsUnwritable);
    QFETCH(bool, runAtLogonFails);
    QFETCH(QString, message);
    QFETCH(bool, runAtLogonTried);
    BarRig rig;
    // A folder path whose parent is a regular file: nothing can be written there, even as root.
    const std::string blocker = rig.appDir + "blocker";
    if (settingsUnwritable) {
        rig.Write("blocker", "not a folder");
        // Changed before Create, so the bar works with the blocked path from the start.
        rig.appDir = blocker + "/";
    }
    rig.failRunAtLogon = runAtLogonFails;
    TfrmMain& bar = rig.Create();
    // The blocked folder must not be reported while starting; the one message comes from saving.
    QVERIFY(rig.boxes.calls.empty());
    rig.log.clear();

    bar.FormDestroy();

    QCOMPARE(rig.boxes.calls.size(), std::size_t(1));
    const MessageBoxCall& box = rig.boxes.calls.front();
    // Only the settings message has a place for the path; the other is compared as it stands.
    QCOMPARE(box.text, settingsUnwritable ? message.arg(QString::fromStdString(blocker)) : message);
    QCOMPARE(box.caption, QStringLiteral("Quillet"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // IndexOf gives a negative number when the log has no such entry, which tells a skipped
    // attempt from a failed one.
    QCOMPARE(rig.IndexOf("run-at-logon") >= 0, runAtLogonTried);
    // The hotkey is released whatever failed.
    QVERIFY(rig.Logged("unregister 0"));
    QVERIFY(!rig.hotkey->IsRegistered(0));
}

void BarTest::unreadableHistoryReportedAtStart()
{
    BarRig rig;
    // A history.dat that exists but cannot be read as a file.
    QVERIFY(QDir().mkpath(QString::fromStdString(rig.Path("history.dat"))));
    // With a file inside, the folder is not empty and cannot be removed by a plain delete.
    QFile inside(QString::fromStdString(rig.Path("history.dat/inside")));
    QVERIFY(inside.open(QIODevice::WriteOnly));
    QVERIFY(inside.write("a query\r\n") > 0);
    inside.close();
    TfrmMain& bar = rig.Create();

    // Reported once, with the full path, unlike a history file that does not exist, about which
    // the other tests see no message.
    QCOMPARE(rig.boxes.calls.size(), std::size_t(1));
    QCOMPARE(rig.boxes.calls[0].text,
             QStringLiteral("Cannot open file %1.").arg(QString::fromStdString(rig.Path("history.dat"))));
    QCOMPARE(rig.boxes.calls[0].icon, QMessageBox::Critical);
    // The rest of the creation went on.
    QCOMPARE(bar.windowTitle(), QStringLiteral(" Quillet (Win + S)"));
    QCOMPARE(bar.edtSearch->text(), Welcome);
    QVERIFY(rig.hotkey->IsRegistered(0));
}

QTEST_MAIN(BarTest)
#include "tst_unMain.moc"
