// Each Qt control carries out what its interface asks: texts through the locale's code page,
// the menu's items, the timer, the engine button's picture and plain hint, the clipboard's
// budget, the dialog controls.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

#include "tests/ui/QtRig.h"
#include "ui/qt/LinkLabel.h"
#include "ui/qt/QtControls.h"
#include "ui/qt/QtEngineButton.h"
#include "ui/qt/SpinEdit.h"

using namespace quillet;
using namespace quillet::test;

// The controls are driven directly, without a form. From the rig header these tests use the fake
// clipboard reader, not the rig itself.
class ControlsTest : public QObject {
    Q_OBJECT
private slots:
    void searchBox();
    void timer();
    void menuItems();
    void menuClicksAndOpening();
    void engineButtonPicture();
    void engineButtonHintIsPlainText_data();
    void engineButtonHintIsPlainText();
    void engineButtonPressClicksThenDropsTheMenu();
    void clipboardTakesNoMoreThanTheBoxHolds_data();
    void clipboardTakesNoMoreThanTheBoxHolds();
    void checkComboLabel();
    void spinBoxKeepsTypedText_data();
    void spinBoxKeepsTypedText();
    void spinBoxPullsIntoRangeOnLeaving();
};

void ControlsTest::searchBox()
{
    QtSearchBox box;
    // Spelled as bytes: é takes two in UTF-8, so the string is 11 bytes long while the box holds
    // 10 characters.
    const std::string text = "caf\xc3\xa9 query"; // the test runs in a UTF-8 locale
    box.SetText(text);
    QCOMPARE(box.text(), QString::fromUtf8("café query"));
    QCOMPARE(box.Text(), text);
    QVERIFY(!box.hasSelectedText());
    box.SelectAll();
    QCOMPARE(box.selectedText(), box.text());
}

void ControlsTest::timer()
{
    QtTimer timer;
    timer.SetInterval(3000);
    QCOMPARE(timer.Interval(), 3000);
    // Setting an interval does not start the timer, and changing it further down does not stop a
    // running one.
    QVERIFY(!timer.Enabled());
    timer.SetEnabled(true);
    QVERIFY(timer.isActive());
    QVERIFY(timer.Enabled());
    timer.SetInterval(5000);
    QVERIFY(timer.Enabled());
    QCOMPARE(timer.interval(), 5000);
    timer.SetEnabled(false);
    QVERIFY(!timer.isActive());
}

void ControlsTest::menuItems()
{
    QtPopupMenu menu;
    const auto first = menu.Add(MenuItemFields{"Google1", "Google", "", 0, true});
    // The caption "-" is what makes an item a separator.
    const auto separator = menu.Add(MenuItemFields{"N1", "-", "", -1, true});
    const auto last = menu.Add(MenuItemFields{"Exit1", "E&xit", "", -1, true});
    const auto custom = menu.InsertBefore(separator, MenuItemFields{"Mine0", "Mine", "https://m.example/*", 6, true});

    // Items() follows the order on screen, so the custom item comes second although it was created
    // last.
    QCOMPARE(menu.Items(), (std::vector<PopupMenu::Item>{first, custom, separator, last}));
    QCOMPARE(menu.Name(custom), std::string("Mine0"));
    QCOMPARE(menu.Caption(custom), std::string("Mine"));
    QCOMPARE(menu.Hint(custom), std::string("https://m.example/*"));
    QCOMPARE(menu.ImageIndex(custom), 6);
    // -1 means no picture: the number is kept and the action's icon stays null.
    QCOMPARE(menu.ImageIndex(last), -1);
    QVERIFY(menu.Action(separator)->isSeparator());
    QVERIFY(menu.Action(last)->icon().isNull());
    QVERIFY(!menu.Action(first)->icon().isNull());
    QCOMPARE(menu.Action(custom)->objectName(), QStringLiteral("Mine0"));

    menu.SetVisible(first, false);
    QVERIFY(!menu.Visible(first));
    QVERIFY(!menu.Action(first)->isVisible());
    // What the user sees, marks included.
    menu.Action(custom)->setText(QStringLiteral("&Mine"));
    // The caption is read from the action itself, so a text changed there shows up, with its &
    // mark still in place.
    QCOMPARE(menu.Caption(custom), std::string("&Mine"));

    menu.Delete(custom);
    QCOMPARE(menu.Items(), (std::vector<PopupMenu::Item>{first, separator, last}));
    QVERIFY(menu.Action(custom) == nullptr);
    QCOMPARE(menu.actions().size(), qsizetype(3));
    menu.Delete(custom); // twice: nothing
    // A handle whose item was deleted gives an empty name and, above, a null action, so a caller
    // may still hold one.
    QCOMPARE(menu.Name(custom), std::string());
}

