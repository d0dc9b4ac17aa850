/*
 * Checks the pop-up stack of notificationManager on a real screen: placement, display times,
 * suppression, focus, clicks and texts. Each data row gets a fresh manager from init, and cleanup
 * closes what is left and verifies that no pop-up stays visible. A closed notification leaves the
 * manager's list at once but is deleted later, so tests hold it in a QPointer and run flushDeletes
 * before expecting it to be gone.
 */
#include "notify/notification.h"
#include "notify/notificationmanager.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <climits>
#include <memory>

namespace {

// The part of the screen not taken by panels or task bars; its bottom right corner is where the
// stack starts.
QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

QString titleText(notification *n)
{
    return n->findChild<QLabel *>("title")->text();
}

// Deferred deletions only run when control returns to the event loop; tests flush them here.
void flushDeletes()
{
    // The null receiver covers deletions posted for any object. processEvents alone would leave
    // them pending, because it does not handle DeferredDelete events.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Asks the application and not the manager, so a pop-up that has left the manager's list but is
// still on screen is counted too.
int visiblePopups()
{
    int count = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        count += qobject_cast<notification *>(w) && w->isVisible();
    return count;
}

} // namespace

class tst_notify : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stacksUpFromTheCorner_data();
    void stacksUpFromTheCorner();
    void closingTheMiddleOneClosesTheGap();
    void suppressedNotificationsAreDropped();
    void closesAfterItsDisplayTime_data();
    void closesAfterItsDisplayTime();
    void outOfRangeDisplayTimesKeepThePopupOpen_data();
    void outOfRangeDisplayTimesKeepThePopupOpen();
    void closeAllRemovesEverything();
    void neverTakesTheFocus();
    void clickingTheBodyOnlySignals();
    void texts_data();
    void texts();

private:
    std::unique_ptr<notificationManager> manager;
};

void tst_notify::init()
{
    manager = std::make_unique<notificationManager>();
}

// The flush comes after the manager is gone, so that deletions posted by closeAll or by its
// destructor are carried out before the next test. A pop-up still visible here fails the test that
// has just run.
void tst_notify::cleanup()
{
    manager->closeAll();
    manager.reset();
    flushDeletes();
    QCOMPARE(visiblePopups(), 0);
}

void tst_notify::stacksUpFromTheCorner_data()
{
    QTest::addColumn<QStringList>("bodies");
    QTest::newRow("alike") << QStringList{"one", "two", "six"};
    QTest::newRow("different widths and heights")
        << QStringList{"short", "a somewhat longer body that is certainly wider than the others", "x"};
    QTest::newRow("multi-line body") << QStringList{"first\nsecond\nthird", "one", "two"};
}

// The list runs from oldest to newest, so its last entry sits in the corner. Right edges must line
// up whatever the widths. The display time of 60 seconds keeps pop-ups from closing by themselves
// during the test.
void tst_notify::stacksUpFromTheCorner()
{
    QFETCH(QStringList, bodies);
    for (int i = 0; i < bodies.size(); ++i)
        manager->notify(QString("Title %1").arg(i), bodies[i], 60);

    const QList<notification *> &list = manager->notificationList();
    QCOMPARE(list.size(), bodies.size());
    const QRect area = available();
    for (int i = 0; i < list.size(); ++i) {
        QVERIFY(list[i]->isVisible());
        QCOMPARE(titleText(list[i]), QString("<b>Title %1</b>").arg(i));
        QCOMPARE(list[i]->geometry().right(), area.right());
    }
    // The newest sits in the corner; each older one rests on the one after it.
    QCOMPARE(list.last()->geometry().bottom(), area.bottom());
    // QRect::bottom() is top + height - 1, hence the + 1: a pop-up with top 800 and height 100 has
    // its bottom at 899, and the next one starts at 900.
    for (int i = 0; i + 1 < list.size(); ++i)
        QCOMPARE(list[i]->geometry().bottom() + 1, list[i + 1]->geometry().top());
}

