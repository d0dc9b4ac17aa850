/*
 * Runs the hudClock overlay through its whole life at a simulated time: events loaded from XML,
 * timers added, countdown ticks, warnings, the alarm, removal and restart, and the modal prompts.
 * Each test makes a clockFixture, writes the files it needs, calls build() and then moves time
 * with timeSource::setNow and a hand-sent timer event, so no test waits for real seconds to pass a
 * deadline. Rows are checked through the clock's grid layout and two parallel lists, eventList()
 * and rowLabels(). Modal dialogs block their caller, so a modalAnswerer with scripted steps has to
 * exist before the click or call that opens one. The time zone is process-wide state: initTestCase
 * sets it, and the expected times follow from it.
 */
#include "hud/clock/hudclock.h"

#include "common/timesource.h"
#include "notify/notification.h"
#include "notify/notificationmanager.h"
#include "settings/settingsstore.h"
#include "testsupport.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSoundEffect>
#include <QTimeZone>
#include <QtTest>
#include <ctime>
#include <functional>
#include <memory>

namespace {

// Away from any daylight-saving change in the zones used here.
const QDateTime base(QDate(2026, 3, 10), QTime(12, 0));

// Compared character for character with the label of the amount prompt, control characters
// included. timerPrompts also pins its UTF-8 length at 69 bytes, so an edit here has to match
// both.
const QString amountLabel =
    QStringLiteral("Timer Amount\n\nFormat: hh:mm:ss,\n\r min is 15:00\n\x02 hours 15.5is 2:15:30");

int localZone()
{
    // Integer division drops part hours toward zero. With the zone from initTestCase, 3600 / 3600
    // gives 1.
    return base.offsetFromUtc() / 3600;
}

// Writes the wall-clock time of `when` as it stands and the zone beside it, with no conversion
// between them. The name goes in unescaped, so it must not hold markup characters such as < or &.
// `extra` is placed last inside the event element.
QByteArray eventXml(const QString &name, const QDateTime &when, int zone,
                    const QByteArray &extra = QByteArray())
{
    return "<event><eventName>" + name.toUtf8() + "</eventName><eventDateTime>" +
           when.toString(QStringLiteral("MM-dd-yyyy hh:mm")).toUtf8() + "</eventDateTime><eventTimeZone>" +
           QByteArray::number(zone) + "</eventTimeZone>" + extra + "</event>";
}

QByteArray eventFile(const QByteArray &events)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<eventList>" + events + "</eventList>\n";
}

// A file event already in local time.
clockEvent localEvent(const QString &name, qint64 secondsAhead)
{
    // The zone equals the local one, so the move from file zone to local zone is zero hours and
    // the event falls due exactly secondsAhead after base.
    clockEvent e;
    e.eventName = name;
    e.eventDateTime = base.addSecs(secondsAhead);
    e.eventTimeZone = localZone();
    return e;
}

// Sends the timer event synchronously: the clock has finished its update when this returns, and a
// test can check labels and pop-ups on the next line.
void tick(hudClock &clock)
{
    QTimerEvent event(0);
    QCoreApplication::sendEvent(&clock, &event);
}

void tickAt(hudClock &clock, const QDateTime &when)
{
    // The time has to be set first, as the tick works out its countdown from the current time.
    timeSource::setNow(when);
    tick(clock);
}

// One "title|description" string per pop-up, in the manager's order. Nothing is closed between
// ticks, so the list grows and the newest warning is the last entry.
QStringList popupTexts(const notificationManager &manager)
{
    QStringList texts;
    for (notification *popup : manager.notificationList())
        texts << popup->findChild<QLabel *>(QStringLiteral("title"))->text() + QLatin1Char('|') +
                     popup->findChild<QLabel *>(QStringLiteral("description"))->text();
    return texts;
}

QGridLayout *grid(hudClock &clock)
{
    return clock.findChild<QGridLayout *>(QStringLiteral("gridLayout"));
}

// Null when the grid has no item at that place or the item is not a widget.
QWidget *cell(hudClock &clock, int row, int column)
{
    QLayoutItem *item = grid(clock)->itemAtPosition(row, column);
    return item ? item->widget() : nullptr;
}

// The widget must be in the grid. For one that is not, indexOf gives -1 and getItemPosition leaves
// row without a value.
int rowOf(hudClock &clock, QWidget *widget)
{
    int row, column, rowSpan, columnSpan;
    grid(clock)->getItemPosition(grid(clock)->indexOf(widget), &row, &column, &rowSpan, &columnSpan);
    return row;
}

// The group's object name tells which kind of button this is. A null widget, a widget that is no
// button and a button without a group all give an empty string, so a comparison with a group name
// fails cleanly instead of crashing.
QString groupOf(QWidget *widget)
{
    auto *button = qobject_cast<QAbstractButton *>(widget);
    return button && button->group() ? button->group()->objectName() : QString();
}

// Finds the row through the event's label, not from the index, because grid rows are not reused
// after a removal. With rows 1, 2 and 3 filled and row 1 removed, index 1 is in row 3. Column 1
// holds the remove button, column 2 the restart or info button.
QAbstractButton *rowButton(hudClock &clock, int eventIndex, int column)
{
    return qobject_cast<QAbstractButton *>(
        cell(clock, rowOf(clock, clock.rowLabels().at(eventIndex)), column));
}

// Answers the modal prompts, menus and boxes as they come up, one step per widget.
class modalAnswerer : public QObject
{
public:
    using step = std::function<void(QWidget *)>;

    // Polls every 10 ms. The nested event loop of a modal dialog or menu keeps the timer running,
    // which is how a step gets its turn while the code under test is blocked.
    explicit modalAnswerer(QList<step> steps) : steps(std::move(steps))
    {
        connect(&timer, &QTimer::timeout, this, &modalAnswerer::poll);
        timer.start(10);
    }
    // Steps not yet taken off the list. A test that expects every prompt to appear checks for 0.
    int remaining() const { return steps.size(); }

private:
    void poll()
    {
        // While a step is queued but has not started, the same widget is still up. Without this
        // check the next poll would spend a second step on it.
        if (pending || steps.isEmpty())
            return;
        // A prompt opened from a menu comes before the menu.
        QWidget *w = QApplication::activeModalWidget();
        // Menus are popups, not modal windows, so they are found only by this second lookup.
        if (!w)
            w = QApplication::activePopupWidget();
        if (!w || !w->isVisible())
            return;
        // Run the step outside this slot: a timer does not fire again while its own slot runs,
        // and a step may open the next prompt in a nested loop.
        pending = true;
        // The widget may be destroyed between this poll and the queued call. The step is then
        // dropped, though it has already been taken off the list.
        const QPointer<QWidget> guard(w);
        const step next = steps.takeFirst();
        QTimer::singleShot(0, this, [this, guard, next] {
            // Cleared before the step runs, so that polling goes on while the step itself is
            // blocked in another prompt.
            pending = false;
            if (guard)
                next(guard);
        });
    }

