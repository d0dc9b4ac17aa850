// The tab bars of the combat and statistics overlays on the X server: every tab, once chosen,
// shows whole inside the window, clear of the "+" button, the title buttons and the scroll
// arrows, and takes a real click.

#include "hud/combat/hudcombat.h"
#include "hud/stats/hudstats.h"
#include "settings/settingsstore.h"
#include "testsupport.h"
#include "xtestsupport.h"

#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <memory>

namespace {

QRect globalRect(const QWidget *widget, QRect local)
{
    return QRect(widget->mapToGlobal(local.topLeft()), local.size());
}

QRect globalRect(const QWidget *widget)
{
    return globalRect(widget, widget->rect());
}

// What covers the top of the overlay beside the tabs: the title buttons (direct push-button
// children of the overlay), the tab widget's corner buttons and the tab bar's scroll arrows.
QList<QRect> coveringRects(const QWidget *overlay, const QTabWidget *tabs)
{
    QList<QRect> rects;
    for (const QPushButton *button :
         overlay->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly))
        if (button->isVisible())
            rects << globalRect(button);
    if (const QWidget *corner = tabs->cornerWidget(Qt::TopLeftCorner))
        if (corner->isVisible())
            rects << globalRect(corner);
    for (const QToolButton *arrow : tabs->tabBar()->findChildren<QToolButton *>())
        if (arrow->isVisible())
            rects << globalRect(arrow);
    return rects;
}

// The tab as the tab bar alone draws it, without the arrows or anything above it.
QImage tabAlone(QTabBar *bar, QRect tab)
{
    QImage image(tab.size() * bar->devicePixelRatioF(), QImage::Format_ARGB32);
    image.setDevicePixelRatio(bar->devicePixelRatioF());
    image.fill(bar->palette().window().color());
    bar->render(&image, QPoint(), QRegion(tab), QWidget::DrawWindowBackground);
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

class testOverlayTabs : public QObject
{
    Q_OBJECT

private slots:
    void everyTabShowsWhole_data();
    void everyTabShowsWhole();
};

void testOverlayTabs::everyTabShowsWhole_data()
{
    QTest::addColumn<QString>("overlay");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("tabCount"); // combat: tabs made; statistics: its fixed seven
    QTest::addColumn<QString>("firstTab");

    for (int width : {480, 560, 640, 760}) {
        for (int tabs = 1; tabs <= 4; ++tabs)
            QTest::addRow("combat %d px, %d tabs", width, tabs) << "combat" << width << tabs << "Default";
        QTest::addRow("statistics %d px", width) << "statistics" << width << 7 << "Overview";
    }
    // Narrower than the tabs need: the arrows take over, still clear of the title buttons.
    QTest::addRow("statistics 281 px") << "statistics" << 281 << 7 << "Overview";
    QTest::addRow("combat 281 px, 4 tabs") << "combat" << 281 << 4 << "Default";
}

void testOverlayTabs::everyTabShowsWhole()
{
    XTEST_REQUIRE_X11();
    QFETCH(QString, overlay);
    QFETCH(int, width);
    QFETCH(int, tabCount);
    QFETCH(QString, firstTab);

    workingFolder folder;
    folder.copyIcons();
    settingsStore settings;
    std::unique_ptr<hudWindow> window;
    QTabWidget *tabs = nullptr;
    if (overlay == "combat") {
        window.reset(new hudCombat(nullptr, &settings));
        tabs = window->findChild<QTabWidget *>("tabCombat");
    } else {
        window.reset(new hudStats(nullptr));
        tabs = window->findChild<QTabWidget *>("tabStatsTab");
    }
    QVERIFY(tabs);
    window->setGeometry(200, 200, width, 300);
    QVERIFY(xtest::showAndWait(window.get()));
    // The window manager may map the window first and place it a moment later.
    QTRY_COMPARE_WITH_TIMEOUT(window->mapToGlobal(QPoint(0, 0)), QPoint(200, 200), 5000);
    xtest::settle(300);
    QTabBar *bar = tabs->tabBar();
    const QRect windowRect = globalRect(window.get());

    // The first tab is there and visible from the start.
    QCOMPARE(tabs->tabText(0), firstTab);
    QCOMPARE(tabs->currentIndex(), 0);
    QVERIFY2(windowRect.contains(globalRect(bar, bar->tabRect(0))), "first tab at start");

    // Further combat tabs come from real clicks on "+".
    if (overlay == "combat") {
        auto *plus = qobject_cast<QToolButton *>(tabs->cornerWidget(Qt::TopLeftCorner));
        QVERIFY(plus);
        for (int i = 1; i < tabCount; ++i)
            xtest::click(globalRect(plus).center());
    }
    QCOMPARE(tabs->count(), tabCount);
    QCOMPARE(tabs->tabText(0), firstTab);

    QSignalSpy clicked(tabs, &QTabWidget::tabBarClicked);
    for (int i = 0; i < tabCount; ++i) {
        tabs->setCurrentIndex(i);
        xtest::settle();
        const QRect tab = bar->tabRect(i);
        const QRect onScreen = globalRect(bar, tab);
        const QString what = QString("tab %1 \"%2\" at %3,%4 %5x%6")
                                 .arg(i)
                                 .arg(tabs->tabText(i))
                                 .arg(onScreen.x())
                                 .arg(onScreen.y())
                                 .arg(onScreen.width())
                                 .arg(onScreen.height());
        QVERIFY2(windowRect.contains(onScreen), qPrintable(what + " leaves the window"));
        QVERIFY2(globalRect(bar).contains(onScreen), qPrintable(what + " leaves its tab bar"));
        for (const QRect &cover : coveringRects(window.get(), tabs))
            QVERIFY2(!cover.intersects(onScreen), qPrintable(what + " lies under a button"));

        // What the screen shows there is the tab itself.
        const QImage shown = xtest::grab(onScreen).convertToFormat(QImage::Format_RGB32);
        const double same = xtest::sameShare(shown, tabAlone(bar, tab));
        if (same < 0.97)
            xtest::keepShot(xtest::grab(windowRect),
                            QString("tabs-%1-%2-%3-fault").arg(overlay).arg(width).arg(i));
        QVERIFY2(same >= 0.97, qPrintable(what + QString(": %1 of its pixels show").arg(same)));

        // A real click at its centre reaches that tab.
        clicked.clear();
        xtest::click(onScreen.center());
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.first().first().toInt(), i);
    }
    xtest::keepShot(xtest::grab(windowRect), QString("tabs-%1-%2-%3").arg(overlay).arg(width).arg(tabCount));
}

QTEST_MAIN(testOverlayTabs)
#include "test_overlaytabs.moc"
