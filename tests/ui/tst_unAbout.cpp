// The About dialog: version, links that open their own captions, closing with Enter and Esc.
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "tests/ui/Fakes.h"
#include "ui/LinkLabel.h"
#include "ui/unAbout.h"

using namespace quillet;
using namespace quillet::test;

// Sends mouse and key events to TfrmAbout and reads back its labels, window flags, result and the
// launcher's log. Each test gives a new dialog a recording launcher over an empty log, so an
// opened page appears as an entry there. The dialogs are opened with show(), not exec(), so
// control comes back at once and visibility and result can be read right after a key.
class AboutTest : public QObject {
    Q_OBJECT
private slots:
    void showsNameAndVersion();
    void itemsOpenTheirPages();
    void closes_data();
    void closes();
};

void AboutTest::showsNameAndVersion()
{
    EventLog log;
    RecordingLauncher launcher(log);
    TfrmAbout dialog(launcher);
    QCOMPARE(dialog.lblAppVersion->text(), QStringLiteral("Quillet 1.3"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("About"));
    QCOMPARE(dialog.size(), QSize(307, 187));
    // With neither a close button nor a system menu, OK and Esc are what is left.
    QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!dialog.Label3->text().isEmpty());
    QVERIFY(!dialog.Image1->pixmap().isNull());
}

void AboutTest::itemsOpenTheirPages()
{
    EventLog log;
    RecordingLauncher launcher(log);
    TfrmAbout dialog(launcher);
    dialog.show();
    QTest::mouseClick(dialog.Label1, Qt::LeftButton);
    QTest::mouseClick(dialog.Label2, Qt::LeftButton);
    QTest::mouseClick(dialog.Image3, Qt::LeftButton);
    // The labels carry their own addresses; the picture is compared with the constant. Order
    // counts.
    const EventLog expected{"open " + dialog.Label1->text().toStdString(), "open " + dialog.Label2->text().toStdString(),
                            std::string("open ") + DonationPageAddress};
    QCOMPARE(log, expected);
    QVERIFY(dialog.Label1->text().startsWith(QStringLiteral("https://")));
    QVERIFY(dialog.isVisible());
}

void AboutTest::closes_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("Esc") << int(Qt::Key_Escape) << int(QDialog::Rejected);
}

void AboutTest::closes()
{
    QFETCH(int, key);
    EventLog log;
    RecordingLauncher launcher(log);
    TfrmAbout dialog(launcher);
    dialog.show();
    // Enter has to press the button, while Esc must pass through it to the dialog.
    QTest::keyClick(dialog.btnOK, Qt::Key(key));
    QVERIFY(!dialog.isVisible());
    QTEST(dialog.result(), "result");
    QVERIFY(log.empty());
}

QTEST_MAIN(AboutTest)
#include "tst_unAbout.moc"