    QList<step> steps;
    QTimer timer;
    bool pending = false;
};

struct prompt
{
    // What a prompt showed when it came up, recorded before any answer was typed.
    QString title, label, preset;
};

// "N=text" / "A=text" accept the name or amount prompt with that text; "N!" / "A!" cancel it.
QList<modalAnswerer::step> promptSteps(const QStringList &answers, QList<prompt> *seen)
{
    // The first character picks the label to expect, the second accepts or cancels, and the rest
    // is the text: "A=2:15:30" enters 2:15:30 in the amount prompt, and "N=" accepts an empty
    // name. The steps keep the `seen` pointer, so the list must outlive the answerer that runs
    // them.
    QList<modalAnswerer::step> steps;
    for (const QString &answer : answers) {
        steps << [answer, seen](QWidget *w) {
            auto *dialog = qobject_cast<QInputDialog *>(w);
            QVERIFY2(dialog, "expected a text prompt");
            // Recorded ahead of the label check, because a failed QCOMPARE leaves the lambda at
            // once and the dialog would otherwise be missing from the list.
            seen->append({dialog->windowTitle(), dialog->labelText(), dialog->textValue()});
            QCOMPARE(dialog->labelText(),
                     answer.at(0) == QLatin1Char('N') ? QStringLiteral("Timer Name:") : amountLabel);
            if (answer.at(1) == QLatin1Char('!')) {
                dialog->reject();
            } else {
                dialog->setTextValue(answer.mid(2));
                dialog->accept();
            }
        };
    }
    return steps;
}

// Working folder, settings and pop-up manager around one overlay.
struct clockFixture
{
    // Declared first so that it is created before the other members and destroyed after them.
    workingFolder folder;
    settingsStore settings;
    notificationManager notifications;
    std::unique_ptr<hudClock> clock;

    explicit clockFixture(int hours = 48)
    {
        // The time is fixed before any clock exists, so events read during construction are
        // measured against base.
        settings.SHOWEVENTSINXHOURS = hours;
        timeSource::setNow(base);
    }
    ~clockFixture()
    {
        // The clock was given pointers to the settings and the manager, so it goes before the
        // pop-ups are closed and those members are destroyed. The null time then takes the
        // simulated one away, so that it is not carried into the next test.
        clock.reset();
        notifications.closeAll();
        timeSource::setNow(QDateTime());
    }
    // Kept apart from the constructor because the clock reads the events folder while it is being
    // constructed. Files, icons and any other start time have to be in place before this call.
    hudClock &build()
    {
        clock.reset(new hudClock(nullptr, &settings, &notifications));
        return *clock;
    }
};

} // namespace

// Qt Test runs the private slots in the order declared, with initTestCase first. A slot named with
// the _data suffix fills the table for the test of the same name, which then runs once per row.
class tst_hudClock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void construction();
    void loadsEventFolderInNameOrder();
    void idsStartAtOneAndAreNotReused();
    void lookAhead_data();
    void lookAhead();
    void timeZoneShift_data();
    void timeZoneShift();
    void localOffsetInWholeHours_data();
    void localOffsetInWholeHours();
    void warnings_data();
    void warnings();
    void suppressedWarningsAreSpentAnyway();
    void invalidDateTimeIsDueAtOnce();
    void pastEventCountsOn();
    void longNameStaysWithinDesktop_data();
    void longNameStaysWithinDesktop();
    void restartTimer();
    void removeRows();
    void rowButtons();
    void insideIsSeeThrough_data();
    void insideIsSeeThrough();
    void infoBox_data();
    void infoBox();
    void timerPrompts_data();
    void timerPrompts();
    void settingsMenuAddsTimer();
    void alarmVolume();
    void alarmPlays();
};

void tst_hudClock::initTestCase()
{
    // A zone east of UTC, so that moving file times and zero-length timers is visible.
    qputenv("TZ", "Europe/Paris");
    // Makes the C library read the changed TZ variable again. The comparison after it stops the
    // run if the zone did not take effect, since many expected times below depend on an offset of
    // one hour.
    tzset();
    QCOMPARE(localZone(), 1);
}

void tst_hudClock::construction()
{
    clockFixture f;
    hudClock &clock = f.build();

    QCOMPARE(clock.objectName(), QStringLiteral("hudClock"));
    QVERIFY(clock.eventList().isEmpty());
    auto *lblClock = clock.findChild<QLabel *>(QStringLiteral("lblClock"));
    QVERIFY(lblClock);
    // This text stands only until the first tick, which replaces it with the time.
    QCOMPARE(lblClock->text(), QStringLiteral("The time is now screw off"));

    // Pin, settings and help only: the clock has no close button.
    clock.show();
    QVERIFY(QTest::qWaitForWindowExposed(&clock));
    int shown = 0;
    for (QPushButton *button : clock.findChildren<QPushButton *>())
        shown += button->isVisible();
    QCOMPARE(shown, 3);

    tick(clock);
    // The tick shows the simulated time, here 12:00, in the system locale's long format.
    QCOMPARE(lblClock->text(), base.toString(QLocale::system().timeFormat(QLocale::LongFormat)));
}

void tst_hudClock::loadsEventFolderInNameOrder()
{
    // Covers which directory entries are read, in what order, and what is kept from a damaged
    // file. Letter case does not count in the order: a.xml comes before B.xml, then broken.xml and
    // notes.xml.bak.
    clockFixture f;
    const int z = localZone();
    f.folder.write("events/B.xml", eventFile(eventXml("Bee", base.addSecs(3600), z)));
    // The past event takes no id.
    f.folder.write("events/a.xml", eventFile(eventXml("Gone", base.addSecs(-3600), z) +
                                             eventXml("Ay", base.addSecs(7200), z)));
    // The text breaks off inside the second event. The complete event is kept, and so is the half
    // one, whose time and name had been read before the break.
    f.folder.write("events/broken.xml", "<eventList>" + eventXml("Whole", base.addSecs(600), z) +
                                            "<event><eventDateTime>" +
                                            base.addSecs(900).toString("MM-dd-yyyy hh:mm").toUtf8() +
                                            "</eventDateTime><eventName>Half</eventName><oops");
    // Read although .xml is not the last part of its name, while readme.txt with the same kind of
    // content is not.
    f.folder.write("events/notes.xml.bak", eventFile(eventXml("Bak", base.addSecs(60), z)));
    f.folder.write("events/readme.txt", eventFile(eventXml("Txt", base.addSecs(60), z)));
    // A directory with a matching name: neither it nor the file inside it adds an event.
    QDir().mkpath(f.folder.filePath("events/folder.xml"));
    f.folder.write("events/folder.xml/inner.xml", eventFile(eventXml("Inner", base.addSecs(60), z)));

    hudClock &clock = f.build();

    QStringList names;
    QList<int> ids;
    for (const clockEvent &e : clock.eventList()) {
        names << e.eventName;
        ids << e.eventID;
    }
    QCOMPARE(names, (QStringList{"Ay", "Bee", "Whole", "Half", "Bak"}));
    QCOMPARE(ids, (QList<int>{1, 2, 3, 4, 5}));
    QCOMPARE(clock.rowLabels().size(), 5);
    // Events start at grid row 1. All of these came from files, so column 2 holds an info button
    // in each row.
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(rowOf(clock, clock.rowLabels().at(i)), i + 1);
        QCOMPARE(groupOf(rowButton(clock, i, 2)), QStringLiteral("infoButtonGroup"));
    }
    // 7200 seconds ahead. Hours, minutes and seconds are shown without leading zeros.
    QCOMPARE(clock.rowLabels().at(0)->text(), QStringLiteral("Ay(2:0:0)"));
}

