// An overlay on the X server, clicked for real after sequences of flag changes: a click-through
// overlay lets both buttons through to the window below it, any other takes them itself.

#include "hud/hudwindow.h"
#include "testsupport.h"
#include "xtestsupport.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QtTest>

namespace {

enum Step {
    ClickThroughOn,
    ClickThroughOff,
    OnTop,
    OnBottom,
    Framed,
    Frameless,
    StoredClickThrough, // a settings string whose seventh field is "1"
    StoredClickThroughHidden,
    StoredNormal,
    Hide,
    Show
};

const QRect overlayGeometry(760, 420, 320, 200);
const QRect catcherGeometry(600, 300, 640, 440);
const QColor overlayColour(220, 60, 40);

// Counts what reaches the overlay itself; it is painted in a colour of its own, so a grab tells
// whether it lies above the catcher.
class overlayProbe : public hudWindow
{
public:
    overlayProbe()
    {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, overlayColour);
        setPalette(p);
        move(overlayGeometry.topLeft());
        resize(overlayGeometry.size());
    }

    int presses = 0;
    int menus = 0;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        ++presses;
        hudWindow::mousePressEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        ++menus;
        hudWindow::contextMenuEvent(event);
    }
};

QString stored(const char *visible, const char *clickThrough)
{
    return QString("%1,%2,%3,%4,1,%5,%6")
        .arg(overlayGeometry.x())
        .arg(overlayGeometry.y())
        .arg(overlayGeometry.width())
        .arg(overlayGeometry.height())
        .arg(visible, clickThrough);
}

void apply(overlayProbe &overlay, Step step)
{
    switch (step) {
    case ClickThroughOn:
        overlay.setClickThrough(true);
        break;
    case ClickThroughOff:
        overlay.setClickThrough(false);
        break;
    case OnTop:
        overlay.setOnTop(true);
        break;
    case OnBottom:
        overlay.setOnTop(false);
        break;
    case Framed:
        overlay.setFrameless(false);
        break;
    case Frameless:
        overlay.setFrameless(true);
        break;
    case StoredClickThrough:
        overlay.applyWindowSettings(stored("1", "1"));
        break;
    case StoredClickThroughHidden:
        overlay.applyWindowSettings(stored("0", "1"));
        break;
    case StoredNormal:
        overlay.applyWindowSettings(stored("1", "0"));
        break;
    case Hide:
        overlay.hide();
        break;
    case Show:
        overlay.show();
        break;
    }
}

// The screen shows the overlay around its centre.
bool overlayShows(const overlayProbe &overlay)
{
    const QPoint centre = overlay.mapToGlobal(overlay.rect().center());
    const QImage seen = xtest::grab(QRect(centre - QPoint(20, 20), QSize(40, 40)));
    return xtest::countNear(seen, overlayColour) > 1500;
}

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class testHudWindowX11 : public QObject
{
    Q_OBJECT

private slots:
    void init() { folder.reset(new workingFolder); }
    void cleanup() { folder.reset(); }

    void clicksAfterFlagChanges_data();
    void clicksAfterFlagChanges();
    void shownAfterChangesInARow_data();
    void shownAfterChangesInARow();
    void placeAgreesWithServer_data();
    void placeAgreesWithServer();

private:
    std::unique_ptr<workingFolder> folder;
};

void testHudWindowX11::clicksAfterFlagChanges_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<bool>("through");

    QTest::newRow("click-through") << QList<Step>{ClickThroughOn} << true;
    QTest::newRow("click-through, on top") << QList<Step>{ClickThroughOn, OnTop} << true;
    QTest::newRow("click-through, on bottom") << QList<Step>{ClickThroughOn, OnBottom} << true;
    QTest::newRow("click-through, on top, on bottom") << QList<Step>{ClickThroughOn, OnTop, OnBottom} << true;
    QTest::newRow("on top, click-through") << QList<Step>{OnTop, ClickThroughOn} << true;
    QTest::newRow("click-through, framed") << QList<Step>{ClickThroughOn, Framed} << true;
    QTest::newRow("click-through, on top, framed, frameless, on bottom")
        << QList<Step>{ClickThroughOn, OnTop, Framed, Frameless, OnBottom} << true;
    QTest::newRow("framed, on top, click-through, frameless")
        << QList<Step>{Framed, OnTop, ClickThroughOn, Frameless} << true;
    QTest::newRow("click-through, hidden, on top, shown")
        << QList<Step>{ClickThroughOn, Hide, OnTop, Show} << true;
    QTest::newRow("hidden, on bottom, click-through, shown")
        << QList<Step>{Hide, OnBottom, ClickThroughOn, Show} << true;
    QTest::newRow("stored click-through, on top") << QList<Step>{StoredClickThrough, OnTop} << true;
    QTest::newRow("on bottom, stored click-through, on top")
        << QList<Step>{OnBottom, StoredClickThrough, OnTop} << true;
    QTest::newRow("stored click-through while hidden, on bottom, shown")
        << QList<Step>{StoredClickThroughHidden, OnBottom, Show} << true;

    // Switched off again, the overlay takes the clicks and opens its menu.
    QTest::newRow("on top") << QList<Step>{OnTop} << false;
    QTest::newRow("click-through, on top, off")
        << QList<Step>{ClickThroughOn, OnTop, ClickThroughOff} << false;
    QTest::newRow("click-through, on bottom, off")
        << QList<Step>{ClickThroughOn, OnBottom, ClickThroughOff} << false;
    QTest::newRow("stored click-through, on bottom, stored off")
        << QList<Step>{StoredClickThrough, OnBottom, StoredNormal} << false;
}