void ControlsTest::menuClicksAndOpening()
{
    QtPopupMenu menu;
    std::vector<PopupMenu::Item> clicked;
    int opened = 0;
    menu.onClick = [&](PopupMenu::Item item) { clicked.push_back(item); };
    menu.onPopup = [&] { ++opened; };
    const auto a = menu.Add(MenuItemFields{"A1", "A", "", 0, true});
    const auto b = menu.Add(MenuItemFields{"B1", "B", "", 1, true});
    // Triggered in reverse order, so the recorded list shows that the handler gets the item that
    // was clicked and not just the next one.
    menu.Action(b)->trigger();
    menu.Action(a)->trigger();
    QCOMPARE(clicked, (std::vector<PopupMenu::Item>{b, a}));
    menu.popup(QPoint(0, 0));
    QCOMPARE(opened, 1);
    menu.hide();
}

void ControlsTest::engineButtonPicture()
{
    QtEngineButton button;
    for (const int index : {0, 6, 9}) {
        button.SetImageIndex(index);
        QCOMPARE(button.ImageIndex(), index);
        QVERIFY(!button.icon().isNull());
    }
    // Numbers outside 0 to 9 are kept and can be read back, but the picture goes: on the first
    // pass -1 has to remove the icon that 9 left behind.
    for (const int index : {-1, 10, 99}) {
        button.SetImageIndex(index);
        QCOMPARE(button.ImageIndex(), index);
        QVERIFY(button.icon().isNull());
    }
}

void ControlsTest::engineButtonHintIsPlainText_data()
{
    QTest::addColumn<QString>("hint");
    QTest::newRow("engine") << "Google Search (Click or press F1 to change)";
    // Rich text normally swallows blanks at the start, so this one has to be protected.
    QTest::newRow("leading blank") << " Search (Click or press F1 to change)";
    QTest::newRow("markup in a custom engine's name") << "<img src=\"x.png\"><b>Mine</b> Search & more";
    // Must read as "R&amp;D", with the entity's letters visible; turning it into "R&D" would mean
    // the hint was taken as markup.
    QTest::newRow("entity") << "R&amp;D Search";
}

void ControlsTest::engineButtonHintIsPlainText()
{
    QFETCH(QString, hint);
    QtEngineButton button;
    button.SetHint(hint.toStdString());
    // Hint() gives back the plain text as it was set, while toolTip() holds an escaped form of it.
    QCOMPARE(button.Hint(), hint.toStdString());
    // Drawn as the tooltip draws rich text, it reads exactly as given: no picture, no bold.
    QTextDocument shown;
    shown.setHtml(button.toolTip());
    QCOMPARE(shown.toPlainText(), hint);
    QVERIFY(!button.toolTip().contains(QStringLiteral("<img")));
    button.SetHint("");
    // An empty hint must leave no wrapping markup behind, since Qt shows no tooltip just when the
    // string is empty.
    QCOMPARE(button.toolTip(), QString());
}