void tst_hudClock::idsStartAtOneAndAreNotReused()
{
    clockFixture f; // no events folder at all
    hudClock &clock = f.build();
    QVERIFY(clock.eventList().isEmpty());

    // A negative length puts the due time in the past, so nothing is listed and no id is spent:
    // the next timer still gets id 1.
    clock.addTimer("Never", -5);
    clock.addTimer("A", 60);
    clock.addTimer("B", 60);
    QCOMPARE(clock.eventList().at(0).eventID, 1);
    QCOMPARE(clock.eventList().at(1).eventID, 2);

    // Removes A, which has id 1. B keeps id 2 and moves to index 0, and C gets id 3 instead of the
    // freed 1.
    rowButton(clock, 0, 1)->click();
    clock.addTimer("C", 60);
    QCOMPARE(clock.eventList().size(), 2);
    QCOMPARE(clock.eventList().at(1).eventName, QStringLiteral("C"));
    QCOMPARE(clock.eventList().at(1).eventID, 3);
    // The emptied row stays; the new one goes below the others.
    QCOMPARE(rowOf(clock, clock.rowLabels().at(1)), 3);
}

// An event is listed when 0 <= ahead <= hours * 3600, with both ends included. For 48 hours the
// last accepted value is 172800 seconds and 172801 is refused.
void tst_hudClock::lookAhead_data()
{
    QTest::addColumn<int>("hours");
    QTest::addColumn<qint64>("ahead");
    QTest::addColumn<bool>("listed");

    QTest::newRow("due now") << 48 << qint64(0) << true;
    QTest::newRow("one second past") << 48 << qint64(-1) << false;
    QTest::newRow("exactly the look-ahead") << 48 << qint64(48 * 3600) << true;
    QTest::newRow("one second beyond") << 48 << qint64(48 * 3600 + 1) << false;
    QTest::newRow("short look-ahead") << 1 << qint64(3601) << false;
    QTest::newRow("look-ahead 0 lists only now") << 0 << qint64(1) << false;
    QTest::newRow("negative look-ahead lists nothing") << -1 << qint64(0) << false;
    // 1000000 hours are 3600000000 seconds, above the 32-bit int maximum of 2147483647. The limit
    // has to be worked out in 64 bits, or this event 900000 hours ahead would be refused.
    QTest::newRow("look-ahead beyond the int range of seconds") << 1000000 << qint64(900000) * 3600 << true;
}

void tst_hudClock::lookAhead()
{
    QFETCH(int, hours);
    QFETCH(qint64, ahead);
    QFETCH(bool, listed);

    clockFixture f(hours);
    hudClock &clock = f.build();
    clock.addEvent(localEvent("File", ahead));
    // The bool serves as the expected count: 1 when listed, 0 when not.
    QCOMPARE(clock.eventList().size(), int(listed));
    QCOMPARE(clock.rowLabels().size(), int(listed));

    // A timer of the same length is held to the same bounds (a zero length is no timer).
    if (ahead != 0 && ahead < INT_MAX) {
        // addTimer takes an int, so the row with 3240000000 seconds is left out by the condition
        // above. If both the event and the timer pass, the list holds two entries.
        clock.addTimer("Timer", int(ahead));
        QCOMPARE(clock.eventList().size(), 2 * int(listed));
    }
}

void tst_hudClock::timeZoneShift_data()
{
    // The zone is given relative to the local one, so the rows do not depend on which zone the
    // test runs in. The move is local zone minus file zone: -6 from local adds six hours.
    QTest::addColumn<int>("zoneFromLocal");
    QTest::addColumn<QTime>("written");
    QTest::addColumn<int>("hours");
    QTest::addColumn<QTime>("listedAt"); // null: not listed

    // 12:00 in UTC-5 read at UTC+1 is 18:00 here.
    QTest::newRow("zone west of here") << -6 << QTime(12, 0) << 48 << QTime(18, 0);
    QTest::newRow("zone east of here") << 1 << QTime(14, 0) << 48 << QTime(13, 0);
    QTest::newRow("same zone is not moved") << 0 << QTime(15, 30) << 48 << QTime(15, 30);
    // 12:00 as written is due now, but after the move it is 18:00, six hours ahead and beyond the
    // five allowed.
    QTest::newRow("look-ahead applies to the moved time") << -6 << QTime(12, 0) << 5 << QTime();
    // Written two hours ahead, but moved back three to 11:00, which is already past at 12:00.
    QTest::newRow("moved into the past") << 3 << QTime(14, 0) << 48 << QTime();
}

void tst_hudClock::timeZoneShift()
{
    QFETCH(int, zoneFromLocal);
    QFETCH(QTime, written);
    QFETCH(int, hours);
    QFETCH(QTime, listedAt);

    clockFixture f(hours);
    f.folder.write("events/zones.xml", eventFile(eventXml("Siege", QDateTime(base.date(), written),
                                                          localZone() + zoneFromLocal)));
    hudClock &clock = f.build();

    if (listedAt.isNull()) {
        QVERIFY(clock.eventList().isEmpty());
        return;
    }
    QCOMPARE(clock.eventList().size(), 1);
    const QDateTime local(base.date(), listedAt);
    // The list holds the moved time, not the one written in the file. For 15:30 the label reads
    // Siege(3:30:0).
    QCOMPARE(clock.eventList().first().eventDateTime, local);
    QCOMPARE(
        clock.rowLabels().first()->text(),
        QStringLiteral("Siege(%1:%2:0)").arg(base.secsTo(local) / 3600).arg(base.secsTo(local) / 60 % 60));
}

