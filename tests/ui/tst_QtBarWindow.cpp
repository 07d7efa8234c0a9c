// The bar's window in Qt: its design, and Qt's keys, clicks and closing reaching the form's
// handlers as the classic key model; focus and the menu's place.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>

#include "core/DesktopSearch.h"
#include "tests/ui/QtRig.h"
#include "ui/qt/KeyTranslation.h"

using namespace quillet;
using namespace quillet::test;

namespace {
const QString Welcome = QStringLiteral("Welcome to Quillet! Enter a query at any time.");

bool FullySelected(const QLineEdit* box)
{
    // An empty box counts as fully selected, since both texts are empty. The summon test with a
    // silent clipboard owner relies on this.
    return box->selectedText() == box->text() && (box->text().isEmpty() || box->hasSelectedText());
}
} // namespace

// Tests that need the form build their own QtBarRig, with its own temporary folder, log and
// window, so history, settings and ticker state do not carry over from one to the next.
class BarWindowTest : public QObject {
    Q_OBJECT
private slots:
    void screenReadersNameTheBar();
    void builtFromTheDesign();
    void keyCharacters_data();
    void keyCharacters();
    void virtualKeys_data();
    void virtualKeys();
    void escHides();
    void ctrlATypedWhole_data();
    void ctrlATypedWhole();
    void f1ReleaseDropsTheMenuBelowTheButton();
    void typingReachesTheBoxAndEnterDoesNot();
    void upDownReachTheHistory();
    void keywordsFollowTheTextAndCtrlEnterIsPrivate();
    void mouseClicks();
    void summonTakesTheClipboardAndTheFocus_data();
    void summonTakesTheClipboardAndTheFocus();
    void menuItemsCarryTheirPictures();
    void menuTriggersReachTheForm();
    void closeOnlyHidesAndExitEndsTheLoop();
};

void BarWindowTest::builtFromTheDesign()
{
    QtBarRig rig;
    rig.Create();
    QtBarWindow& w = rig.window;
    QCOMPARE(w.windowTitle(), QStringLiteral(" Quillet (Win + S)"));
    // The design leaves three pixels at the right: the box starts at 42 and is 277 wide, so it
    // ends at 319 of 322.
    QCOMPARE(w.size(), QSize(322, 28));
    QCOMPARE(w.btnEngine->geometry(), QRect(2, 2, 37, 22));
    QCOMPARE(w.edtSearch->geometry(), QRect(42, 3, 277, 21));
    QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The window type is masked out and compared as a whole, because Qt's types share bits: Tool
    // contains the bits of Dialog and Popup, so a plain flag test could match the wrong type.
    QCOMPARE(w.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    QCOMPARE(w.edtSearch->text(), Welcome);
    QVERIFY(FullySelected(w.edtSearch));
    // The ticker starts with the form, before the window has ever been shown.
    QVERIFY(w.Timer1->isActive());
    QCOMPARE(w.Timer1->interval(), 3000);
    QCOMPARE(w.btnEngine->ImageIndex(), 0);
    QVERIFY(!w.btnEngine->icon().isNull());
}

void BarWindowTest::keyCharacters_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    // 0 stands for a key that gives no character.
    QTest::addColumn<int>("expected");

    QTest::newRow("letter") << int(Qt::Key_X) << 0 << "x" << int('x');
    QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << "\r" << 13;
    QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << "\r" << 13;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "\r" << 13;
    // Qt's text is "\r" here as in the other Enter rows, yet the result is 10 and not 13: the
    // modifier has to be looked at, not the text alone.
    QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << "\r" << 10;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << 0 << "\x1b" << 27;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 0 << "\b" << 8;
    // Ctrl with a letter gives the letter's place in the alphabet, as in ASCII control codes: 'A'
    // is 0x41, and 0x41 & 0x1F is 1. The event's text is a plain "a", so the code has to be worked
    // out from the key.
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << int(Qt::ControlModifier) << "a" << 1;
    QTest::newRow("Alt+A") << int(Qt::Key_A) << int(Qt::AltModifier) << "a" << 0;
    // AltGr arrives as Ctrl and Alt together. It must still give the typed character, although
    // Ctrl alone would make a control code and Alt alone gives nothing.
    QTest::newRow("AltGr") << int(Qt::Key_At) << int(Qt::ControlModifier | Qt::AltModifier) << "@" << int('@');
    QTest::newRow("arrow") << int(Qt::Key_Down) << 0 << "" << 0;
    // Qt supplies a text for Delete, and for Tab below, but neither counts as a character here, so
    // a non-empty text is not enough to go by.
    QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << "\x7f" << 0;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << 0 << "\t" << 0;
    QTest::newRow("F1") << int(Qt::Key_F1) << 0 << "" << 0;
}

