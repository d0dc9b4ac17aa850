/*
 * Checks where the grid's lines fall, how its window is set up, how an image becomes an opaque
 * region, and the small tools form. The line checks share one path: countLines tallies a scene's
 * line items into a gridCount, which lines() uses on a bare scene filled by addGridLines and
 * window() on the scene inside the real widget's view. The expected counts rest on lines at 0, 25,
 * 50 and so on below the width or height, with those at multiples of 125 red. The region test
 * paints character pictures into an image and compares the resulting rectangles in order.
 */
#include "hud/deco/huddecogrid.h"
#include "hud/deco/hudtools.h"

#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QtTest>

namespace {
struct gridCount
{
    // The totals take in lines of any colour; the red counts are subsets of them.
    int vertical = 0;
    int verticalRed = 0;
    int horizontal = 0;
    int horizontalRed = 0;
    // Every vertical line runs the full height and every horizontal one the full width.
    bool fullLength = true;
    // Stays false both when the line at 0 is not red and when there is no such line.
    bool verticalOriginRed = false;
    bool horizontalOriginRed = false;
    int otherColour = 0;
    // -1 means that no line was seen, since 0 is a real line coordinate.
    int lastX = -1;
    int lastY = -1;
};

gridCount countLines(const QGraphicsScene &scene, int width, int height)
{
    gridCount count;
    for (QGraphicsItem *item : scene.items()) {
        auto *lineItem = qgraphicsitem_cast<QGraphicsLineItem *>(item);
        if (!lineItem)
            continue;
        const QLineF line = lineItem->line();
        const bool red = lineItem->pen().color() == Qt::red;
        if (!red && lineItem->pen().color() != Qt::green)
            ++count.otherColour;
        // Equal x at both ends makes a line vertical. Anything else goes to the other branch,
        // where the y1 == y2 test catches a slanted line.
        if (line.x1() == line.x2()) {
            ++count.vertical;
            count.verticalRed += red;
            count.lastX = qMax(count.lastX, int(line.x1()));
            // The far end must equal the height itself, one past the last pixel row: 1040 for a
            // scene 1040 high.
            count.fullLength &= line.y1() == 0 && line.y2() == height;
            if (line.x1() == 0)
                count.verticalOriginRed = red;
        } else {
            ++count.horizontal;
            count.horizontalRed += red;
            count.lastY = qMax(count.lastY, int(line.y1()));
            count.fullLength &= line.x1() == 0 && line.x2() == width && line.y1() == line.y2();
            if (line.y1() == 0)
                count.horizontalOriginRed = red;
        }
    }
    return count;
}
} // namespace

class testHudDecoGrid : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls the slot with the _data suffix first, then runs its partner once per row.
    void lines_data();
    void lines();
    void window();
    void opaqueRegion_data();
    void opaqueRegion();
    void toolsForm();
};

void testHudDecoGrid::lines_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("vertical");
    QTest::addColumn<int>("verticalRed");
    QTest::addColumn<int>("horizontal");
    QTest::addColumn<int>("horizontalRed");
    QTest::addColumn<int>("lastX");
    QTest::addColumn<int>("lastY");

    // Width 1920: 1919 / 25 = 76, plus the line at 0 gives 77, the last at 76 * 25 = 1900; 1919 /
    // 125 = 15 gives 16 red. Height 1040 likewise gives 42 lines, 9 red, the last at 1025.
    QTest::newRow("1920 x 1040") << QSize(1920, 1040) << 77 << 16 << 42 << 9 << 1900 << 1025;
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << 77 << 16 << 44 << 9 << 1900 << 1075;
    // A line lies on the last pixel column when the width is one more than a multiple of 25.
    QTest::newRow("126 x 26") << QSize(126, 26) << 6 << 2 << 2 << 1 << 125 << 25;
    // One pixel less each way than the row above: x = 125 and y = 25 now lie just outside, so both
    // lines drop out.
    QTest::newRow("125 x 25") << QSize(125, 25) << 5 << 1 << 1 << 1 << 100 << 0;
    QTest::newRow("1 x 1") << QSize(1, 1) << 1 << 1 << 1 << 1 << 0 << 0;
}

void testHudDecoGrid::lines()
{
    QFETCH(QSize, size);
    QFETCH(int, vertical);
    QFETCH(int, verticalRed);
    QFETCH(int, horizontal);
    QFETCH(int, horizontalRed);
    QFETCH(int, lastX);
    QFETCH(int, lastY);

    QGraphicsScene scene;
    hudDecoGrid::addGridLines(&scene, size.width(), size.height());
    const gridCount count = countLines(scene, size.width(), size.height());
    QCOMPARE(count.vertical, vertical);
    QCOMPARE(count.verticalRed, verticalRed);
    QCOMPARE(count.horizontal, horizontal);
    QCOMPARE(count.horizontalRed, horizontalRed);
    QCOMPARE(count.lastX, lastX);
    QCOMPARE(count.lastY, lastY);
    QVERIFY(count.fullLength);
    QCOMPARE(count.otherColour, 0);
    QVERIFY(count.verticalOriginRed);
    QVERIFY(count.horizontalOriginRed);
}