void tst_hudClock::localOffsetInWholeHours_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("hours");

    // Real offsets at the given dates: +5:30 and +5:45 both give 5, and -3:30 gives -3, where
    // rounding down would give -4. The dates decide whether daylight saving applies, as with
    // Berlin's +2 in July.
    QTest::newRow("half hour east") << QByteArray("Asia/Kolkata") << QDate(2027, 1, 15) << 5;
    QTest::newRow("three quarters east") << QByteArray("Asia/Kathmandu") << QDate(2027, 1, 15) << 5;
    QTest::newRow("half hour west truncates toward zero")
        << QByteArray("America/St_Johns") << QDate(2027, 1, 15) << -3;
    QTest::newRow("daylight saving counts") << QByteArray("Europe/Berlin") << QDate(2026, 7, 1) << 2;
    QTest::newRow("whole hours west") << QByteArray("America/Bogota") << QDate(2026, 7, 1) << -5;
}

void tst_hudClock::localOffsetInWholeHours()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, date);
    QFETCH(int, hours);

    if (!QTimeZone(zone).isValid())
        QSKIP("zone not installed");
    // Both the variable and the C library's copy of it change for the whole process, so the old
    // value is kept for putting back.
    const QByteArray previous = qgetenv("TZ");
    qputenv("TZ", zone);
    tzset();
    {
        clockFixture f;
        // Replaces the fixture's start time before the clock is built, so that the offset is taken
        // at the row's own date.
        timeSource::setNow(QDateTime(date, QTime(12, 0)));
        hudClock &clock = f.build();
        const int got = clock.utcOffsetHours();
        // The zone is put back before the comparison, because a failing QCOMPARE returns at once
        // and would leave the following tests in the wrong zone.
        qputenv("TZ", previous);
        tzset();
        QCOMPARE(got, hours);
    }
}

// A warning is raised when strictly less than its number of minutes is left: at 900 seconds
// nothing happens, at 899 the 15-minute one appears. A tick raises at most one, the smallest
// enabled one that applies, and the larger ones are spent with it. So at 600 seconds 15 is raised
// and 30 never follows.
void tst_hudClock::warnings_data()
{
    QTest::addColumn<bool>("timer");
    QTest::addColumn<int>("lead");
    QTest::addColumn<bool>("thirty");
    QTest::addColumn<bool>("fifteen");
    QTest::addColumn<bool>("five");
    QTest::addColumn<QList<int>>("ticks");   // seconds to go at each tick
    QTest::addColumn<QStringList>("raised"); // warning raised at that tick, "" for none

    QTest::newRow("ten minutes ahead: 15, then 5, never 30")
        << false << 600 << true << true << true << QList<int>{600, 599, 300, 299, 298, 0, -5}
        << QStringList{"15", "", "", "5", "", "", ""};
    QTest::newRow("forty minutes ahead: each once, on the boundaries")
        << false << 2400 << true << true << true << QList<int>{2400, 1800, 1799, 1000, 900, 899, 300, 299, 0}
        << QStringList{"", "", "30", "", "", "15", "", "5", ""};
    // With 180 seconds left the five-minute warning would apply but is off, so the next larger
    // enabled one is raised. It is raised once, not again at 179.
    QTest::newRow("three minutes, five off: 15 instead")
        << false << 180 << true << true << false << QList<int>{180, 179, 0} << QStringList{"15", "", ""};
    QTest::newRow("three minutes, only thirty on")
        << false << 180 << true << false << false << QList<int>{180, 10} << QStringList{"30", ""};
    QTest::newRow("all warnings off")
        << false << 180 << false << false << false << QList<int>{180, 0, -60} << QStringList{"", "", ""};
    QTest::newRow("listed after its warnings were due")
        << false << 1 << true << true << true << QList<int>{1, 0} << QStringList{"5", ""};
    // A timer is added with all three warnings on. 1200 seconds is already under 30 minutes, so
    // the first tick warns, and 15 and 5 follow below 900 and 300.
    QTest::newRow("user timer of twenty minutes")
        << true << 1200 << true << true << true << QList<int>{1200, 900, 899, 299}
        << QStringList{"30", "", "15", "5"};
}

void tst_hudClock::warnings()
{
    QFETCH(bool, timer);
    QFETCH(int, lead);
    QFETCH(bool, thirty);
    QFETCH(bool, fifteen);
    QFETCH(bool, five);
    QFETCH(QList<int>, ticks);
    QFETCH(QStringList, raised);

    clockFixture f;
    hudClock &clock = f.build();
    // addTimer takes no warning flags, so the three flag columns have no effect on a timer row.
    if (timer) {
        clock.addTimer("Siege", lead);
    } else {
        clockEvent e = localEvent("Siege", lead);
        e.thirtyMinuteWarning = thirty;
        e.fifteenMinuteWarning = fifteen;
        e.fiveMinuteWarning = five;
        clock.addEvent(e);
    }
    QCOMPARE(clock.eventList().size(), 1);
    // Read back from the list, so that the ticks are placed relative to the due time the clock
    // really uses.
    const QDateTime due = clock.eventList().first().eventDateTime;
    QLabel *label = clock.rowLabels().first();
    QVERIFY(label->styleSheet().isEmpty());

    const QMap<QString, QString> colour{{"5", "red"}, {"15", "yellow"}, {"30", "green"}};
    int popups = 0;
    QString lastColour;
    for (int k = 0; k < ticks.size(); ++k) {
        const int togo = ticks.at(k);
        // togo counts down to the due time. A negative value puts the tick after it: -5 is five
        // seconds late.
        tickAt(clock, due.addSecs(-togo));

        const QStringList texts = popupTexts(f.notifications);
        // popups is the running total of expected warnings, so one that is raised twice or at the
        // wrong tick shows up as a wrong count at that tick.
        if (raised.at(k).isEmpty()) {
            QVERIFY2(texts.size() == popups, qPrintable(QString("unexpected warning at %1 s").arg(togo)));
        } else {
            QVERIFY2(texts.size() == popups + 1, qPrintable(QString("no warning at %1 s").arg(togo)));
            QCOMPARE(
                texts.last(),
                QStringLiteral("<b>%1 minute warning</b>|Siege is occuring in %1 minutes").arg(raised.at(k)));
            ++popups;
            lastColour = colour.value(raised.at(k));
            QCOMPARE(label->styleSheet(),
                     QStringLiteral("QLabel { background-color : rgba(31,31,31,0.5); color : %1; border: 1px "
                                    "solid rgb(214,171,83); }")
                         .arg(lastColour));
        }
        // Between warnings the label keeps the colour of the last one raised.
        if (!lastColour.isEmpty())
            QVERIFY(label->styleSheet().contains("color : " + lastColour + ";"));

        // The alarm is spent at the first tick with nothing left to go.
        QCOMPARE(
            clock.eventList().first().alarmPending, togo > 0 && [&] {
                // Once any tick so far had nothing left to go, the alarm stays spent, so earlier
                // ticks count as well as this one.
                for (int j = 0; j <= k; ++j)
                    if (ticks.at(j) <= 0)
                        return false;
                return true;
            }());
        // Division and remainder truncate toward zero, so a late event carries the minus sign in
        // each part that is not zero. With togo -5 the text is Siege(0:0:-5).
        QCOMPARE(label->text(),
                 QStringLiteral("Siege(%1:%2:%3)").arg(togo / 3600).arg(togo / 60 % 60).arg(togo % 60));
    }
    for (notification *popup : f.notifications.notificationList())
        QVERIFY(popup->isVisible());
}

