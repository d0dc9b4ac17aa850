// The grid on the X server over a desktop window of a plain colour, read pixel for pixel from a
// grab of the screen and clicked for real. Whether or not a compositor runs, and at any display
// scale, the desktop shows between the lines, the lines stand every 25 pixels, red on every
// fifth, and clicks reach the desktop. With a compositor the lines are see-through; without one
// the window is shaped to them and they show at full strength. A compositor that starts or stops
// while the grid is hidden is followed when it shows again.

#include "hud/deco/huddecogrid.h"
#include "testsupport.h"
#include "xtestsupport.h"

#include <QGraphicsView>
#include <QStandardPaths>
#include <QX11Info>

namespace {

const QColor desktopBlue(40, 120, 200); // the click catcher's
const QColor rivalOrange(230, 140, 30);
// Off the lines' period, so the catcher's edges fall between lines.
const QRect catcherGeometry(310, 260, 430, 260);
// A normal window raised over part of the catcher: the grid must stay above it.
const QRect rivalGeometry(560, 290, 150, 110);

// Which line of the grid's covers a pixel of the server's along one axis (-1: none). Scaled by
// `ratio`, a line one pixel wide covers the server's pixels whose centres lie within half a pixel
// of the grid's on either side of it, the near edge out and the far one in, as the raster engine
// fills it; at a ratio of 1 that is the one pixel at the line's coordinate.
int lineCovering(int devicePixel, qreal sceneOrigin, int sceneLength, qreal ratio)
{
    const qreal centre = devicePixel + 0.5;
    const int line = 25 * qRound((centre / ratio - sceneOrigin) / 25);
    const qreal from = ratio * (sceneOrigin + line - 0.5), to = ratio * (sceneOrigin + line + 0.5);
    return line >= 0 && line <= sceneLength - 1 && from < centre && centre <= to ? line : -1;
}

// What the grid draws at a pixel of the server's: the horizontal lines are added last and lie on top.
QColor lineAt(QPoint devicePixel, QPointF sceneOrigin, QSize sceneSize, qreal ratio)
{
    const QPointF scene = (QPointF(devicePixel) + QPointF(0.5, 0.5)) / ratio - sceneOrigin;
    if (scene.x() < 0 || scene.y() < 0 || scene.x() > sceneSize.width() || scene.y() > sceneSize.height())
        return QColor();
    const int y = lineCovering(devicePixel.y(), sceneOrigin.y(), sceneSize.height(), ratio);
    if (y >= 0)
        return y % 125 == 0 ? Qt::red : Qt::green;
    const int x = lineCovering(devicePixel.x(), sceneOrigin.x(), sceneSize.width(), ratio);
    if (x >= 0)
        return x % 125 == 0 ? Qt::red : Qt::green;
    return QColor();
}

QColor blend(QColor over, QColor under, qreal opacity)
{
    const auto mix = [opacity](int a, int b) { return qRound(a * opacity + b * (1 - opacity)); };
    return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()),
                  mix(over.blue(), under.blue()));
}

bool near(QColor a, QColor b, int distance = 40)
{
    return qAbs(a.red() - b.red()) <= distance && qAbs(a.green() - b.green()) <= distance &&
           qAbs(a.blue() - b.blue()) <= distance;
}

// Where the view puts the scene's origin on the screen.
QPoint sceneOrigin(const hudDecoGrid &grid)
{
    const auto *view = grid.findChild<QGraphicsView *>(QStringLiteral("gviewGrid"));
    return view ? view->viewport()->mapToGlobal(view->mapFromScene(QPointF(0, 0))) : QPoint(-1, -1);
}