void testHudWindowX11::clicksAfterFlagChanges()
{
    XTEST_REQUIRE_X11();
    QFETCH(QList<Step>, steps);
    QFETCH(bool, through);

    xtest::clickCatcher catcher(catcherGeometry);
    QVERIFY(catcher.showBelowAll());
    // The first click after mapping may only serve the window manager: spend it outside the overlay.
    xtest::click(catcherGeometry.topLeft() + QPoint(30, 30));
    QTRY_COMPARE(catcher.left, 1);
    catcher.reset();

    overlayProbe overlay;
    QVERIFY(xtest::showAndWait(&overlay));
    for (Step step : steps) {
        apply(overlay, step);
        xtest::settle();
    }
    QVERIFY(overlay.isVisible());
    QCOMPARE(overlay.isClickThrough(), through);
    // The overlay is what the screen shows at its centre, above the catcher.
    // How soon it shows is checked by shownAfterChangesInARow; here the clicks need it shown.
    xtest::waitFor([&] { return overlayShows(overlay); });
    QVERIFY(overlayShows(overlay));
    xtest::settle(300);

    const QPoint centre = overlay.mapToGlobal(overlay.rect().center());

    xtest::popupCloser closer;
    xtest::click(centre, 1);
    xtest::click(centre, 3);
    xtest::settle(600);

    // Where the two presses went: the window below, or the overlay and its context menu.
    const QString outcome = QString("below %1 left %2 right, overlay %3 presses %4 menus")
                                .arg(catcher.left)
                                .arg(catcher.right)
                                .arg(overlay.presses)
                                .arg(closer.closed);
    QCOMPARE(outcome, through ? QString("below 1 left 1 right, overlay 0 presses 0 menus")
                              : QString("below 0 left 0 right, overlay 2 presses 1 menus"));
    QCOMPARE(overlay.menus, closer.closed);
}

void testHudWindowX11::shownAfterChangesInARow_data()
{
    QTest::addColumn<QList<Step>>("steps");

    // Each setter hides and shows the window; start-up runs several of them before the window
    // manager has mapped the window once.
    QTest::newRow("click-through") << QList<Step>{ClickThroughOn};
    QTest::newRow("framed, stored hidden, click-through off, shown")
        << QList<Step>{Framed, StoredClickThroughHidden, ClickThroughOff, Show};
    QTest::newRow("as at start-up: stored, off, on, on top")
        << QList<Step>{StoredClickThrough, ClickThroughOff, ClickThroughOn, OnTop};
    QTest::newRow("as at start-up: stored, off, on, on bottom")
        << QList<Step>{StoredClickThrough, ClickThroughOff, ClickThroughOn, OnBottom};
    QTest::newRow("off, on bottom, frameless, stored, framed, stored off")
        << QList<Step>{ClickThroughOff, OnBottom, Frameless, StoredClickThrough, Framed, StoredNormal};
}

void testHudWindowX11::shownAfterChangesInARow()
{
    XTEST_REQUIRE_X11();
    QFETCH(QList<Step>, steps);

    // The loss depends on how the window manager's work interleaves with ours: try it often.
    for (int round = 0; round < 20; ++round) {
        overlayProbe overlay;
        overlay.show();
        for (Step step : steps)
            apply(overlay, step);
        QVERIFY(overlay.isVisible());
        QVERIFY2(xtest::waitFor([&] { return overlayShows(overlay); }, 5000),
                 qPrintable(QString("round %1").arg(round)));
    }
}

void testHudWindowX11::placeAgreesWithServer_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::newRow("shown") << QList<Step>{};
    QTest::newRow("framed, on top, click-through, frameless")
        << QList<Step>{Framed, OnTop, ClickThroughOn, Frameless};
    QTest::newRow("framed") << QList<Step>{Framed};
}

// Where the overlay believes it stands is where the screen has it: its menus open at its buttons
// and its place is saved as it is. Qt at times reads the place while the window manager is still
// framing the window, so each sequence is tried often.
void testHudWindowX11::placeAgreesWithServer()
{
    XTEST_REQUIRE_X11();
    QFETCH(QList<Step>, steps);

    for (int round = 0; round < 20; ++round) {
        overlayProbe overlay;
        // A place of its own each round, as a restored overlay has.
        overlay.move(overlayGeometry.topLeft() + QPoint(13 * round, 7 * round));
        QVERIFY(xtest::showAndWait(&overlay));
        for (Step step : steps) {
            apply(overlay, step);
            xtest::settle();
        }
        QVERIFY(xtest::waitFor([&] { return overlay.windowHandle()->isExposed(); }));
        xtest::settle(300);
        QCOMPARE(overlay.mapToGlobal(QPoint(0, 0)), xtest::serverOrigin(overlay.winId()));
    }
}

QTEST_MAIN(testHudWindowX11)
#include "test_hudwindow_x11.moc"