// Closing by the button takes effect within the click: the signal is sent once, the entry leaves
// the list and the oldest pop-up moves down. Just the deletion waits, so middle can still be
// queried until flushDeletes.
void tst_notify::closingTheMiddleOneClosesTheGap()
{
    for (const char *t : {"oldest", "middle", "newest"})
        manager->notify(t, "body", 60);
    notification *oldest = manager->notificationList()[0];
    QPointer<notification> middle = manager->notificationList()[1];
    notification *newest = manager->notificationList()[2];
    QSignalSpy closedSpy(middle.data(), &notification::closed);

    QTest::mouseClick(middle->findChild<QPushButton *>("button"), Qt::LeftButton);

    QCOMPARE(closedSpy.count(), 1);
    QVERIFY(middle->isClosed());
    QVERIFY(!middle->isVisible());
    QCOMPARE(manager->notificationList(), (QList<notification *>{oldest, newest}));
    QCOMPARE(newest->geometry().bottom(), available().bottom());
    QCOMPARE(oldest->geometry().bottom() + 1, newest->geometry().top());

    flushDeletes();
    QVERIFY(middle.isNull());
    QVERIFY(oldest->isVisible() && newest->isVisible());
}

// Notifications sent while suppressed are dropped and not queued: after resuming and one pass of
// the event loop there is still nothing to show. A display time of 0 makes no difference.
void tst_notify::suppressedNotificationsAreDropped()
{
    manager->suppressNotifications();
    QVERIFY(manager->isSuppressed());
    manager->notify("Sale", "old line", 0);
    manager->notify("Sale", "old line", 60);
    QVERIFY(manager->notificationList().isEmpty());
    QCOMPARE(visiblePopups(), 0);

    manager->resumeNotifications();
    QCoreApplication::processEvents();
    QVERIFY(manager->notificationList().isEmpty());
    QCOMPARE(visiblePopups(), 0);

    manager->notify("Sale", "new line", 60);
    QCOMPARE(manager->notificationList().size(), 1);
    QCOMPARE(visiblePopups(), 1);
}

void tst_notify::closesAfterItsDisplayTime_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("closedAfterOnePass");
    QTest::newRow("0 s: on the next pass") << 0 << true;
    QTest::newRow("1 s: later") << 1 << false;
}

// Even with 0 seconds the pop-up is open when notify returns and closes on the next pass of the
// event loop. The timed one is added last and so sits in the corner, which the other must take
// over afterwards.
void tst_notify::closesAfterItsDisplayTime()
{
    QFETCH(int, seconds);
    QFETCH(bool, closedAfterOnePass);

    manager->notify("newer", "stays", 60);
    manager->notify("timed", "body", seconds);
    QPointer<notification> timed = manager->notificationList().last();
    notification *other = manager->notificationList().first();
    QVERIFY(timed->isVisible());
    QVERIFY(!timed->isClosed());

    // A single pass closes the pop-up without deleting it, so timed can still be asked whether it
    // is closed.
    QCoreApplication::processEvents();
    QCOMPARE(timed->isClosed(), closedAfterOnePass);
    // The waiting macro also runs deferred deletions between its attempts, so no flushDeletes is
    // needed here.
    QTRY_VERIFY_WITH_TIMEOUT(timed.isNull(), 5000);

    QCOMPARE(manager->notificationList(), QList<notification *>{other});
    QCOMPARE(other->geometry().bottom(), available().bottom());
}

// In milliseconds, -5000000 seconds is -5,000,000,000, below the range of a 32-bit int, and
// INT_MAX seconds is far above it. Such times must mean "stay open", not a wrapped or zero timer.
void tst_notify::outOfRangeDisplayTimesKeepThePopupOpen_data()
{
    QTest::addColumn<int>("seconds");
    QTest::newRow("negative") << -1;
    QTest::newRow("negative, too large in milliseconds") << -5000000;
    QTest::newRow("too large in milliseconds") << INT_MAX;
}

void tst_notify::outOfRangeDisplayTimesKeepThePopupOpen()
{
    QFETCH(int, seconds);
    manager->notify("Title", "body", seconds);
    QPointer<notification> popup = manager->notificationList().first();

    // Long enough for a timer wrongly started with a very short time to fire. The button must
    // still close the pop-up after that.
    QTest::qWait(20);
    QVERIFY(popup->isVisible());
    QVERIFY(!popup->isClosed());

    QTest::mouseClick(popup->findChild<QPushButton *>("button"), Qt::LeftButton);
    QVERIFY(manager->notificationList().isEmpty());
    flushDeletes();
    QVERIFY(popup.isNull());
}