// The opacity a compositor gives the grid. Some managers (fluxbox) put one of their own on the
// frame they put around it, and picom takes that over the grid's.
qreal appliedOpacity(const hudDecoGrid &grid)
{
    xcb_connection_t *connection = QX11Info::connection();
    xcb_window_t outer = xcb_window_t(xtest::nativeId(&grid));
    for (int depth = 0; depth < 8; ++depth) {
        xcb_query_tree_reply_t *tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, outer), nullptr);
        const xcb_window_t parent = tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
        const bool top = !tree || parent == tree->root;
        free(tree);
        if (top)
            break;
        outer = parent;
    }
    const QRegularExpressionMatch frame =
        QRegularExpression(QStringLiteral("= (\\d+)"))
            .match(xtest::xprop({"-id", QString::number(outer), "_NET_WM_WINDOW_OPACITY"}));
    return outer != xtest::nativeId(&grid) && frame.hasMatch() ? frame.captured(1).toDouble() / 0xffffffffu
                                                               : grid.windowOpacity();
}

// A plain window of this program, shown and raised after the grid.
class rivalWindow : public QWidget
{
public:
    rivalWindow()
    {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, rivalOrange);
        setPalette(p);
        setGeometry(rivalGeometry);
    }
};

// Compares every pixel of the catcher that the screen shows with what the grid should leave of
// it, then clicks on a line and between lines.
void checkGrid(hudDecoGrid &grid, xtest::clickCatcher &catcher, bool seeThrough, const QString &shot)
{
    rivalWindow rival;
    QVERIFY(xtest::showAndWait(&rival));
    rival.raise();
    rival.activateWindow();
    xtest::settle(400);
    QVERIFY(xtest::xprop({"-id", QString::number(xtest::nativeId(&grid)), "_NET_WM_STATE"})
                .contains("_NET_WM_STATE_ABOVE"));

    const QImage seen = xtest::grab(catcherGeometry);
    xtest::keepShot(seen, "decogrid-" + shot);
    // Every pixel the server shows, in its own pixels: scaled, a line falls across two of them.
    const qreal ratio = xtest::deviceRatio();
    const QPoint corner = xtest::toDevice(catcherGeometry.topLeft());
    const QPoint origin = sceneOrigin(grid);
    const qreal opacity = seeThrough ? appliedOpacity(grid) : 1.0;
    // A compositor may shade the rival's edges.
    const QRect rivalShown(xtest::serverOrigin(xtest::nativeId(&rival)) / ratio, rival.size());
    const QRectF rivalEdgesFrom(rivalShown.adjusted(-12, -12, 12, 12)),
        rivalEdgesTo(rivalShown.adjusted(12, 12, -12, -12));

    int wrong = 0;
    QStringList firstWrong;
    for (int y = 0; y < seen.height(); ++y) {
        for (int x = 0; x < seen.width(); ++x) {
            const QPoint device = corner + QPoint(x, y);
            const QPointF global = (QPointF(device) + QPointF(0.5, 0.5)) / ratio;
            if (rivalEdgesFrom.contains(global) && !rivalEdgesTo.contains(global))
                continue;
            const QColor under = QRectF(rivalShown).contains(global) ? rivalOrange : desktopBlue;
            const QColor line = lineAt(device, origin, grid.size(), ratio);
            const QColor expected = line.isValid() ? blend(line, under, opacity) : under;
            const QColor actual = seen.pixelColor(x, y);
            if (!near(actual, expected)) {
                ++wrong;
                if (firstWrong.size() < 5)
                    firstWrong << QString("(%1,%2) %3 not %4")
                                      .arg(device.x())
                                      .arg(device.y())
                                      .arg(actual.name(), expected.name());
            }
        }
    }
    QVERIFY2(wrong == 0, qPrintable(QString("%1: %2 of the server's pixels wrong, scene origin (%3,%4): %5")
                                        .arg(shot)
                                        .arg(wrong)
                                        .arg(origin.x())
                                        .arg(origin.y())
                                        .arg(firstWrong.join(", "))));

    // On a red vertical line midway between two horizontal ones, and in the middle of a cell.
    const QPoint onLine = origin + QPoint(375, 12 + 25 * ((catcherGeometry.top() - origin.y()) / 25 + 2));
    const QPoint inCell = onLine + QPoint(-12, 25);
    QVERIFY(catcherGeometry.contains(onLine) && !rivalShown.contains(onLine) && !rivalShown.contains(inCell));
    // The click lands on a pixel of the line, where the window is shaped, at any scale.
    QCOMPARE(lineAt(xtest::toDevice(onLine), origin, grid.size(), ratio), QColor(Qt::red));
    xtest::popupCloser closer;
    for (const QPoint at : {onLine, inCell}) {
        for (int button : {1, 3}) {
            catcher.reset();
            xtest::click(at, button);
            const auto reached = [&] { return (button == 1 ? catcher.left : catcher.right) == 1; };
            QVERIFY2(xtest::waitFor(reached, 3000),
                     qPrintable(QString("%1: button %2 at (%3,%4) did not reach the desktop")
                                    .arg(shot)
                                    .arg(button)
                                    .arg(at.x())
                                    .arg(at.y())));
        }
    }
    QCOMPARE(closer.closed, 0);
}

} // namespace

