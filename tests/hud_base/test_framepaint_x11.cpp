// What the screen shows over an overlay's client area once its frame has come or gone: the
// picture the overlay paints now, at its size, not pixels left from before the switch nor a
// picture drawn for a client the manager had shrunk or grown by its title bar.

#include "hud/hudwindow.h"
#include "testsupport.h"
#include "xtestsupport.h"

#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QtTest>

namespace {

const QRect overlayGeometry(760, 420, 320, 200);

// Paints stripes counted from its top and a bar on its bottom edge, in colours that change with
// every switch: a stale picture, one shifted or one squashed to another height all differ from it.
class stripedOverlay : public hudWindow
{
public:
    stripedOverlay()
    {
        move(overlayGeometry.topLeft());
        resize(overlayGeometry.size());
    }

    // Another set of colours, as an overlay's contents change while it is shown.
    void nextPicture()
    {
        ++picture;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        static const QColor colours[] = {QColor(220, 60, 40),  QColor(40, 160, 70),  QColor(40, 80, 200),
                                         QColor(230, 200, 40), QColor(150, 50, 170), QColor(30, 30, 30)};
        for (int y = 0, stripe = 0; y < height(); y += 16, ++stripe)
            painter.fillRect(0, y, width(), 16, colours[(stripe + picture) % 6]);
        painter.fillRect(0, height() - 20, width(), 20, colours[(picture + 3) % 6].lighter(150));
    }

private:
    int picture = 0;
};

enum Way { PinButton, ContextMenu, Setter };

// A connection of the test's own, to read the server without a round of the program's event loop.
xcb_connection_t *ownConnection()
{
    static xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    return connection;
}

// The overlay's client area as the X server has it, in the server's pixels.
QRect serverClient(const QWidget &overlay)
{
    const WId id = xtest::nativeId(&overlay);
    xcb_connection_t *connection = ownConnection();
    auto *geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, xcb_window_t(id)), nullptr);
    QRect client;
    if (geometry)
        client = QRect(xtest::serverOrigin(id), QSize(geometry->width, geometry->height));
    free(geometry);
    return client;
}

// What the screen shows in a rectangle of the server's pixels: the root window's picture, which
// under a compositing manager is what the compositor drew.
QImage screenAt(QRect device)
{
    xcb_connection_t *connection = ownConnection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    auto *reply = xcb_get_image_reply(connection,
                                      xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root,
                                                    int16_t(device.x()), int16_t(device.y()),
                                                    uint16_t(device.width()), uint16_t(device.height()), ~0u),
                                      nullptr);
    QImage image;
    if (reply && reply->depth == 24 &&
        xcb_get_image_data_length(reply) == device.width() * device.height() * 4)
        image =
            QImage(xcb_get_image_data(reply), device.width(), device.height(), QImage::Format_RGB32).copy();
    free(reply);
    return image;
}

// Reduced to blocks of 8 server pixels, so that the edges of text and icons, which the screen
// and the widget's own picture may smooth differently, weigh nothing.
QImage blocks(const QImage &image)
{
    return image.convertToFormat(QImage::Format_RGB32)
        .scaled(image.size() / 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// What the screen shows over the client area against what the overlay paints, as the share of
// blocks alike; 0 when the server's client differs from the overlay in size.
double screenMatchesPaint(stripedOverlay &overlay, const QString &shot)
{
    const QRect client = serverClient(overlay);
    // The widget's own picture, at the display scale: in the server's pixels too.
    const QImage painted = overlay.grab().toImage();
    const QImage seen = screenAt(client);
    xtest::keepShot(seen, shot + " screen");
    xtest::keepShot(painted, shot + " painted");
    if (seen.isNull() || painted.size() != client.size())
        return 0;
    return xtest::sameShare(blocks(seen), blocks(painted), 32);
}

} // namespace

class testFramePaintX11 : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        folder.reset(new workingFolder);
        folder->copyIcons();
    }
    void cleanup() { folder.reset(); }

    void screenShowsThePaintAfterASwitch_data();
    void screenShowsThePaintAfterASwitch();
    void sizeKeptThroughSwitches_data();
    void sizeKeptThroughSwitches();

private:
    std::unique_ptr<workingFolder> folder;
};

void testFramePaintX11::screenShowsThePaintAfterASwitch_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<bool>("framedBefore");
    const struct
    {
        const char *name;
        Way way;
    } ways[] = {{"pin button", PinButton}, {"context menu", ContextMenu}, {"setFrameless", Setter}};
    for (const auto &way : ways) {
        QTest::addRow("%s, framed", way.name) << int(way.way) << false;
        QTest::addRow("%s, frameless", way.name) << int(way.way) << true;
    }
}