void testHudDecoGrid::window()
{
    hudDecoGrid grid;
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const int w = available.width(), h = available.height();

    // The size of the available area, at the desktop origin.
    QCOMPARE(grid.geometry(), QRect(0, 0, w, h));
    QVERIFY(!grid.isVisible());
    QVERIFY(grid.isClickThrough());
    QVERIFY(grid.isOnTop());
    QVERIFY(grid.isFrameless());
    QVERIFY(grid.windowFlags().testFlag(Qt::Tool));
    QCOMPARE(grid.windowOpacity(), 76 / 255.0);
    QVERIFY(grid.testAttribute(Qt::WA_TranslucentBackground));

    auto *view = grid.findChild<QGraphicsView *>("gviewGrid");
    // A failed QVERIFY returns from the test, so the scene is not dereferenced below when it is
    // missing.
    QVERIFY(view && view->scene());
    QCOMPARE(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    const gridCount count = countLines(*view->scene(), w, h);
    // Integer division counts the steps that fit up to the last pixel, w - 1; the added 1 is the
    // line at 0. The screen decides the size, so the counts are computed here.
    QCOMPARE(count.vertical, (w - 1) / 25 + 1);
    QCOMPARE(count.verticalRed, (w - 1) / 125 + 1);
    QCOMPARE(count.horizontal, (h - 1) / 25 + 1);
    QCOMPARE(count.horizontalRed, (h - 1) / 125 + 1);
    QVERIFY(count.fullLength);

    // No title button shows, and the main window's switches leave it as it is.
    grid.show();
    // Meaningful only after show(): children of a hidden window report themselves as not visible
    // anyway.
    for (QPushButton *button : grid.findChildren<QPushButton *>())
        QVERIFY(!button->isVisible());
    QVERIFY(grid.isVisible());
    grid.hideForMinimize();
    QVERIFY(!grid.isVisible());
    grid.restoreAfterMinimize();
    QVERIFY(grid.isVisible());
    QVERIFY(grid.isClickThrough());
}

void testHudDecoGrid::opaqueRegion_data()
{
    // '#' opaque, '+' and '-' just above and below half opaque, '.' clear.
    QTest::addColumn<QStringList>("pixels");
    QTest::addColumn<QVector<QRect>>("rects");

    QTest::newRow("clear") << QStringList{"...", "..."} << QVector<QRect>{};
    // Rows alike form one band, so a grid takes a few rectangles per line rather than per pixel.
    QTest::newRow("grid, lines on the edges")
        << QStringList{"#...#", "#...#", "#####", "#...#", "#...#", "#...#"}
        << QVector<QRect>{QRect(0, 0, 1, 2), QRect(4, 0, 1, 2), QRect(0, 2, 5, 1), QRect(0, 3, 1, 3),
                          QRect(4, 3, 1, 3)};
    // The cut lies between alpha 127 and 128: '-' stays out of the region and '+' goes in.
    QTest::newRow("half opaque") << QStringList{"-+-", "++-"}
                                 << QVector<QRect>{QRect(1, 0, 1, 1), QRect(0, 1, 2, 1)};
    QTest::newRow("band between clear rows")
        << QStringList{"....", ".##.", ".##.", "...."} << QVector<QRect>{QRect(1, 1, 2, 2)};
}

void testHudDecoGrid::opaqueRegion()
{
    QFETCH(QStringList, pixels);
    QFETCH(QVector<QRect>, rects);

    QImage image(pixels.first().size(), pixels.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < pixels.size(); ++y)
        for (int x = 0; x < pixels.at(y).size(); ++x) {
            // The position in the string picks the alpha below: '.' 0, '-' 127, '+' 128, '#' 255.
            const int alpha = QString(".-+#").indexOf(pixels.at(y).at(x));
            // setPixel stores the value as given, so it must already be premultiplied to suit the
            // image's format.
            image.setPixel(x, y, qPremultiply(qRgba(255, 0, 0, QVector<int>{0, 127, 128, 255}.at(alpha))));
        }

    const QRegion region = hudDecoGrid::opaqueRegion(image);
    // The vectors compare element by element, so expected rectangles must follow QRegion's order:
    // bands from top to bottom, left to right within a band.
    QCOMPARE(QVector<QRect>(region.begin(), region.end()), rects);
}

void testHudDecoGrid::toolsForm()
{
    QWidget owner;
    // Declared after its owner so that it is destroyed first and leaves the owner's child list;
    // the other way round, the owner would delete an object on the stack.
    hudTools tools(&owner);
    QCOMPARE(tools.parentWidget(), &owner);
    QCOMPARE(tools.objectName(), QString("hudTools"));
    QCOMPARE(tools.size(), QSize(400, 300));
    auto *button = tools.findChild<QPushButton *>("pushButton");
    QVERIFY(button);
    QCOMPARE(button->text(), QString("PushButton"));
    QCOMPARE(button->geometry(), QRect(10, 10, 75, 23));
}

QTEST_MAIN(testHudDecoGrid)
#include "test_huddecogrid.moc"
