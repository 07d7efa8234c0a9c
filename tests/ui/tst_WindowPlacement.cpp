// The bar and its dialogs on a desktop of two monitors (the offscreen platform configured with a
// 1280 x 1024 primary and a smaller 1024 x 768 one to its right): the summon follows the pointer
// there, a bar the user moved on that monitor stays, the dialogs open on the bar's monitor.
#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QTest>

#include "core/History.h"
#include "core/Settings.h"
#include "forms/Layout.h"
#include "tests/ui/QtRig.h"
#include "ui/qt/QtDialogs.h"
#include "ui/qt/WindowPlacement.h"

using namespace quillet;
using namespace quillet::test;

namespace {

const QRect Left(0, 0, 1280, 1024);
const QRect Right(1280, 0, 1024, 768);

QPoint CentreOf(const QRect& screen, const QSize& window)
{
    return {screen.left() + (screen.width() - window.width()) / 2,
            screen.top() + (screen.height() - window.height()) / 2};
}

} // namespace

class WindowPlacementTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void summonFollowsThePointer_data();
    void summonFollowsThePointer();
    void dialogsOpenOnTheBarsMonitor_data();
    void dialogsOpenOnTheBarsMonitor();
};

void WindowPlacementTest::initTestCase()
{
    // The desktop's word and X11's are not there: the pointer decides.
    qunsetenv("WAYLAND_DISPLAY");
    const QList<QScreen*> screens = QGuiApplication::screens();
    QCOMPARE(screens.size(), 2);
    QCOMPARE(screens[0]->geometry(), Left);
    QCOMPARE(screens[1]->geometry(), Right);
    const std::vector<Monitor> monitors = DesktopMonitors();
    QCOMPARE(monitors.size(), std::size_t{2});
    QCOMPARE(monitors[1].bounds, (ScreenRect{1280, 0, 1024, 768}));
}

void WindowPlacementTest::summonFollowsThePointer_data()
{
    QTest::addColumn<QPoint>("barAt");
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QRect>("centredOn");  // empty: the bar stays where it is
    QTest::newRow("to the other monitor") << QPoint(100, 100) << QPoint(1500, 400) << Right;
    QTest::newRow("back to the primary") << QPoint(1400, 600) << QPoint(10, 1000) << Left;
    QTest::newRow("moved by the user on that monitor") << QPoint(1300, 700) << QPoint(2000, 10) << QRect();
    QTest::newRow("mostly on the pointer's monitor") << QPoint(1200, 50) << QPoint(1290, 5) << QRect();
    QTest::newRow("on a monitor unplugged meanwhile") << QPoint(2400, 900) << QPoint(1281, 1) << Right;
    QTest::newRow("pointer off every monitor: the primary") << QPoint(1400, 300) << QPoint(2000, 900) << Left;
}

void WindowPlacementTest::summonFollowsThePointer()
{
    QFETCH(QPoint, barAt);
    QFETCH(QPoint, pointer);
    QFETCH(QRect, centredOn);
    QtBarRig rig;
    rig.window.move(barAt);
    QCursor::setPos(pointer);
    QCOMPARE(QCursor::pos(), pointer);
    rig.window.MoveToWorkingMonitor();
    const QPoint expected = centredOn.isNull() ? barAt : CentreOf(centredOn, rig.window.frameGeometry().size());
    QCOMPARE(rig.window.frameGeometry().topLeft(), expected);
}

void WindowPlacementTest::dialogsOpenOnTheBarsMonitor_data()
{
    QTest::addColumn<bool>("barShown");
    QTest::addColumn<QPoint>("barAt");
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QPoint>("optionsAt");
    QTest::addColumn<QPoint>("aboutAt");
    // The design offsets: Options 787, 260 and About 598, 303 from the work area's corner. On the
    // smaller monitor Options would reach past its right edge: it is pulled back inside.
    QTest::newRow("bar on the primary") << true << QPoint(400, 300) << QPoint(1500, 10) << QPoint(787, 260)
                                        << QPoint(598, 303);
    QTest::newRow("bar on the other monitor") << true << QPoint(1500, 300) << QPoint(10, 10)
                                              << QPoint(1280 + 1024 - 288, 260) << QPoint(1280 + 598, 303);
    QTest::newRow("bar hidden: the pointer's monitor") << false << QPoint(400, 300) << QPoint(1500, 10)
                                                       << QPoint(1280 + 1024 - 288, 260) << QPoint(1280 + 598, 303);
}

void WindowPlacementTest::dialogsOpenOnTheBarsMonitor()
{
    QFETCH(bool, barShown);
    QFETCH(QPoint, barAt);
    QFETCH(QPoint, pointer);
    QFETCH(QPoint, optionsAt);
    QFETCH(QPoint, aboutAt);
    QtBarRig rig;
    rig.window.move(barAt);
    if (barShown)
        rig.window.show();
    QCursor::setPos(pointer);

    const QtOptionsDialog options(&rig.window);
    QCOMPARE(options.frameGeometry().topLeft(), optionsAt);
    const QtAboutDialog about(&rig.window);
    QCOMPARE(about.frameGeometry().topLeft(), aboutAt);
}

QTEST_MAIN(WindowPlacementTest)
#include "tst_WindowPlacement.moc"