class test_huddecogrid_x11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void desktopShowsBetweenLines();
    void followsCompositor();
};

void test_huddecogrid_x11::initTestCase()
{
    XTEST_REQUIRE_X11();
}

void test_huddecogrid_x11::desktopShowsBetweenLines()
{
    workingFolder folder;
    xtest::clickCatcher catcher(catcherGeometry);
    QVERIFY(catcher.showBelowAll());
    QVERIFY(catcher.spendFirstClick(catcherGeometry.topLeft() + QPoint(5, 5)));

    hudDecoGrid grid;
    QVERIFY(xtest::showAndWait(&grid));
    checkGrid(grid, catcher, QX11Info::isCompositingManagerRunning(),
              qEnvironmentVariable("TARNWICK_WM", QStringLiteral("wm")));
}

void test_huddecogrid_x11::followsCompositor()
{
    if (QX11Info::isCompositingManagerRunning())
        QSKIP("a compositor runs already; this test starts and stops one of its own");
    const QString picom = QStandardPaths::findExecutable(QStringLiteral("picom"));
    if (picom.isEmpty())
        QSKIP("needs picom");

    workingFolder folder;
    xtest::clickCatcher catcher(catcherGeometry);
    QVERIFY(catcher.showBelowAll());
    QVERIFY(catcher.spendFirstClick(catcherGeometry.topLeft() + QPoint(5, 5)));

    QProcess compositor;
    const auto stop = qScopeGuard([&compositor] {
        compositor.terminate();
        if (!compositor.waitForFinished(3000))
            compositor.kill();
        compositor.waitForFinished(3000);
    });
    const auto startCompositor = [&] {
        compositor.start(picom, {QStringLiteral("--backend"), QStringLiteral("xrender")});
        return compositor.waitForStarted() &&
               xtest::waitFor([] { return QX11Info::isCompositingManagerRunning(); }, 10000);
    };

    // Made while a compositor runs, so that it must take its shape when the compositor stops:
    // made without one, a grid that never followed would pass, since a compositor shows the
    // shaped grid just as it shows the see-through one.
    QVERIFY(startCompositor());
    hudDecoGrid grid;
    QVERIFY(xtest::showAndWait(&grid));
    checkGrid(grid, catcher, true, "compositor-running");
    if (QTest::currentTestFailed())
        return;

    const auto showAgain = [&](bool seeThrough, const QString &shot) {
        grid.hide();
        xtest::settle();
        QVERIFY(xtest::showAndWait(&grid));
        checkGrid(grid, catcher, seeThrough, shot);
    };
    compositor.terminate();
    QVERIFY(compositor.waitForFinished(5000));
    QVERIFY(xtest::waitFor([] { return !QX11Info::isCompositingManagerRunning(); }, 10000));
    showAgain(false, "compositor-stopped");
    if (QTest::currentTestFailed())
        return;

    QVERIFY(startCompositor());
    showAgain(true, "compositor-started");
}

QTEST_MAIN(test_huddecogrid_x11)
#include "test_huddecogrid_x11.moc"