// A warning that falls due while notifications are suppressed is used up: the label still changes
// colour, but the pop-up is not made up for after resuming.
void tst_hudClock::suppressedWarningsAreSpentAnyway()
{
    clockFixture f;
    hudClock &clock = f.build();
    clock.addEvent(localEvent("Quiet", 600));
    f.notifications.suppressNotifications();
    tick(clock);
    QVERIFY(f.notifications.notificationList().isEmpty());
    QVERIFY(clock.rowLabels().first()->styleSheet().contains("yellow"));

    f.notifications.resumeNotifications();
    // 540 seconds are left, still inside the 15-minute range, and no late pop-up appears. At 301
    // seconds past base 299 are left, and the five-minute warning comes as usual.
    tickAt(clock, base.addSecs(60));
    QVERIFY(f.notifications.notificationList().isEmpty());
    tickAt(clock, base.addSecs(301));
    QCOMPARE(popupTexts(f.notifications),
             QStringList{"<b>5 minute warning</b>|Quiet is occuring in 5 minutes"});
}

// The date is written year first, which does not match MM-dd-yyyy, so it parses to an invalid
// QDateTime. secsTo gives 0 for an invalid time, which lies within the look-ahead, so the event is
// listed as due now.
void tst_hudClock::invalidDateTimeIsDueAtOnce()
{
    clockFixture f(1);
    f.folder.write("events/bad.xml", eventFile("<event><eventName>Bad</eventName>"
                                               "<eventDateTime>2026-03-10 18:30</eventDateTime></event>"));
    hudClock &clock = f.build();
    QCOMPARE(clock.eventList().size(), 1);
    QCOMPARE(clock.rowLabels().first()->text(), QStringLiteral("Bad(0:0:0)"));

    tick(clock);
    QVERIFY(!clock.eventList().first().alarmPending);
    QCOMPARE(popupTexts(f.notifications),
             QStringList{"<b>5 minute warning</b>|Bad is occuring in 5 minutes"});
    QVERIFY(clock.rowLabels().first()->styleSheet().contains("red"));

    // The countdown stays at 0 however far time moves on, and as warning and alarm are both spent,
    // no second pop-up follows.
    tickAt(clock, base.addDays(3));
    QCOMPARE(clock.rowLabels().first()->text(), QStringLiteral("Bad(0:0:0)"));
    QCOMPARE(f.notifications.notificationList().size(), 1);
}

void tst_hudClock::pastEventCountsOn()
{
    clockFixture f;
    hudClock &clock = f.build();
    clock.addTimer("Bread", 60);
    tickAt(clock, base.addSecs(60));
    QVERIFY(!clock.eventList().first().alarmPending);
    // A past event stays listed and counts on below zero. 135 seconds after the start of a
    // 60-second timer, 75 are past, shown as 0:-1:-15.
    tickAt(clock, base.addSecs(135));
    QCOMPARE(clock.eventList().size(), 1);
    QCOMPARE(clock.rowLabels().first()->text(), QStringLiteral("Bread(0:-1:-15)"));
    tickAt(clock, base.addSecs(60 + 26 * 3600));
    QCOMPARE(clock.rowLabels().first()->text(), QStringLiteral("Bread(-26:0:0)"));
    // The one pop-up is the five-minute warning from the tick at 60 seconds. A day later nothing
    // new has been raised.
    QCOMPARE(f.notifications.notificationList().size(), 1);
}

void tst_hudClock::longNameStaysWithinDesktop_data()
{
    QTest::addColumn<bool>("fromFile");
    QTest::addColumn<int>("nameSize");
    QTest::addColumn<bool>("cut");

    QTest::newRow("file event, short name") << true << 20 << false;
    // The name is one unbroken megabyte of the same letter, far wider than any desktop, so it has
    // to be cut. The 20-letter name has to come through unchanged.
    QTest::newRow("file event, 1 MB name") << true << 1024 * 1024 << true;
    QTest::newRow("timer, 1 MB name") << false << 1024 * 1024 << true;
}

// A name wider than the desktop is cut where the row shows it, warned with and counted down
// with; the clock stays on the desktop and stores a place on it.
void tst_hudClock::longNameStaysWithinDesktop()
{
    QFETCH(bool, fromFile);
    QFETCH(int, nameSize);
    QFETCH(bool, cut);

    clockFixture f;
    const QString name(nameSize, QLatin1Char('n'));
    if (fromFile)
        f.folder.write("events/long.xml", eventFile(eventXml(name, base.addSecs(600), localZone())));
    hudClock &clock = f.build();
    if (!fromFile)
        clock.addTimer(name, 600);
    clock.show();
    QVERIFY(QTest::qWaitForWindowExposed(&clock));
    tick(clock);

    QCOMPARE(clock.eventList().size(), 1);
    const QString shown = clock.eventList().first().eventName;
    // A cut name ends in the ellipsis character U+2026. What stands before it must be the start of
    // the original, hence the one character taken off before the comparison.
    QCOMPARE(shown.endsWith(QChar(0x2026)), cut);
    QVERIFY(name.startsWith(shown.left(shown.size() - (cut ? 1 : 0))));
    // The list, the label and the pop-up all have to show the same shortened name, so each is
    // compared with the one stored in the event.
    QCOMPARE(clock.rowLabels().first()->text(), shown + QStringLiteral("(0:10:0)"));
    QCOMPARE(popupTexts(f.notifications),
             QStringList{QStringLiteral("<b>15 minute warning</b>|") + shown + " is occuring in 15 minutes"});

    const int desktop = QGuiApplication::primaryScreen()->virtualSize().width();
    QVERIFY2(clock.width() <= desktop, qPrintable(QString::number(clock.width())));
    const QStringList place = clock.windowSettings().split(QLatin1Char(','));
    QVERIFY(place.at(2).toInt() <= desktop);
}