void BarWindowTest::keyCharacters()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    // Building the event by hand fixes its text, so the rows do not depend on the keyboard layout
    // or platform of the machine.
    const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    QTEST(KeyChar(event), "expected");
}

void BarWindowTest::virtualKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    QTest::newRow("A") << int(Qt::Key_A) << vk::A;
    // Letters and digits have their ASCII codes as virtual keys: Z is 0x5A and 7 is 0x37.
    QTest::newRow("Z") << int(Qt::Key_Z) << 0x5A;
    QTest::newRow("7") << int(Qt::Key_7) << 0x37;
    QTest::newRow("F1") << int(Qt::Key_F1) << vk::F1;
    // Function keys are numbered in a row from F1 at 0x70, so F12 is 0x70 + 11 = 0x7B.
    QTest::newRow("F12") << int(Qt::Key_F12) << 0x7B;
    QTest::newRow("Return") << int(Qt::Key_Return) << vk::Return;
    // Qt tells the two Enter keys apart, the virtual key code does not.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << vk::Return;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << vk::Escape;
    QTest::newRow("Up") << int(Qt::Key_Up) << vk::Up;
    QTest::newRow("Down") << int(Qt::Key_Down) << vk::Down;
    QTest::newRow("unknown") << int(Qt::Key_VolumeUp) << 0;
}

void BarWindowTest::virtualKeys()
{
    QFETCH(int, key);
    const QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QTEST(VirtualKey(event), "expected");
}

void BarWindowTest::escHides()
{
    QtBarRig rig;
    TfrmMain& bar = rig.Create();
    rig.window.show();
    QTest::keyClick(rig.window.edtSearch, Qt::Key_Escape);
    QVERIFY(!rig.window.isVisible());
    // Esc does not count as typing: the ticker goes on and its text stays, unlike after a letter,
    // F1 or a mouse click in the box.
    QVERIFY(bar.tickerRunning());
    QCOMPARE(rig.window.edtSearch->text(), Welcome);
}

void BarWindowTest::ctrlATypedWhole_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("selects");
    QTest::newRow("Ctrl") << int(Qt::ControlModifier) << true;
    QTest::newRow("Ctrl+Shift") << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
    QTest::newRow("Alt") << int(Qt::AltModifier) << false;
}