void ControlsTest::engineButtonPressClicksThenDropsTheMenu()
{
    QWidget window;
    // Owned by the window, which deletes it at the end of the test.
    auto* button = new QtEngineButton(&window);
    button->setGeometry(2, 2, 37, 22);
    QtPopupMenu menu;
    menu.Add(MenuItemFields{"A1", "A", "", 0, true});
    button->setDropdownMenu(&menu);
    window.show();
    // Starts as true so that the check below also fails if clicked is never emitted.
    bool menuOpenAtClick = true;
    QObject::connect(button, &QAbstractButton::clicked, [&] { menuOpenAtClick = menu.isVisible(); });

    QTest::mouseClick(button, Qt::LeftButton);

    QVERIFY(!menuOpenAtClick);
    QVERIFY(menu.isVisible());
    QCOMPARE(menu.pos(), button->mapToGlobal(QPoint(0, button->height())));
    menu.hide();
}

void ControlsTest::clipboardTakesNoMoreThanTheBoxHolds_data()
{
    QTest::addColumn<QString>("fetched"); // what the reader gets from the owner
    QTest::addColumn<bool>("silent");
    QTest::addColumn<bool>("noDisplay");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("text");

    // This character takes two UTF-16 units and four bytes in UTF-8, so the limit of the box and
    // that of the reader count it differently.
    const QString clef = QString::fromUcs4(U"\U0001D11E");
    // Untrimmed at the end: trimming is the form's.
    QTest::newRow("the owner's text") << " text " << false << false << 100 << "text ";
    QTest::newRow("owner silent") << "not read" << true << false << 100 << "";
    // The reader may fetch 3 * 5 = 15 bytes, so all eight letters arrive and the cut to five is
    // made afterwards.
    QTest::newRow("longer than the box") << "abcdefgh" << false << false << 5 << "abcde";
    // Five blanks and eight letters are 13 bytes, within the reader's 15. Cutting to five before
    // dropping the blanks would leave nothing.
    QTest::newRow("blanks in front do not count") << "\t\r\n  abcdefgh" << false << false << 5 << "abcde";
    // "ab" and the clef are four units. A cut at three would split the clef's surrogate pair, so
    // it is left out whole.
    QTest::newRow("no half character") << "ab" + clef << false << false << 3 << "ab";
    QTest::newRow("a whole one fits") << "ab" + clef << false << false << 4 << "ab" + clef;
    QTest::newRow("no display: the toolkit reads") << QString() << false << true << 100 << "from the toolkit";
}

void ControlsTest::clipboardTakesNoMoreThanTheBoxHolds()
{
    QFETCH(QString, fetched);
    QFETCH(bool, silent);
    QFETCH(bool, noDisplay);
    QFETCH(int, maxLength);
    FakeClipboardReader reader;
    reader.silent = silent;
    // nullopt and an empty string mean different things: the first sends the source to the
    // toolkit's clipboard, the second is an answer and stays empty.
    reader.text = noDisplay ? std::nullopt : std::optional<std::string>(fetched.toStdString());
    QtClipboardSource clipboard(reader, maxLength);
    // Set for all rows, so reading the toolkit when the reader has answered would show up as the
    // wrong text, the silent row included.
    QApplication::clipboard()->setText(QStringLiteral("  from the toolkit"));
    QVERIFY2(!QApplication::clipboard()->ownsClipboard(), "this platform says the test owns the clipboard");
    clipboard.Ask();
    // Three bytes for each UTF-16 unit the box can hold, the most that UTF-8 needs.
    QCOMPARE(reader.maxBytes, std::vector<std::size_t>{3 * std::size_t(maxLength)});
    QTEST(QString::fromStdString(clipboard.Text()), "text");
    QCOMPARE(reader.budgets, std::vector<std::chrono::milliseconds>{ClipboardAnswerBudget});
}