void tst_hudClock::restartTimer()
{
    clockFixture f;
    hudClock &clock = f.build();
    // A file event is listed beside the timer to show that restarting one row leaves the other
    // alone.
    clock.addEvent(localEvent("File", 60));
    clock.addTimer("Tea", 300);
    tickAt(clock, base.addSecs(300));
    QVERIFY(!clock.eventList().at(1).alarmPending);
    QVERIFY(clock.rowLabels().at(1)->styleSheet().contains("red"));
    // The tick raised a five-minute warning for each row. Later checks skip this many entries and
    // so see only what the restart brings.
    const int popups = f.notifications.notificationList().size();

    // Restarted an hour later: the full length again, every warning and the alarm re-armed.
    const QDateTime later = base.addSecs(3600);
    timeSource::setNow(later);
    QAbstractButton *plus = rowButton(clock, 1, 2);
    QCOMPARE(groupOf(plus), QStringLiteral("plusButtonGroup"));
    plus->click();
    const clockEvent &tea = clock.eventList().at(1);
    QCOMPARE(tea.eventDateTime, later.addSecs(300));
    QVERIFY(tea.alarmPending && tea.fiveMinuteWarning && tea.fifteenMinuteWarning && tea.thirtyMinuteWarning);
    // Restarting does not touch the label's style. The red from the last run stays until the next
    // tick raises a warning.
    QVERIFY(clock.rowLabels().at(1)->styleSheet().contains("red"));

    tick(clock);
    // Exactly 300 seconds are left, which is not yet under five minutes, so the 15-minute warning
    // is raised and the label turns yellow.
    QCOMPARE(popupTexts(f.notifications).mid(popups),
             QStringList{"<b>15 minute warning</b>|Tea is occuring in 15 minutes"});
    QVERIFY(clock.rowLabels().at(1)->styleSheet().contains("yellow"));
    tickAt(clock, later.addSecs(300));
    QVERIFY(!clock.eventList().at(1).alarmPending);

    // A file event has no restart: asked by id anyway, nothing changes.
    const QDateTime fileTime = clock.eventList().at(0).eventDateTime;
    // Calls the slot by name through the meta-object, as the row has no restart button to click.
    // invokeMethod gives false if the slot cannot be found, so the check also guards the name and
    // signature.
    QVERIFY(QMetaObject::invokeMethod(&clock, "plusButtonGroupClicked",
                                      Q_ARG(int, clock.eventList().at(0).eventID)));
    QCOMPARE(clock.eventList().at(0).eventDateTime, fileTime);
    QVERIFY(!clock.eventList().at(0).alarmPending);
    // An id that is not listed is ignored.
    QVERIFY(QMetaObject::invokeMethod(&clock, "plusButtonGroupClicked", Q_ARG(int, 99)));
}

void tst_hudClock::removeRows()
{
    clockFixture f;
    hudClock &clock = f.build();
    clock.addEvent(localEvent("File", 600));
    clock.addTimer("One", 600);
    clock.addTimer("Two", 900);

    // QPointers turn null when the object is destroyed, which makes it possible to tell when each
    // widget goes.
    QPointer<QLabel> label = clock.rowLabels().at(1);
    QPointer<QAbstractButton> remove = rowButton(clock, 1, 1);
    QPointer<QAbstractButton> plus = rowButton(clock, 1, 2);
    QCOMPARE(groupOf(remove), QStringLiteral("removeButtonGroup"));
    remove->click();

    // The label is gone as soon as the click returns, while the buttons are only scheduled for
    // deletion: the remove button is still sending its own clicked signal at that point.
    QVERIFY(label.isNull());
    QCOMPARE(clock.eventList().size(), 2);
    QCOMPARE(clock.eventList().at(0).eventName, QStringLiteral("File"));
    QCOMPARE(clock.eventList().at(1).eventName, QStringLiteral("Two"));
    // No event loop is running here, so pending deferred deletions have to be delivered by hand
    // before the buttons can be expected to be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(remove.isNull());
    QVERIFY(plus.isNull());

    // The lists stay parallel for the tick.
    tick(clock);
    // Each remaining label must show its own event's name and time. Lists out of step would pair
    // Two's label with File's countdown.
    QCOMPARE(clock.rowLabels().at(0)->text(), QStringLiteral("File(0:10:0)"));
    QCOMPARE(clock.rowLabels().at(1)->text(), QStringLiteral("Two(0:15:0)"));

    // A file event's row goes with its info button.
    QPointer<QAbstractButton> info = rowButton(clock, 0, 2);
    QCOMPARE(groupOf(info), QStringLiteral("infoButtonGroup"));
    rowButton(clock, 0, 1)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(info.isNull());
    QCOMPARE(clock.eventList().size(), 1);
    QCOMPARE(clock.rowLabels().size(), 1);
    QCOMPARE(clock.eventList().first().eventName, QStringLiteral("Two"));

    // An unknown id changes nothing.
    QVERIFY(QMetaObject::invokeMethod(&clock, "removeButtonGroupClicked", Q_ARG(int, 1)));
    QCOMPARE(clock.eventList().size(), 1);
}

void tst_hudClock::rowButtons()
{
    clockFixture f;
    QDir().mkpath(f.folder.filePath("icons"));
    // Only the image sizes matter, so the pixels are not filled in. The two differ, so that an
    // icon on the wrong button would show.
    QImage(11, 9, QImage::Format_ARGB32).save(f.folder.filePath("icons/close.png"));
    QImage(7, 5, QImage::Format_ARGB32).save(f.folder.filePath("icons/plus.png"));
    // No qmark.png: the info button has no icon but still works.
    hudClock &clock = f.build();
    clock.addEvent(localEvent("File", 600));
    clock.addTimer("Tea", 300);

    for (int i = 0; i < 2; ++i) {
        const int row = rowOf(clock, clock.rowLabels().at(i));
        QCOMPARE(row, i + 1);
        QCOMPARE(clock.rowLabels().at(i)->alignment(), Qt::AlignHCenter);
        QVERIFY(clock.rowLabels().at(i)->styleSheet().isEmpty());
        for (int column = 1; column <= 2; ++column) {
            QAbstractButton *button = rowButton(clock, i, column);
            QVERIFY(button);
            // The button's id in its group is the event's id. That is how a click, which reports
            // only a number, leads to the right event wherever it stands in the list.
            QCOMPARE(button->group()->id(button), clock.eventList().at(i).eventID);
            // The button has a fixed size whatever its icon's size is, and even with no icon at
            // all.
            QCOMPARE(button->size(), QSize(13, 15));
            QCOMPARE(button->styleSheet(), QStringLiteral("border:0px;"));
        }
    }
    QCOMPARE(groupOf(rowButton(clock, 0, 1)), QStringLiteral("removeButtonGroup"));
    QCOMPARE(rowButton(clock, 0, 1)->iconSize(), QSize(11, 9));
    QCOMPARE(groupOf(rowButton(clock, 0, 2)), QStringLiteral("infoButtonGroup"));
    QVERIFY(rowButton(clock, 0, 2)->icon().isNull());
    QCOMPARE(groupOf(rowButton(clock, 1, 2)), QStringLiteral("plusButtonGroup"));
    QCOMPARE(rowButton(clock, 1, 2)->iconSize(), QSize(7, 5));

    bool boxShown = false;
    // Has to be in place before the click, which does not return until the box is closed.
    modalAnswerer answer({[&](QWidget *w) {
        boxShown = qobject_cast<QMessageBox *>(w);
        w->close();
    }});
    rowButton(clock, 0, 2)->click();
    QVERIFY(boxShown);
}