void BarWindowTest::ctrlATypedWhole()
{
    QFETCH(int, modifiers);
    QFETCH(bool, selects);
    QtBarRig rig;
    rig.Create();
    // Keeps a tick from changing the box between setting the text and checking it.
    rig.window.Timer1->stop();
    QLineEdit* box = rig.window.edtSearch;
    box->setText(QStringLiteral("find me"));
    // Starting with nothing selected means a selection found later can only come from the key.
    box->deselect();
    // As typed: Ctrl+A selects, the others neither select nor type.
    QTest::keyClick(box, Qt::Key_A, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(box->text(), QStringLiteral("find me"));
    QCOMPARE(box->selectedText() == QStringLiteral("find me"), selects);
}

void BarWindowTest::f1ReleaseDropsTheMenuBelowTheButton()
{
    QtBarRig rig;
    TfrmMain& bar = rig.Create();
    rig.window.show();
    QSignalSpy clicks(rig.window.btnEngine, &QAbstractButton::clicked);

    // Press and release are sent apart so that the state between them can be checked: the menu
    // must wait for the release.
    QTest::keyPress(rig.window.edtSearch, Qt::Key_F1);
    QVERIFY(!rig.window.popMenu->isVisible());
    QTest::keyRelease(rig.window.edtSearch, Qt::Key_F1);

    QVERIFY(rig.window.popMenu->isVisible());
    // The menu's corner is the button's lower left corner on the screen. With the button at (2, 2)
    // and 22 high, that is (2, 24) inside the window.
    QCOMPARE(rig.window.popMenu->pos(),
             rig.window.btnEngine->mapToGlobal(QPoint(0, rig.window.btnEngine->height())));
    QVERIFY(!bar.tickerRunning());
    // The box was showing the ticker's text, so opening the menu empties it; text typed by the
    // user would stay, as mouseClicks shows.
    QCOMPARE(rig.window.edtSearch->text(), QString());
    // Its click handler ran from the form, not as a second click of the button.
    QCOMPARE(clicks.count(), 0);
    rig.window.popMenu->hide();
}

void BarWindowTest::typingReachesTheBoxAndEnterDoesNot()
{
    QtBarRig rig;
    TfrmMain& bar = rig.Create();
    rig.window.show();
    QTest::keyClicks(rig.window.edtSearch, QStringLiteral("cats"));
    // Nothing of the welcome text is left in front of the typed letters.
    QCOMPARE(rig.window.edtSearch->text(), QStringLiteral("cats"));
    QVERIFY(!bar.tickerRunning());
    // Drops whatever start-up logged, so the comparison below covers just what Enter causes.
    rig.log.clear();

    QTest::keyClick(rig.window.edtSearch, Qt::Key_Return, Qt::ShiftModifier);

    QCOMPARE(rig.log, EventLog{"open http://cats"});
    QCOMPARE(rig.window.edtSearch->text(), QStringLiteral("cats"));
    QVERIFY(!rig.window.isVisible());

    // Composed text reaches the form as typed characters: the ticker stops.
    QtBarRig second;
    TfrmMain& other = second.Create();
    // A commit from an input method comes without a key press, so handling of key events alone
    // would miss it.
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("é"));
    QApplication::sendEvent(second.window.edtSearch, &composed);
    QVERIFY(!other.tickerRunning());
}

void BarWindowTest::upDownReachTheHistory()
{
    QtBarRig rig;
    {
        // Written before Create, so the file is in place whenever the form reads it. Binary mode
        // keeps the "\r\n" line ends as they are on every platform.
        std::FILE* file = std::fopen((rig.appDir + "history.dat").c_str(), "wb");
        QVERIFY2(file != nullptr, "could not write history.dat for the test");
        std::fputs("newest\r\nmiddle\r\n", file);
        // Closing writes out the buffered text; without it the form could find an empty file.
        std::fclose(file);
    }
    rig.Create();
    // The position starts on the newest entry, the first line of the file, so the first Down goes
    // to the second line and Up comes back.
    QTest::keyClick(rig.window.edtSearch, Qt::Key_Down);
    QCOMPARE(rig.window.edtSearch->text(), QStringLiteral("middle"));
    // A recalled search is selected whole, so typing replaces it.
    QVERIFY(FullySelected(rig.window.edtSearch));
    QTest::keyClick(rig.window.edtSearch, Qt::Key_Up);
    QCOMPARE(rig.window.edtSearch->text(), QStringLiteral("newest"));
}

void BarWindowTest::keywordsFollowTheTextAndCtrlEnterIsPrivate()
{
    QtBarRig rig;
    {
        std::FILE* file = std::fopen((rig.appDir + "engines.ini").c_str(), "wb");
        QVERIFY2(file != nullptr, "could not write engines.ini for the test");
        std::fputs("[Keywords]\nw=WikiPedia\n", file);
        std::fclose(file);
    }
    rig.Create();
    rig.window.show();
    QTest::keyClicks(rig.window.edtSearch, QStringLiteral("w tokyo"));
    // The ini line ties the word w to WikiPedia, so "w tokyo" switches the button's picture while
    // the text is being typed.
    QCOMPARE(rig.window.btnEngine->ImageIndex(), engine::WikiPedia);
    // Set as well as typed: the clipboard's text on a summon, a recalled search.
    rig.window.edtSearch->setText(QStringLiteral("cats"));
    // The keyword's choice lasts only as long as the text carries it: "cats" has none, so Google
    // is back, and the search below goes there.
    QCOMPARE(rig.window.btnEngine->ImageIndex(), engine::Google);
    rig.log.clear();

    QTest::keyClick(rig.window.edtSearch, Qt::Key_Return, Qt::ControlModifier);

    QCOMPARE(rig.log, EventLog{"open private https://www.google.com/search?hl=en&lr=&ie=UTF-8&oe=UTF-8&q=cats&btnG=Google+Search"});
    QCOMPARE(rig.window.edtSearch->text(), QStringLiteral("cats"));
}

