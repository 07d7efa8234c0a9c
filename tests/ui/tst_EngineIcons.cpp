// The compiled-in pictures: each icon shows its own SVG as drawn, at every size the bar asks for.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QTest>

#include <array>

#include "ui/qt/EngineIcons.h"

using namespace quillet;

namespace {

// The position in this list is the number passed to EngineIcon, so both must keep the same order.
// The array's length also sets how many rows the picture test gets.
const std::array<const char*, 10> EngineFiles{
    "engine-google", "engine-yahoo", "engine-msn",   "engine-altavista",  "engine-aol",
    "engine-mamma",  "engine-custom", "engine-wikipedia", "engine-dictionary", "engine-desktop",
};

QImage FromSource(const QString& name, const QSize& size)
{
    // The folder macro is joined to the literal at compile time, so the build must define it as a
    // quoted string.
    QSvgRenderer renderer(QStringLiteral(QUILLET_ICON_DIR "/%1.svg").arg(name));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels; without this fill, the places the SVG leaves blank
    // would hold random values.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

QImage Shown(const QIcon& icon, const QSize& size, QIcon::Mode mode = QIcon::Normal)
{
    // Converts to the format FromSource draws in, so a comparison is about pixels and not about
    // how they are stored.
    return icon.pixmap(size, mode).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for its
// namesake. As Q_OBJECT stands in a .cpp file, the moc output has to be included at the end.
class EngineIconsTest : public QObject {
    Q_OBJECT
private slots:
    void engineIconsShowTheirOwnPicture_data();
    void engineIconsShowTheirOwnPicture();
    void numbersOutsideTheListShowNothing();
    void sizes_data();
    void sizes();
    void disabledLooksDifferent();
};

void EngineIconsTest::engineIconsShowTheirOwnPicture_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("size");
    for (int index = 0; index < static_cast<int>(EngineFiles.size()); ++index) {
        // Ten pictures at two sizes make 20 rows, from "engine-google at 16" to "engine-desktop at
        // 32".
        for (int size : {16, 32})
            QTest::addRow("%s at %d", EngineFiles[static_cast<std::size_t>(index)], size) << index << size;
    }
}

// Pixel for pixel what the SVG source draws at that size, so a wrong picture, a wrong size or a
// wrong byte order in the compiled pixels shows here.
void EngineIconsTest::engineIconsShowTheirOwnPicture()
{
    QFETCH(int, index);
    QFETCH(int, size);
    const QImage expected = FromSource(QString::fromLatin1(EngineFiles[static_cast<std::size_t>(index)]), QSize(size, size));
    QCOMPARE(Shown(EngineIcon(index), QSize(size, size)), expected);
}

void EngineIconsTest::numbersOutsideTheListShowNothing()
{
    // Valid numbers are 0 to 9. Both neighbours must give a null icon, and 9 is checked so that an
    // upper bound one too low is noticed.
    QVERIFY(EngineIcon(-1).isNull());
    QVERIFY(EngineIcon(10).isNull());
    QVERIFY(!EngineIcon(9).isNull());
}

void EngineIconsTest::sizes_data()
{
    QTest::addColumn<QIcon>("icon");
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("engine, own size") << EngineIcon(0) << QSize(16, 16) << QSize(16, 16);
    QTest::newRow("engine, between renderings") << EngineIcon(0) << QSize(24, 24) << QSize(24, 24);
    // A QIcon made from plain pixmaps does not enlarge them, so getting 48 back needs an icon that
    // scales by itself.
    QTest::newRow("engine, past the largest") << EngineIcon(0) << QSize(48, 48) << QSize(48, 48);
    QTest::newRow("engine, wide box keeps it square") << EngineIcon(0) << QSize(40, 16) << QSize(16, 16);
    QTest::newRow("program, window manager size") << AppIcon() << QSize(48, 48) << QSize(48, 48);
    QTest::newRow("donate, own size") << DonateIcon() << QSize(62, 31) << QSize(62, 31);
    // The picture is twice as wide as high, so the width is what limits it here: 124 wide gives 62
    // high.
    QTest::newRow("donate, square box keeps its shape") << DonateIcon() << QSize(124, 124) << QSize(124, 62);
}

void EngineIconsTest::sizes()
{
    QFETCH(QIcon, icon);
    QFETCH(QSize, asked);
    QFETCH(QSize, shown);
    const QImage image = Shown(icon, asked);
    QCOMPARE(image.size(), shown);
    // Something is drawn: not every pixel is transparent.
    bool drawn = false;
    for (int y = 0; y < image.height() && !drawn; ++y) {
        for (int x = 0; x < image.width() && !drawn; ++x)
            drawn = qAlpha(image.pixel(x, y)) > 0;
    }
    QVERIFY(drawn);
}

void EngineIconsTest::disabledLooksDifferent()
{
    const QIcon icon = EngineIcon(0);
    QVERIFY(Shown(icon, QSize(16, 16), QIcon::Disabled) != Shown(icon, QSize(16, 16)));
    // Asking again gives the same picture (made once, kept).
    QCOMPARE(icon.pixmap(QSize(16, 16)).cacheKey(), icon.pixmap(QSize(16, 16)).cacheKey());
}

// Creates the application object before the tests run; QPixmap cannot be used without one.
QTEST_MAIN(EngineIconsTest)
#include "tst_EngineIcons.moc"