void tst_hudClock::insideIsSeeThrough_data()
{
    QTest::addColumn<QString>("sheet"); // the application's, as read from "style.css"
    QTest::addColumn<QString>("part");

    // Every part is tried with no application sheet and with one that colours all widgets, since a
    // rule for QWidget reaches each child unless the overlay overrides it.
    const QList<QPair<const char *, QString>> sheets{
        {"no style.css", QString()},
        {"style.css colours QWidget", QStringLiteral("QWidget { background-color: rgb(200,200,255); }")}};
    // Named widgets, and the cells of a file event's row and a timer's row.
    const QStringList parts{"overlay",     "lblClock",       "lblSpacer1",  "lblSpacer2",   "file label",
                            "file remove", "file info",      "timer label", "timer remove", "timer restart",
                            "pinButton",   "settingsButton", "helpButton"};
    for (const auto &sheet : sheets)
        for (const QString &part : parts)
            QTest::addRow("%s, %s", sheet.first, qPrintable(part)) << sheet.second << part;
}

void tst_hudClock::insideIsSeeThrough()
{
    QFETCH(QString, sheet);
    QFETCH(QString, part);

    qApp->setStyleSheet(sheet);
    // Runs on every way out, including a failed check. It is declared before the fixture, so the
    // sheet is reset after the clock has been destroyed.
    const auto restore = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    clockFixture f;
    f.folder.copyIcons();
    hudClock &clock = f.build();
    clock.addEvent(localEvent("File", 600));
    clock.addTimer("Tea", 300);
    clock.show();
    QVERIFY(QTest::qWaitForWindowExposed(&clock));

    QWidget *widget = part == "overlay" ? &clock : clock.findChild<QWidget *>(part);
    // Parts of a row are named by row and column: "file remove" is row 1, column 1. Info and
    // restart share column 2, as a row has one or the other. An unknown word gives column -1,
    // which finds no widget and fails the check below.
    const QHash<QString, int> columns{{"label", 0}, {"remove", 1}, {"info", 2}, {"restart", 2}};
    if (part.startsWith("file ") || part.startsWith("timer "))
        widget = cell(clock, part.startsWith("file ") ? 1 : 2, columns.value(part.section(' ', 1), -1));
    QVERIFY(widget && widget->isVisible());

    // Without its text or icon, what a widget still paints is its background.
    if (auto *label = qobject_cast<QLabel *>(widget))
        label->clear();
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        button->setIcon(QIcon());
    // Starts fully transparent, so any pixel with alpha above zero was painted by the widget. The
    // empty render flags leave out child widgets, so each part is judged alone.
    QImage drawn(widget->size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    // As on the screen: a widget inside the window fills nothing unless a style or sheet says so.
    widget->render(&drawn, QPoint(), QRegion(), QWidget::RenderFlags());
    int painted = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            painted += qAlpha(drawn.pixel(x, y)) != 0;
    QVERIFY2(painted == 0,
             qPrintable(QString("%1 of %2 pixels painted").arg(painted).arg(drawn.width() * drawn.height())));
}

void tst_hudClock::infoBox_data()
{
    QTest::addColumn<bool>("onTop");
    QTest::newRow("overlay on bottom") << false;
    QTest::newRow("overlay on top") << true;
}

void tst_hudClock::infoBox()
{
    QFETCH(bool, onTop);

    clockFixture f;
    // Written as 13:00 in a zone six hours west of the local one. The move adds six hours, which
    // makes 19:00 local, seven hours after base.
    f.folder.write("events/siege.xml",
                   eventFile(eventXml("Siege", base.addSecs(3600), localZone() - 6,
                                      "<eventDescription>Muster at the east gate.</eventDescription>")));
    hudClock &clock = f.build();
    clock.setOnTop(onTop);

    QString title, text;
    Qt::WindowFlags flags;
    Qt::TextInteractionFlags interaction;
    // Parent and icon start with values the test does not expect, so the comparisons fail if the
    // step never fills them in.
    QWidget *parent = &clock;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon = QMessageBox::Warning;
    modalAnswerer answer({[&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        // The properties are copied out here, while the box is open, because they are compared
        // only after the click has returned and the box is closed.
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        flags = box->windowFlags();
        interaction = box->textInteractionFlags();
        parent = box->parentWidget();
        buttons = box->standardButtons();
        icon = box->icon();
        box->button(QMessageBox::Ok)->click();
    }});
    rowButton(clock, 0, 2)->click();
    QCOMPARE(answer.remaining(), 0);

    // The time shown is the local one, after the move from the file's zone.
    const QDateTime local = base.addSecs(7 * 3600);
    QCOMPARE(title, QStringLiteral("Event Information"));
    QCOMPARE(text, "Event:  Siege\nDescription: Muster at the east gate.\n\nTime: " +
                       local.toString(QLocale::system().dateTimeFormat(QLocale::LongFormat)) + "\n");
    QCOMPARE(parent, nullptr);
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(icon, QMessageBox::NoIcon);
    QCOMPARE(interaction, Qt::TextInteractionFlags(Qt::TextSelectableByMouse));
    QVERIFY(flags & Qt::MSWindowsFixedSizeDialogHint);
    QCOMPARE(bool(flags & Qt::WindowStaysOnTopHint), onTop);
}

// Each row runs the prompts twice. The second run is there for its preset texts, which show what
// the first one remembered, and it ends in a cancel so that it lists nothing.
void tst_hudClock::timerPrompts_data()
{
    QTest::addColumn<QStringList>("answers"); // two runs of the prompts
    QTest::addColumn<QStringList>("presets"); // the preset text of each prompt shown
    QTest::addColumn<QStringList>("names");   // listed timers
    QTest::addColumn<QList<int>>("durations");

    // 2:15:30 is 7200 + 900 + 30 = 8130 seconds. The typed text itself, not the number, comes back
    // as the preset.
    QTest::newRow("timer listed, entries become the defaults")
        << QStringList{"N=Tea", "A=2:15:30", "N=X", "A!"} << QStringList{"Timer", "5:00", "Tea", "2:15:30"}
        << QStringList{"Tea"} << QList<int>{8130};
    QTest::newRow("default amount") << QStringList{"N=Timer", "A=5:00", "N!"}
                                    << QStringList{"Timer", "5:00", "Timer"} << QStringList{"Timer"}
                                    << QList<int>{300};
    // Cancelling the name, or leaving it empty, ends the run before the amount prompt, so the next
    // prompt is the second run's name with its preset unchanged.
    QTest::newRow("name cancelled") << QStringList{"N!", "N=X", "A!"} << QStringList{"Timer", "Timer", "5:00"}
                                    << QStringList() << QList<int>();
    QTest::newRow("empty name") << QStringList{"N=", "N=X", "A!"} << QStringList{"Timer", "Timer", "5:00"}
                                << QStringList() << QList<int>();
    // The name is remembered as soon as it is accepted, the amount only when it is accepted and
    // not empty.
    QTest::newRow("amount cancelled keeps the name")
        << QStringList{"N=Tea", "A!", "N=X", "A!"} << QStringList{"Timer", "5:00", "Tea", "5:00"}
        << QStringList() << QList<int>();
    QTest::newRow("empty amount") << QStringList{"N=Tea", "A=", "N=X", "A!"}
                                  << QStringList{"Timer", "5:00", "Tea", "5:00"} << QStringList()
                                  << QList<int>();
    // 49 hours are 176400 seconds against the fixture's limit of 172800, so no row appears
    // although both entries are remembered.
    QTest::newRow("amount beyond the look-ahead is kept but lists nothing")
        << QStringList{"N=Long", "A=49:00:00", "N=X", "A!"}
        << QStringList{"Timer", "5:00", "Long", "49:00:00"} << QStringList() << QList<int>();
    // Minutes above 59 are accepted and simply added up: 3600 + 75 * 60 = 8100 seconds.
    QTest::newRow("amount kept as typed")
        << QStringList{"N=Odd", "A=1:75:00", "N=X", "A!"} << QStringList{"Timer", "5:00", "Odd", "1:75:00"}
        << QStringList{"Odd"} << QList<int>{8100};
    // Length 0 reads as a file event: moved by the local offset (zone 0) and given an info button.
    QTest::newRow("amount that reads as zero")
        << QStringList{"N=Zero", "A=abc", "N=X", "A!"} << QStringList{"Timer", "5:00", "Zero", "abc"}
        << QStringList{"Zero"} << QList<int>{0};
    // This many hours come to 7200000000000 seconds, far outside the int range. It must not wrap
    // round to a small length that would be listed.
    QTest::newRow("absurd amount lists nothing")
        << QStringList{"N=Huge", "A=2000000000:00:00", "N=X", "A!"}
        << QStringList{"Timer", "5:00", "Huge", "2000000000:00:00"} << QStringList() << QList<int>();
}

void tst_hudClock::timerPrompts()
{
    QFETCH(QStringList, answers);
    QFETCH(QStringList, presets);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, durations);

    clockFixture f;
    hudClock &clock = f.build();
    QList<prompt> seen;
    modalAnswerer answer(promptSteps(answers, &seen));
    // Each call blocks until its prompts are answered. With no step left over at the end, every
    // scripted prompt has come up.
    for (int run = 0; run < 2; ++run)
        QVERIFY(QMetaObject::invokeMethod(&clock, "addTimerActionClicked"));
    QCOMPARE(answer.remaining(), 0);

    QStringList gotPresets;
    for (const prompt &p : seen) {
        gotPresets << p.preset;
        QCOMPARE(p.title, QStringLiteral("QInputDialog::getText()"));
    }
    QCOMPARE(gotPresets, presets);
    QCOMPARE(amountLabel.toUtf8().size(), 69);

    QStringList gotNames;
    QList<int> gotDurations;
    for (const clockEvent &e : clock.eventList()) {
        gotNames << e.eventName;
        gotDurations << e.duration;
    }
    QCOMPARE(gotNames, names);
    QCOMPARE(gotDurations, durations);
    for (int i = 0; i < names.size(); ++i) {
        const clockEvent &e = clock.eventList().at(i);
        QCOMPARE(groupOf(rowButton(clock, i, 2)),
                 e.duration < 1 ? QStringLiteral("infoButtonGroup") : QStringLiteral("plusButtonGroup"));
        // With zone 0 and the local zone at 1, the zero-length entry is moved to 13:00, while a
        // real timer is due its own length after base.
        QCOMPARE(e.eventDateTime, base.addSecs(e.duration < 1 ? 3600 * localZone() : e.duration));
    }
}