void BarWindowTest::mouseClicks()
{
    QtBarRig rig;
    TfrmMain& bar = rig.Create();
    rig.window.show();
    QTest::mouseClick(rig.window.edtSearch, Qt::LeftButton);
    // The first click in the box clears the ticker's text and stops the ticker.
    QCOMPARE(rig.window.edtSearch->text(), QString());
    QVERIFY(!bar.tickerRunning());

    QTest::keyClicks(rig.window.edtSearch, QStringLiteral("typed"));
    QTest::mouseClick(rig.window.btnEngine, Qt::LeftButton);
    // With the ticker already stopped, a click on the engine button leaves the typed text alone.
    QCOMPARE(rig.window.edtSearch->text(), QStringLiteral("typed"));
    QVERIFY(rig.window.popMenu->isVisible());
    // An open popup takes keyboard and mouse for itself, so it is closed before the second window
    // is clicked.
    rig.window.popMenu->hide();

    // While the ticker runs, the engine button's click empties the box first.
    QtBarRig second;
    TfrmMain& other = second.Create();
    second.window.show();
    QTest::mouseClick(second.window.btnEngine, Qt::LeftButton);
    QCOMPARE(second.window.edtSearch->text(), QString());
    QVERIFY(!other.tickerRunning());
    QVERIFY(second.window.popMenu->isVisible());
    second.window.popMenu->hide();
}

void BarWindowTest::summonTakesTheClipboardAndTheFocus_data()
{
    QTest::addColumn<bool>("ownerSilent");
    QTest::addColumn<QString>("shown");
    QTest::newRow("owner answers") << false << "padded query";
    // With no answer from the owner the box ends up empty; the welcome text does not stay.
    QTest::newRow("owner silent") << true << "";
}

void BarWindowTest::summonTakesTheClipboardAndTheFocus()
{
    QFETCH(bool, ownerSilent);
    QtBarRig rig;
    rig.reader.silent = ownerSilent;
    // Blanks, tab and line end around the words are dropped, the blank between them is kept.
    rig.reader.text = " \t padded query\r\n";
    rig.Create();
    QVERIFY(!rig.window.isVisible());

    // Plays the system's part by calling the backend's callback for the hot key with id 0.
    rig.backend->pressed(0);

    QVERIFY(rig.window.isVisible());
    QTEST(rig.window.edtSearch->text(), "shown");
    QVERIFY(FullySelected(rig.window.edtSearch));
    // Asks for the focus widget inside the window, which is known even where the platform does not
    // make the window active; hasFocus() would need an active window.
    QCOMPARE(rig.window.focusWidget(), static_cast<QWidget*>(rig.window.edtSearch));
    QCOMPARE(rig.reader.asked, 1);
    QCOMPARE(rig.reader.budgets, std::vector<std::chrono::milliseconds>{ClipboardAnswerBudget});
    // 32767 is the usual QLineEdit limit, counted in UTF-16 units. A unit takes at most 3 bytes in
    // UTF-8, as a 4-byte character fills two units, so 3 * 32767 = 98301 bytes are enough for a
    // full box.
    QCOMPARE(rig.reader.maxBytes, std::vector<std::size_t>{3 * 32767});
    // Fixes the value itself; the comparison of budgets above would pass with any constant.
    QCOMPARE(ClipboardAnswerBudget, std::chrono::milliseconds(300));
}