// The first pop-up has a display time of 0, so its own closing is due but has not run yet when
// closeAll is called. closeAll must remove it like the others.
void tst_notify::closeAllRemovesEverything()
{
    for (int i = 0; i < 3; ++i)
        manager->notify("t", "b", i == 0 ? 0 : 60);
    QList<QPointer<notification>> popups;
    // QSignalSpy is a QObject and cannot be copied or moved, so the vector holds pointers.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (notification *n : manager->notificationList()) {
        popups << n;
        spies.push_back(std::make_unique<QSignalSpy>(n, &notification::closed));
    }

    manager->closeAll();
    QVERIFY(manager->notificationList().isEmpty());
    QCOMPARE(visiblePopups(), 0);
    // closeAll works without the closed signal, unlike the button, so code listening for that
    // signal hears nothing of it.
    for (const auto &spy : spies)
        QCOMPARE(spy->count(), 0);

    flushDeletes();
    for (const auto &p : popups)
        QVERIFY(p.isNull());
    manager->closeAll(); // nothing left: harmless
    QVERIFY(manager->notificationList().isEmpty());
}

void tst_notify::neverTakesTheFocus()
{
    QWidget window;
    auto *edit = new QLineEdit(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(edit);
    window.show();
    window.activateWindow();
    // Without an active window there is no focus widget, and the checks at the end would prove
    // nothing.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), edit);

    manager->notify("Whisper", "hello", 60);
    notification *popup = manager->notificationList().first();
    QCOMPARE(popup->windowFlags(),
             Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    QVERIFY(popup->testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(popup->isVisible());

    // Activation changes come from the window system with a delay, so give a stolen focus time to
    // show.
    QTest::qWait(50);
    QCOMPARE(QApplication::activeWindow(), &window);
    QCOMPARE(QApplication::focusWidget(), edit);
}

// A click on the description label must count like one on the pop-up itself, hence two clicked
// signals. Neither closes the pop-up; that is left to the button and the timer.
void tst_notify::clickingTheBodyOnlySignals()
{
    manager->notify("Title", "click me", 60);
    notification *popup = manager->notificationList().first();
    QSignalSpy clicked(popup, &notification::clicked);
    QSignalSpy closed(popup, &notification::closed);

    QTest::mouseClick(popup->findChild<QLabel *>("description"), Qt::LeftButton);
    QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));

    QCOMPARE(clicked.count(), 2);
    QCOMPARE(closed.count(), 0);
    QVERIFY(popup->isVisible());
    QVERIFY(!popup->isClosed());
    QCOMPARE(manager->notificationList().size(), 1);
}

// Titles are put between bold tags as they are, so markup in them stays active. The "50%1 off" row
// makes sure that neither the title nor a body with %1 and %2 is treated as a format string.
void tst_notify::texts_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("shownTitle");

    QTest::newRow("plain") << "Sale"
                           << "Bob bought 3 Iron Ingots"
                           << "<b>Sale</b>";
    QTest::newRow("markup in the title stays markup") << "<i>Whisper</i> from Ann"
                                                      << "hi"
                                                      << "<b><i>Whisper</i> from Ann</b>";
    QTest::newRow("placeholder in the title is not expanded") << "50%1 off"
                                                              << "%1 and %2"
                                                              << "<b>50%1 off</b>";
    QTest::newRow("chat that looks like markup")
        << "Whisper"
        << "<b>free gold</b> <a href=\"http://x\">here</a> &amp; <img src=x>"
        << "<b>Whisper</b>";
    QTest::newRow("empty") << ""
                           << ""
                           << "<b></b>";
}

void tst_notify::texts()
{
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(QString, shownTitle);

    manager->notify(title, body, 60);
    notification *popup = manager->notificationList().first();
    const auto *titleLabel = popup->findChild<QLabel *>("title");
    const auto *description = popup->findChild<QLabel *>("description");

    QCOMPARE(titleLabel->text(), shownTitle);
    // The two labels differ on purpose: the title may be rendered as rich text, the body may not.
    QCOMPARE(titleLabel->textFormat(), Qt::AutoText);
    // Other players' chat is shown exactly as typed, never rendered.
    QCOMPARE(description->text(), body);
    QCOMPARE(description->textFormat(), Qt::PlainText);
}

QTEST_MAIN(tst_notify)
#include "tst_notify.moc"