void tst_hudClock::settingsMenuAddsTimer()
{
    clockFixture f;
    hudClock &clock = f.build();

    QStringList actions;
    QList<prompt> seen;
    // The first step answers the menu and the two added after it answer the prompts, in the order
    // in which they open.
    QList<modalAnswerer::step> steps{[&](QWidget *w) {
        auto *menu = qobject_cast<QMenu *>(w);
        QVERIFY(menu);
        QCOMPARE(menu->parentWidget(), &clock);
        for (QAction *a : menu->actions())
            actions << a->text();
        // As a user would: the menu closes, then the action runs.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    }};
    steps << promptSteps({"N=Boss", "A=1:00"}, &seen);
    modalAnswerer answer(steps);

    clock.showSettings(QPoint(40, 40));
    QCOMPARE(answer.remaining(), 0);
    QCOMPARE(actions, QStringList{"Add Timer"});
    QCOMPARE(clock.eventList().size(), 1);
    QCOMPARE(clock.eventList().first().eventName, QStringLiteral("Boss"));
    QCOMPARE(clock.eventList().first().duration, 60);
    // The menu is a child of the clock, so it has to be deleted after use, or one would pile up
    // for each time the settings are opened.
    QVERIFY(clock.findChildren<QMenu *>().isEmpty());
}

void tst_hudClock::alarmVolume()
{
    clockFixture f;
    hudClock &clock = f.build();
    QCOMPARE(clock.alarm()->source(), QUrl::fromLocalFile(":/clockAlarm.wav"));
    clock.setAlarmVolume(0.25f);
    // Compared with a tolerance, as the volume may not come back from the sound effect as exactly
    // the same number.
    QVERIFY(qAbs(clock.alarm()->volume() - 0.25) < 0.01);
    clock.setAlarmVolume(0.0f);
    QVERIFY(qAbs(clock.alarm()->volume()) < 0.01);
}

void tst_hudClock::alarmPlays()
{
    const soundServer sound = soundServerHere();
    // A sound server that is expected but missing fails the test. Only where none is expected is
    // the test skipped.
    QVERIFY2(sound != soundServer::missing, soundServerMissing().constData());
    if (sound == soundServer::notExpected)
        QSKIP("needs the sound server");
    QVERIFY(QFile::exists(":/clockAlarm.wav"));

    clockFixture f;
    hudClock &clock = f.build();
    clock.setAlarmVolume(0.5f);
    // The sound file loads in the background, so the test waits until it is ready before the alarm
    // can be due.
    QTRY_COMPARE_WITH_TIMEOUT(clock.alarm()->status(), QSoundEffect::Ready, 5000);

    clock.addTimer("Oven", 2);
    // One second is left, so the alarm must be silent. The next tick has nothing left to go and
    // starts it, and as playback begins with a delay, the last check polls for up to five seconds.
    tickAt(clock, base.addSecs(1));
    QVERIFY(!clock.alarm()->isPlaying());
    tickAt(clock, base.addSecs(2));
    QTRY_VERIFY_WITH_TIMEOUT(clock.alarm()->isPlaying(), 5000);
}

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(tst_hudClock)
#include "tst_hudclock.moc"