void BarWindowTest::menuItemsCarryTheirPictures()
{
    QtBarRig rig;
    {
        std::FILE* file = std::fopen((rig.appDir + "engines.ini").c_str(), "wb");
        QVERIFY2(file != nullptr, "could not write engines.ini for the test");
        std::fputs("[SearchEngines]\nAlpha=https://a.example/?q=*\n", file);
        std::fclose(file);
    }
    rig.Create();
    const QList<QAction*> items = rig.window.popMenu->actions();
    // Separators and hidden items are counted too, so the positions used below are places in the
    // whole list and not in what the user sees.
    QCOMPARE(items.size(), qsizetype(17));
    for (const QAction* item : items) {
        const QString name = item->objectName();
        const bool separator = name == QStringLiteral("N1") || name == QStringLiteral("N2");
        QCOMPARE(item->isSeparator(), separator);
        // Item data holds the picture's number, so an item without data must have no icon, and one
        // with data must have one.
        const bool pictured = item->data().isValid();
        QCOMPARE(item->icon().isNull(), !pictured);
    }
    QCOMPARE(items[10]->objectName(), QStringLiteral("Alpha0"));
    // Custom engines share picture 6; the item comes right after the hidden dumCustom at 9.
    QCOMPARE(items[10]->data().toInt(), 6);
    QVERIFY(!items[1]->isVisible()); // GoogleDesktop1
    QVERIFY(!items[9]->isVisible()); // dumCustom
}

void BarWindowTest::menuTriggersReachTheForm()
{
    QtBarRig rig;
    rig.registry.keys.insert(DesktopSearchKey);
    TfrmMain& bar = rig.Create();
    // Hidden although the registry key is there: the item's visibility is brought up to date when
    // the menu opens, which is checked at the end of this test.
    QVERIFY(!rig.window.popMenu->findChild<QAction*>(QStringLiteral("GoogleDesktop1"))->isVisible());
    QAction* yahoo = rig.window.popMenu->findChild<QAction*>(QStringLiteral("Yahoo1"));
    QVERIFY(yahoo != nullptr);
    // Runs the action without opening the menu, so popMenuPopup plays no part in this half.
    yahoo->trigger();
    QCOMPARE(bar.engineIndex(), 1);
    QCOMPARE(rig.window.btnEngine->ImageIndex(), 1);

    rig.log.clear();
    rig.window.popMenu->findChild<QAction*>(QStringLiteral("Help1"))->trigger();
    QCOMPARE(rig.log, EventLog{"document maximized " + rig.appDir + "readme.txt"});

    // The menu's opening reaches popMenuPopup.
    rig.window.show();
    rig.window.btnEngine->DropDownMenu();
    QVERIFY(rig.window.popMenu->isVisible());
    QVERIFY(rig.window.popMenu->findChild<QAction*>(QStringLiteral("GoogleDesktop1"))->isVisible());
    rig.window.popMenu->hide();
}

void BarWindowTest::closeOnlyHidesAndExitEndsTheLoop()
{
    QtBarRig rig;
    TfrmMain& bar = rig.Create();
    rig.window.show();
    QSignalSpy closed(&rig.window, &QtBarWindow::closed);

    // QWidget::close() returns false when the close event is refused. The window is hidden all the
    // same, but the closed signal stays silent.
    QVERIFY(!rig.window.close());
    QVERIFY(!rig.window.isVisible());
    QCOMPARE(closed.count(), 0);

    rig.window.show();
    rig.window.popMenu->findChild<QAction*>(QStringLiteral("Exit1"))->trigger();
    // Exit shows one box. No answer was queued, so the recorder returns Ok and the exit goes
    // ahead.
    QCOMPARE(rig.boxes.calls.size(), std::size_t(1));
    QVERIFY(bar.exitRequested());
    QCOMPARE(closed.count(), 1);
    QVERIFY(!rig.window.isVisible());
}

void BarWindowTest::screenReadersNameTheBar()
{
    QtBarRig rig;
    rig.Create();
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(rig.window.edtSearch);
    QVERIFY(box != nullptr);
    QCOMPARE(box->role(), QAccessible::EditableText);
    // The name is fixed and separate from the box's content, which at this moment is the welcome
    // text.
    QCOMPARE(box->text(QAccessible::Name), QStringLiteral("Search"));
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(rig.window.btnEngine);
    QVERIFY(button != nullptr);
    QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Google Search (Click or press F1 to change)"));
    // The name follows the hint.
    rig.window.btnEngine->SetHint("WikiPedia Search (Click or press F1 to change)");
    // The same interface object is asked again after the change, so the name has to be looked up
    // on request and not kept from the first time.
    QCOMPARE(button->text(QAccessible::Name), QStringLiteral("WikiPedia Search (Click or press F1 to change)"));
}

QTEST_MAIN(BarWindowTest)
#include "tst_QtBarWindow.moc"