void ControlsTest::checkComboLabel()
{
    // Declared first so that it is destroyed last: the controls below are on the stack and must
    // leave their parent before it would delete them.
    QWidget parent;
    QtCheckBox check(QStringLiteral("C&trl"), &parent);
    QSignalSpy clicks(&check, &QCheckBox::clicked);
    check.SetChecked(true);
    QVERIFY(check.isChecked());
    QVERIFY(check.Checked());
    QCOMPARE(clicks.count(), 0); // setting reports no click

    QtComboBox combo(&parent);
    combo.SetItems({"A", "B", "C"});
    // Filling the list selects nothing, whereas a plain QComboBox picks the first item when an
    // empty list is filled.
    QCOMPARE(combo.ItemIndex(), -1);
    QCOMPARE(combo.Text(), std::string());
    combo.SetItemIndex(2);
    QCOMPARE(combo.Text(), std::string("C"));
    combo.SetItemIndex(7);
    // A number past the end clears the choice; it does not keep C or move to the last item.
    QCOMPARE(combo.ItemIndex(), -1);

    QtLabel label(QString(), &parent);
    label.setGeometry(96, 88, 44, 13);
    // Switched on after the geometry is set, so the width of 44 is the least the label shrinks
    // back to.
    label.setAutoSize(true);
    label.SetText("Ctrl + Alt + Shift + Win + Z");
    QCOMPARE(label.Text(), std::string("Ctrl + Alt + Shift + Win + Z"));
    QVERIFY(label.width() >= label.sizeHint().width());
    QVERIFY(label.width() > 44);
    label.SetText("Q");
    QCOMPARE(label.width(), 44); // never below its designed size

    LinkLabel link(QStringLiteral("https://quillet.example.org/"), &parent);
    QSignalSpy linkClicks(&link, &LinkLabel::clicked);
    QCOMPARE(link.Text(), std::string("https://quillet.example.org/"));
    parent.show();
    // No layout sizes the link, and mouseClick aims at the middle of the widget, so it needs a
    // real size first.
    link.resize(link.sizeHint());
    QTest::mouseClick(&link, Qt::LeftButton);
    QCOMPARE(linkClicks.count(), 1);
}

void ControlsTest::spinBoxKeepsTypedText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Outside the range of 0 to 99, but kept while the user is still typing.
    QTest::newRow("150") << "150" << "150";
    QTest::newRow("-5") << "-5" << "-5";
    QTest::newRow("emptied") << QString() << QString();
    // The x is dropped as it is typed, and the digits around it stay.
    QTest::newRow("letters are refused") << "4x2" << "42";
    QTest::newRow("not a whole number") << "1.5" << "1.5";
}

void ControlsTest::spinBoxKeepsTypedText()
{
    QFETCH(QString, typed);
    SpinEdit spin;
    spin.setRange(0, 99);
    spin.show();
    spin.setFocus();
    // The box already shows a number; it is emptied first so that the keys are not added to it.
    spin.selectAll();
    QTest::keyClick(&spin, Qt::Key_Backspace);
    QTest::keyClicks(&spin, typed);
    QTEST(QString::fromStdString(spin.Text()), "shown");
}

void ControlsTest::spinBoxPullsIntoRangeOnLeaving()
{
    SpinEdit spin;
    spin.setRange(0, 99);
    // A value set by the program is limited at once, while the same number typed below stays until
    // the focus leaves.
    spin.SetValue(150);
    QCOMPARE(spin.Text(), std::string("99"));
    spin.selectAll();
    QTest::keyClicks(&spin, QStringLiteral("150"));
    QCOMPARE(spin.Text(), std::string("150"));
    // Sent by hand, so the test does not depend on the window being active.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&spin, &leave);
    QCOMPARE(spin.Text(), std::string("99"));
    spin.stepBy(1);
    QCOMPARE(spin.Text(), std::string("99"));
    // 99 - 100 is -1, which stops at the lower end of the range.
    spin.stepBy(-100);
    QCOMPARE(spin.Text(), std::string("0"));
}

QTEST_MAIN(ControlsTest)
#include "tst_QtControls.moc"
