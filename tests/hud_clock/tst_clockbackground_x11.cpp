// The clock over a blue desktop on the X server, read from a grab of the screen: where a
// compositor runs the desktop shows through it; where none runs, the server would show its
// clear pixels as black behind black text, so it must be opaque with readable text. A
// compositor that starts or stops while the clock is hidden is followed when it shows again.

#include "hud/clock/hudclock.h"
#include "notify/notificationmanager.h"
#include "settings/settingsstore.h"
#include "testsupport.h"
#include "xtestsupport.h"

#include <QLabel>
#include <QStandardPaths>
#include <QX11Info>

namespace {

const QColor desktopBlue(40, 120, 200); // the click catcher's

// The colours the clock should show where it is opaque: its palette's, or the application
// sheet's where that sets them.
struct colours
{
    QColor background;
    QColor text;
};

// Checks what the screen shows of the clock, whether see-through or opaque.
void checkShown(const hudClock &clock, bool seeThrough, colours expected, const QString &shot)
{
    const auto *lblClock = clock.findChild<QLabel *>(QStringLiteral("lblClock"));
    QVERIFY(lblClock && lblClock->isVisible());
    xtest::settle(300);
    const QImage overlay = xtest::grab(&clock);
    const QImage time = xtest::grab(
        QRect(lblClock->mapToGlobal(lblClock->contentsRect().topLeft()), lblClock->contentsRect().size()));
    xtest::keepShot(overlay, "clock-" + shot);

    const double blue = double(xtest::countNear(overlay, desktopBlue)) / (overlay.width() * overlay.height());
    const int background = xtest::medianLightness(time);
    const QString about = QString("%1: %2% desktop blue, background lightness %3, expected %4, text %5")
                              .arg(shot)
                              .arg(qRound(blue * 100))
                              .arg(background)
                              .arg(expected.background.lightness())
                              .arg(expected.text.lightness());
    if (seeThrough) {
        QVERIFY2(blue >= 0.6, qPrintable(about));
    } else {
        QVERIFY2(blue <= 0.05, qPrintable(about));
        QVERIFY2(qAbs(background - expected.background.lightness()) <= 24, qPrintable(about));
    }
    // Whatever stands behind it, the time is drawn in its text colour and stands out.
    QVERIFY2(qAbs(expected.text.lightness() - background) >= 80, qPrintable(about + " (no contrast)"));
    QVERIFY2(xtest::countNear(time, expected.text, 60) >= 15, qPrintable(about + " (no text)"));
}

colours clockColours(const hudClock &clock, QColor sheetBackground, QColor sheetText)
{
    const QPalette palette = QApplication::palette(&clock);
    return {sheetBackground.isValid() ? sheetBackground : palette.color(QPalette::Window),
            sheetText.isValid() ? sheetText : palette.color(QPalette::WindowText)};
}

} // namespace

class tst_clockbackground_x11 : public QObject
{
    Q_OBJECT

private slots:
    void readableOverDesktop_data();
    void readableOverDesktop();
    void followsCompositor();
};

void tst_clockbackground_x11::readableOverDesktop_data()
{
    QTest::addColumn<QString>("sheet");          // the application's, as read from "style.css"
    QTest::addColumn<QColor>("sheetBackground"); // what it gives every widget, if anything
    QTest::addColumn<QColor>("sheetText");

    QTest::newRow("no style.css") << QString() << QColor() << QColor();
    QTest::newRow("style.css colours QWidget")
        << QStringLiteral("QWidget { background-color: rgb(200,200,255); }") << QColor(200, 200, 255)
        << QColor();
    QTest::newRow("style.css light on dark")
        << QStringLiteral("QWidget { background-color: rgb(30,30,40); color: rgb(230,230,230); }")
        << QColor(30, 30, 40) << QColor(230, 230, 230);
}

void tst_clockbackground_x11::readableOverDesktop()
{
    XTEST_REQUIRE_X11();
    QFETCH(QString, sheet);
    QFETCH(QColor, sheetBackground);
    QFETCH(QColor, sheetText);
    qApp->setStyleSheet(sheet);
    const auto restore = qScopeGuard([] { qApp->setStyleSheet(QString()); });

    workingFolder folder;
    folder.copyIcons();
    xtest::clickCatcher desktop(QRect(200, 200, 500, 300));
    // Blue whatever the application's sheet: the server paints it.
    QVERIFY(desktop.showBelowAll());
    settingsStore settings;
    notificationManager notifications;
    hudClock clock(nullptr, &settings, &notifications);
    clock.move(300, 300);
    QVERIFY(xtest::showAndWait(&clock));

    const bool compositing = QX11Info::isCompositingManagerRunning();
    checkShown(clock, compositing, clockColours(clock, sheetBackground, sheetText),
               QString(QTest::currentDataTag()).replace(' ', '-'));
}

void tst_clockbackground_x11::followsCompositor()
{
    XTEST_REQUIRE_X11();
    if (QX11Info::isCompositingManagerRunning())
        QSKIP("a compositor runs already; this test starts and stops one of its own");
    const QString picom = QStandardPaths::findExecutable(QStringLiteral("picom"));
    if (picom.isEmpty())
        QSKIP("needs picom");

    workingFolder folder;
    folder.copyIcons();
    xtest::clickCatcher desktop(QRect(200, 200, 500, 300));
    QVERIFY(desktop.showBelowAll());
    settingsStore settings;
    notificationManager notifications;
    hudClock clock(nullptr, &settings, &notifications);
    // What a new native window must take over from the old one.
    clock.setOnTop(true);
    clock.setOpacity(0.8f);
    clock.move(300, 300);
    QVERIFY(xtest::showAndWait(&clock));
    const auto opacityShown = [&clock] {
        return xtest::xprop({"-id", QString::number(xtest::nativeId(&clock)), "_NET_WM_WINDOW_OPACITY"});
    };
    const QString opacity = opacityShown();
    QVERIFY2(opacity.contains("= "), qPrintable(opacity));
    const colours expected = clockColours(clock, QColor(), QColor());
    checkShown(clock, false, expected, "before-compositor");
    if (QTest::currentTestFailed())
        return;

    QProcess compositor;
    const auto stop = qScopeGuard([&compositor] {
        compositor.terminate();
        if (!compositor.waitForFinished(3000))
            compositor.kill();
        compositor.waitForFinished(3000);
    });
    const auto showAgain = [&](bool seeThrough, const QString &shot) {
        QVERIFY(xtest::waitFor([&] { return QX11Info::isCompositingManagerRunning() == seeThrough; }, 10000));
        clock.hide();
        xtest::settle();
        QVERIFY(xtest::showAndWait(&clock));
        QCOMPARE(xtest::serverOrigin(xtest::nativeId(&clock)), xtest::toDevice(QPoint(300, 300)));
        QVERIFY(xtest::xprop({"-id", QString::number(xtest::nativeId(&clock)), "_NET_WM_STATE"})
                    .contains("_NET_WM_STATE_ABOVE"));
        QCOMPARE(opacityShown(), opacity);
        checkShown(clock, seeThrough, expected, shot);
    };

    compositor.start(picom, {QStringLiteral("--backend"), QStringLiteral("xrender")});
    QVERIFY(compositor.waitForStarted());
    showAgain(true, "compositor-started");
    if (QTest::currentTestFailed())
        return;

    compositor.terminate();
    QVERIFY(compositor.waitForFinished(5000));
    showAgain(false, "compositor-stopped");
}

QTEST_MAIN(tst_clockbackground_x11)
#include "tst_clockbackground_x11.moc"