// A second after the frame comes or goes, by the pin button and the context menu clicked for real
// or by the main window's call, the screen over the client area shows what the overlay paints.
void testFramePaintX11::screenShowsThePaintAfterASwitch()
{
    XTEST_REQUIRE_X11();
    QFETCH(int, way);
    QFETCH(bool, framedBefore);

    stripedOverlay overlay;
    overlay.setOnTop(true);
    QVERIFY(xtest::showAndWait(&overlay));
    if (framedBefore)
        overlay.setFrameless(false);
    xtest::settle(1200);
    QCOMPARE(overlay.isFrameless(), !framedBefore);
    QVERIFY2(screenMatchesPaint(overlay, QTest::currentDataTag() + QString(" before")) > 0.97,
             "the overlay is not shown as painted before the switch");

    overlay.nextPicture();
    xtest::settle(100);
    auto *pin = overlay.findChild<QPushButton *>("pinButton");
    QVERIFY(pin);
    // The second counts from the switch itself, which a real click makes as it is released.
    QElapsedTimer clock;
    clock.start();
    qint64 switchedAt = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (switchedAt < 0 && overlay.isFrameless() == framedBefore)
            switchedAt = clock.elapsed();
    });
    watch.start(5);
    if (way == PinButton) {
        xtest::click(pin->mapToGlobal(pin->rect().center()));
    } else if (way == ContextMenu) {
        // The menu runs a loop of its own under the right click: its entry is clicked from there,
        // once it is on the screen. A menu that never comes up is closed, not waited for.
        bool picked = false;
        xtest::popupCloser closer(8000);
        QTimer pick;
        QObject::connect(&pick, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (picked || !menu || menu->actions().isEmpty() || !menu->windowHandle() ||
                !menu->windowHandle()->isExposed())
                return;
            picked = true;
            const QRect entry = menu->actionGeometry(menu->actions().first());
            xtest::click(menu->mapToGlobal(entry.center()));
        });
        pick.start(50);
        xtest::click(overlay.mapToGlobal(QPoint(40, overlay.height() / 2)), 3);
        QVERIFY(picked);
    } else {
        overlay.setFrameless(framedBefore);
    }
    QVERIFY(xtest::waitFor([&] { return switchedAt >= 0; }, 1000));
    QTest::qWait(int(qMax<qint64>(0, switchedAt + 1000 - clock.elapsed())));
    const double alike = screenMatchesPaint(overlay, QTest::currentDataTag() + QString(" after"));
    QVERIFY2(alike > 0.97, qPrintable(QString("a second after the switch %1 of the screen shows the paint, "
                                              "client %2x%3 on the server, overlay %4x%5")
                                          .arg(alike)
                                          .arg(serverClient(overlay).width())
                                          .arg(serverClient(overlay).height())
                                          .arg(overlay.width())
                                          .arg(overlay.height())));
}

void testFramePaintX11::sizeKeptThroughSwitches_data()
{
    QTest::addColumn<int>("pauseMs");
    QTest::newRow("each switch put right first") << 700;
    QTest::newRow("switches in a row") << 120;
}

// Frame switches by the pin button, one after another, leave the client the size it had on the
// server: a manager that shrinks or grows the client by its title bar at each switch is put back
// from the size the server has, not from what Qt has heard of it yet.
void testFramePaintX11::sizeKeptThroughSwitches()
{
    XTEST_REQUIRE_X11();
    QFETCH(int, pauseMs);

    stripedOverlay overlay;
    overlay.setOnTop(true);
    QVERIFY(xtest::showAndWait(&overlay));
    xtest::settle(1200);
    const QSize size = serverClient(overlay).size();
    auto *pin = overlay.findChild<QPushButton *>("pinButton");
    QVERIFY(pin);
    QStringList sizes;
    int switches = 0;
    for (int turn = 0; turn < 6; ++turn) {
        const bool frameless = overlay.isFrameless();
        xtest::click(pin->mapToGlobal(pin->rect().center()));
        xtest::settle(pauseMs);
        switches += overlay.isFrameless() != frameless;
        const QSize now = serverClient(overlay).size();
        sizes << QString("%1x%2").arg(now.width()).arg(now.height());
    }
    xtest::settle(1500);
    // A click can miss a button that is still moving with its frame; most do not.
    QVERIFY2(switches >= 4, qPrintable(QString::number(switches) + " switches"));
    QVERIFY2(
        serverClient(overlay).size() == size,
        qPrintable(
            QString("%1x%2 before, then %3").arg(size.width()).arg(size.height()).arg(sizes.join(", "))));
    QCOMPARE(xtest::toDevice(QPoint(overlay.width(), overlay.height())) - xtest::toDevice(QPoint()),
             QPoint(size.width(), size.height()));
}

QTEST_MAIN(testFramePaintX11)
#include "test_framepaint_x11.moc"
