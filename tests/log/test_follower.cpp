/*
 * Drives the log follower through a real main window built by logFixture, in a log folder the test
 * writes itself. A test typically pins timeSource's clock, writes settings and a log, calls
 * start(), then alternates file changes with hand-made calls of tick(), and compares the list
 * widgets' rows with what the file held. start() only collects whole lines in pendingLines(); the
 * following tick() classifies them into the lists. The clock is shared by all tests, so cleanup()
 * resets it. The last test compares a bulk batch with line-by-line parsing of the same generated
 * log, using shownState() as the yardstick.
 */
#include <QHeaderView>
#include <QProgressBar>
#include <QProgressDialog>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include <cstdio>

#include <sys/stat.h>

#include "hud/combat/hudcombat.h"
#include "logfixture.h"
#include "textencoding.h"

namespace {

// Records every value the bulk progress dialog shows, from the moment it is shown.
class progressWatcher : public QObject
{
public:
    // The filter sits on the application, so it sees the events of objects that do not exist yet.
    // The dialog is created inside tick(), where a test could not reach it in time.
    progressWatcher() { qApp->installEventFilter(this); }
    ~progressWatcher() override { qApp->removeEventFilter(this); }

    // Values in the order the bar emitted them. QProgressBar signals only real changes, so setting
    // the same value twice leaves one entry.
    QList<int> values;
    int dialogs = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The bar is hooked up at the Show event because that is the first moment the dialog is
        // known here; values set before it is shown are not recorded.
        if (event->type() == QEvent::Show) {
            if (auto *dialog = qobject_cast<QProgressDialog *>(watched)) {
                ++dialogs;
                // The lambda writes through this watcher's pointer, so the watcher has to outlive
                // the dialog's value changes.
                QObject::connect(dialog->findChild<QProgressBar *>(), &QProgressBar::valueChanged,
                                 [this](int value) { values << value; });
            }
        }
        // Returning false passes the event on. Returning true would swallow it for every object in
        // the application.
        return false;
    }
};

// Runs `work` when the event loop next gets a turn, that is inside a batch.
void atNextEventLoopTurn(std::function<void()> work)
{
    // A zero timeout fires only when events are processed. The callers capture locals by
    // reference, so that turn has to come before the test function returns.
    QTimer::singleShot(0, qApp, std::move(work));
}

// Numbers run from 1, so a count of 2 with "Bob: later" gives "Bob: later 1" and "Bob: later 2",
// all with the same time; a count of 0 gives empty text. The body is filled in before the number,
// so it must not hold a place marker such as %1 itself, or the number would land there.
QByteArray numberedLines(int count, const QString &body)
{
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += QString("[10/2/2016 3:04:05 PM] %1 %2\n").arg(body).arg(i).toUtf8();
    return text;
}

// A day of play with a bit of everything the router tells apart, some of it malformed, and
// enough locations, keys and salvage pairs that rows repeat and tables differ.
QByteArray mixedLog(int count)
{
    // The fixed seed yields the same log on every run, so a failure can be repeated. Adding,
    // removing or reordering a draw changes every line after it.
    QRandomGenerator random(20161002);
    const QStringList names{"Bob", "Alice", "Cave Bear", "Skeleton", "Elder Wisp", "Bandit"};
    const QStringList skills{"Bow", "Sword", "Fireball", "Tap Soul", "Death Blossom"};
    const QStringList places{"Novia", "Owl's Head", "Ardoris", "Homebase"};
    auto pick = [&random](const QStringList &list) { return list.at(random.bounded(list.size())); };
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        // These four draws are made for each line, whether or not its kind uses them. Both names
        // come from the same list, so a line may have someone attack or heal themselves.
        const QString a = pick(names);
        const QString b = pick(names);
        const QString skill = pick(skills);
        // The upper bound is exclusive: n runs from -2 to 119, so amounts of zero and below occur
        // too.
        const int n = random.bounded(-2, 120);
        QString body;
        // Draws 0 to 39. The eight labels 0 to 7 make plain skill hits one line in five on
        // average; 38 and 39 have no label and fall to the default, a chat line.
        switch (random.bounded(40)) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
            // The two-string arg() fills %1 and %2 in one pass, then each single arg() takes the
            // lowest marker left: n goes to %3 and the skill to %4.
            body = QString("%1 attacks %2 and hits, dealing %3 points of damage from %4.")
                       .arg(a, b)
                       .arg(n)
                       .arg(skill);
            break;
        case 8:
        case 9:
            body = QString("%1 attacks %2 and hits, dealing %3 points of damage.").arg(a, b).arg(n);
            break;
        case 10:
            body = QString("%1 attacks %2 and hits, dealing %3 points of critical damage from %4.")
                       .arg(a, b)
                       .arg(n)
                       .arg(skill);
            break;
        case 11:
            body = QString("%1 attacks %2 and hits, dealing 1 point of damage from %3.").arg(a, b, skill);
            break;
        case 12:
            body = QString("%1 attacks %2 and is out of reach, dealing no damage from %3.").arg(a, b, skill);
            break;
        case 13:
            body = QString("%1 tried to attack %2 and missed.").arg(a, b);
            break;
        case 14:
            body = QString("%1 tried to attack %2 but %2 dodges.").arg(a, b);
            break;
        case 15:
            body = QString("%1 tried to attack %2 but was blocked").arg(a, b);
            break;
        case 16:
            body = QString("%1 is healed for %2 points of health by %3.").arg(a).arg(n).arg(b);
            break;
        case 17:
            body = QString("%1 is healed for 1 point of health.").arg(a);
            break;
        case 18:
            body = QString("%1 has been slain by %2's %3.").arg(a, b, skill);
            break;
        case 19:
            body = QString("%1 has been slain by %2").arg(a, b);
            break;
        case 20:
            body = QString("%1 takes %2 points of damage from Tap Soul.").arg(a).arg(n);
            break;
        case 21:
            body = QString("%1 takes %2 points of damage from Chaotic Feedback.").arg(a).arg(n);
            break;
        case 22:
            body = QString("%1 adds %2 points of focus by Tap Soul.").arg(a).arg(n);
            break;
        case 23:
            // bounded(3) is nonzero for 1 and 2, so about two of three entries name the place they
            // come from.
            body =
                random.bounded(3) ? "Entering " + pick(places) + " from Novia" : "Entering " + pick(places);
            break;
        case 24:
            // Five skills and six names make 30 item names, each with six kinds of ingot. In 6000
            // lines about 150 are salvages, enough for some items to recur. C++ keeps the sign in
            // n % 5, so the amount runs from -2 to 4.
            body = QString("Successfully salvaged an item (%1 %2 ) for %3 Ingot x%4.")
                       .arg(skill, a, b)
                       .arg(n % 5);
            break;
        case 25:
            body = "Good news! The item " + skill + " sold for 12 gold and can be collected at the bank";
            break;
        case 26:
            body = random.bounded(2) ? "Item crafted: Iron Nail"
                                     : "The " + skill + " was destroyed during crafting.";
            break;
        case 27:
            body = random.bounded(2) ? "Item " + a + " Hide added to inventory."
                                     : "Your gloves take 1 damage to primary durability";
            break;
        case 28:
            body = random.bounded(2) ? "You caught nothing" : "You gained an item Trout from fishing";
            break;
        case 29:
            body = a + (random.bounded(2) ? " is now online" : " is now offline");
            break;
        case 30:
            body = QString("Your skill %1 has increased to level %2").arg(skill).arg(n);
            break;
        case 31:
            body = QString("AdventurerLevel: %1 ProducerLevel: 40 GameTime: 812345").arg(n);
            break;
        case 32:
        case 33:
            body = QString("[Zone] %1: meet at %2 (To %3)").arg(a, pick(places), b);
            break;
        case 34:
            body = a + " takes no damage";
            break;
        case 35:
            body = "The sun rises over " + pick(places);
            break;
        case 36:
            // These lines are written straight to the text and `continue` skips the shared prefix
            // below, so they carry no date. The next case does the same with a line too short to
            // keep and one whose second bracket comes late.
            text += random.bounded(2) ? "====== NEW SESSION =====\n" : "undated " + a.toUtf8() + "\n";
            continue;
        case 37:
            text += random.bounded(2) ? "ab\n" : "[10/2/2016 3:04:05 PM] .............] late bracket\n";
            continue;
        default:
            body = a + ": hi";
            break;
        }
        // One second passes per index: i = 3725 gives 2:02:05, and the last of 6000 lines gets
        // 2:39:59. Indexes used up by the undated lines above leave gaps. The body goes in last,
        // so nothing in it can be taken for a place marker.
        text += QString("[10/2/2016 %1:%2:%3 PM] %4\n")
                    .arg(1 + i / 3600 % 12)
                    .arg(i / 60 % 60, 2, 10, QChar('0'))
                    .arg(i % 60, 2, 10, QChar('0'))
                    .arg(body)
                    .toUtf8();
    }
    return text;
}

// What the views show after a batch: every list, the salvage table and every combat tab with
// its table's rows in order, cells with the type of their value, and the sorting state.
QStringList shownState(logFixture &f)
{
    // The result is a flat list of strings, so two windows can be compared entry by entry and the
    // first difference named by its position.
    QStringList state;
    auto table = [&state](const QString &name, const QTableWidget *t) {
        // The header entry comes before the rows, so a differing sort column, order or row count
        // shows up ahead of the cells it disturbs.
        state << QString("%1: sorting %2 by %3 %4, %5 rows")
                     .arg(name)
                     .arg(t->isSortingEnabled())
                     .arg(t->horizontalHeader()->sortIndicatorSection())
                     .arg(t->horizontalHeader()->sortIndicatorOrder())
                     .arg(t->rowCount());
        for (int row = 0; row < t->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < t->columnCount(); ++column) {
                const QTableWidgetItem *item = t->item(row, column);
                // EditRole keeps the value's own type: a number 5 gives "int:5" and a text 5 gives
                // "QString:5", which look alike on screen but sort differently. A cell without an
                // item gives just ":".
                const QVariant value = item ? item->data(Qt::EditRole) : QVariant();
                cells << QString("%1:%2").arg(value.typeName(), value.toString());
            }
            state << cells.join('|');
        }
    };
    for (const QListWidget *list : f.window->findChildren<QListWidget *>()) {
        state << QString("%1: %2 rows").arg(list->objectName()).arg(list->count());
        state << logFixture::rows(list);
    }
    table("salvage", f.w().ui()->tblCraftingSalvage);
    hudCombat *combat = f.w().combatWindow();
    state << "current location " + combat->currentLocation();
    const auto *tabs = combat->findChild<QTabWidget *>("tabCombat");
    // Each tab's page has to be a QTableWidget itself, since table() uses the result of the cast
    // directly.
    for (int i = 0; i < tabs->count(); ++i)
        table("tab " + tabs->tabText(i), qobject_cast<QTableWidget *>(tabs->widget(i)));
    return state;
}

} // namespace

// Qt Test runs the private slots as tests in the order declared. A slot ending in _data fills the
// table for the test of the same name, which then runs once per row; cleanup() is no test but a
// hook.
class testFollower : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void batches_data();
    void batches();
    void shortLines();
    void currentDayOff();
    void changeOfDay();
    void changeOfDayAfterAWeek();
    void todaysFileAppears();
    void halfWrittenLine();
    void halfWrittenLineAtStart();
    void hostileBytes();
    void fileCutShort_data();
    void fileCutShort();
    void fileReplaced_data();
    void fileReplaced();
    void rewrittenInPlace_data();
    void rewrittenInPlace();
    void encodedLog_data();
    void encodedLog();
    void eventLoopStep();
    void tickDuringBatch();
    void scrolling_data();
    void scrolling();
    void bulkBatchAsLineByLine_data();
    void bulkBatchAsLineByLine();
};

void testFollower::cleanup()
{
    // Qt Test calls this after every test row, failed ones included, so a time pinned by one row
    // does not leak into the next.
    timeSource::setNow(QDateTime());
}

void testFollower::batches_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("bulk");

    // The rows sit on both sides of the limit for bulk mode: 500 lines are still handled with
    // alerts and without a dialog, 501 are not.
    QTest::newRow("500: direct") << 500 << false;
    QTest::newRow("501: bulk") << 501 << true;
}

void testFollower::batches()
{
    QFETCH(int, lines);
    QFETCH(bool, bulk);

    // The last line is a sale, so the batch shows whether pop-ups are raised.
    const QByteArray sale =
        "[10/2/2016 3:04:06 PM] Good news! The item Sword sold and can be collected at the bank\n";
    // The sale counts as one of the lines, hence lines - 1 numbered ones before it.
    logFixture f("PARSECURRENTDAY=[1]\nSALESPOPUP=[1]\nSALESSOUND=[1]\nVOLUME=[10]\n",
                 numberedLines(lines - 1, "Alice: hi") + sale);
    progressWatcher progress;
    f.start();
    MainWindowTestAccess &w = f.w();
    // Whether the sale sound starts can be seen only through a sound server.
    const soundServer sound = soundServerHere();
    QVERIFY2(sound != soundServer::missing, soundServerMissing().constData());
    const bool hearing = sound == soundServer::answers;
    // The effect loads in the background; without waiting for Ready, silence in the bulk row could
    // just mean that the sound was not loaded yet.
    if (hearing)
        QTRY_COMPARE_WITH_TIMEOUT(w.saleSound().status(), QSoundEffect::Ready, 10000);
    // start() has read the whole backlog but shown none of it; the tick below does the
    // classifying.
    QCOMPARE(w.pendingLines().size(), lines);
    QCOMPARE(w.ui()->listLog->count(), 0);

    w.tick();
    QCOMPARE(w.pendingLines().size(), 0);
    const QStringList log = logFixture::rows(w.ui()->listLog);
    QCOMPARE(log.size(), lines);
    QCOMPARE(log.first(), QString("[10/2/2016 3:04:05 PM] Alice: hi 1"));
    // List rows carry no line end, so one is added to match the bytes written to the file.
    QCOMPARE(log.last() + "\n", QString(sale));
    QCOMPARE(w.ui()->listVendors->count(), 1);

    QCOMPARE(f.popupTitles(), bulk ? QStringList() : QStringList{"You made a sale!"});
    QList<int> expectedValues;
    if (bulk) {
        // For 501 lines this expects 0, 50, ... 500 and then 501. A bulk row with a multiple of 50
        // would need another rule: 550 would be expected twice here, while the bar signals it
        // once.
        for (int v = 0; v <= lines; v += 50)
            expectedValues << v;
        expectedValues << lines;
    }
    QCOMPARE(progress.values, expectedValues);
    QCOMPARE(progress.dialogs, bulk ? 1 : 0);
    if (hearing && bulk) {
        // That a sound does not start can only be checked after giving it time to; the other
        // branch polls and goes on as soon as it plays.
        QTest::qWait(200);
        QVERIFY(!w.saleSound().isPlaying());
    } else if (hearing) {
        QTRY_VERIFY_WITH_TIMEOUT(w.saleSound().isPlaying(), 5000);
    }
    // Afterwards the next batch alerts again.
    QVERIFY(!w.bulkParse());
    QVERIFY(!w.notifications().isSuppressed());
    w.notifications().closeAll();
}

void testFollower::shortLines()
{
    // The clock is pinned so that lastRead() can be compared with an exact time.
    const QDateTime start(QDate(2016, 10, 2), QTime(10, 0));
    timeSource::setNow(start);
    logFixture f("PARSECURRENTDAY=[1]\n", "");
    f.start();
    MainWindowTestAccess &w = f.w();

    // A line of four characters is read but not kept; it still counts as read.
    timeSource::setNow(start.addSecs(5));
    f.appendLog(start.date(), "abcd\n");
    w.tick();
    QVERIFY(w.pendingLines().isEmpty());
    QCOMPARE(w.lastRead(), start.addSecs(5));
    QCOMPARE(w.ui()->listDebug->count() + w.ui()->listLog->count(), 0);

    // Five characters is the shortest line kept. Having no date, it goes to the debug list and not
    // to the log.
    f.appendLog(start.date(), "abcde\n");
    w.tick();
    QCOMPARE(logFixture::rows(w.ui()->listDebug), QStringList{"abcde"});
}

void testFollower::currentDayOff()
{
    // The fixture gets no settings here, so reading the current day is left off. One second before
    // midnight, the next clock step lands on the new day.
    const QDate day(2016, 10, 2);
    timeSource::setNow(QDateTime(day, QTime(23, 59, 59)));
    logFixture f;
    f.writeLog(day, numberedLines(3, "Alice: hi"));
    f.start();
    MainWindowTestAccess &w = f.w();
    // The three lines already in the file are skipped at the start, not queued for later.
    QVERIFY(w.pendingLines().isEmpty());

    f.appendLog(day, numberedLines(2, "Bob: later"));
    w.tick();
    QCOMPARE(w.ui()->listLog->count(), 0);

    // The follower still moves to the new day's file, and reads nothing from it either.
    timeSource::setNow(QDateTime(day.addDays(1), QTime(0, 0, 1)));
    f.writeLog(day.addDays(1), numberedLines(2, "Carol: morning"));
    w.tick();
    QCOMPARE(w.logFile()->fileName(), f.logName(day.addDays(1)));
    QVERIFY(w.logFile()->isOpen());
    QCOMPARE(w.ui()->listLog->count(), 0);
}

// Five ticks cross midnight, at 23:59:58, 0:00:01, 0:00:02, 0:00:03 and 0:00:05. The follower
// switches at the third, the first one at which the new day's file exists.
void testFollower::changeOfDay()
{
    const QDate day(2016, 10, 2);
    const QDate next = day.addDays(1);
    timeSource::setNow(QDateTime(day, QTime(23, 59, 58)));
    logFixture f("PARSECURRENTDAY=[1]\n");
    f.writeLog(day, "[10/2/2016 11:59:57 PM] A: one\n");
    f.start();
    MainWindowTestAccess &w = f.w();
    w.tick();

    // Past midnight, with no file for the new day yet, the old file is read on.
    f.appendLog(day, "[10/2/2016 11:59:59 PM] A: two\n");
    timeSource::setNow(QDateTime(next, QTime(0, 0, 1)));
    w.tick();
    QCOMPARE(w.logFile()->fileName(), f.logName(day));

    // What the old file got in the last second is read before the switch, its
    // unfinished last line too, since that file will not grow any more.
    f.appendLog(day, "[10/2/2016 11:59:59 PM] A: three\n[10/2/2016 11:59:59 PM] A: four");
    f.writeLog(next, "");
    timeSource::setNow(QDateTime(next, QTime(0, 0, 2)));
    w.tick();
    // The pointer is kept to compare identity later: the same QFile object after further ticks
    // shows that the file was not opened anew, which the file name alone would not.
    QFile *followed = w.logFile();
    QCOMPARE(followed->fileName(), f.logName(next));
    QVERIFY(followed->isOpen());

    // The day's file stays empty a while: no second switch.
    f.appendLog(day, "[10/2/2016 11:59:59 PM] A: lost\n");
    timeSource::setNow(QDateTime(next, QTime(0, 0, 3)));
    w.tick();
    QCOMPARE(w.logFile(), followed);

    f.appendLog(next, "[10/3/2016 12:00:04 AM] B: five\n");
    timeSource::setNow(QDateTime(next, QTime(0, 0, 5)));
    w.tick();
    QCOMPARE(w.logFile(), followed);
    // "A: lost" is absent because it was written to the old file after the switch. "A: four" is
    // there although it never got a line end.
    QCOMPARE(logFixture::rows(w.ui()->listChat),
             (QStringList{"A: one", "A: two", "A: three", "A: four", "B: five"}));
}

void testFollower::changeOfDayAfterAWeek()
{
    // The same weekday a week on is still another day.
    const QDate day(2016, 10, 2);
    timeSource::setNow(QDateTime(day, QTime(12, 0)));
    logFixture f("PARSECURRENTDAY=[1]\n");
    f.writeLog(day, "");
    f.start();
    f.w().tick();

    // 2 and 9 October 2016 are both Sundays, so a follower that compared only the day of the week
    // would stay on the old file.
    const QDate weekOn = day.addDays(7);
    f.writeLog(weekOn, "[10/9/2016 12:00:00 PM] A: a week on\n");
    timeSource::setNow(QDateTime(weekOn, QTime(12, 0)));
    f.w().tick();
    QCOMPARE(f.w().logFile()->fileName(), f.logName(weekOn));
    QCOMPARE(logFixture::rows(f.w().ui()->listChat), QStringList{"A: a week on"});
}

void testFollower::todaysFileAppears()
{
    const QDate day(2016, 10, 2);
    timeSource::setNow(QDateTime(day, QTime(12, 0)));
    logFixture f("PARSECURRENTDAY=[1]\n");
    // No log exists at this point, so the window title has to say so, and the follower keeps an
    // unopened file until a tick finds the log.
    MainWindow &window = f.start();
    MainWindowTestAccess &w = f.w();
    const QString tail = QString(48, ' ') + "0.5.1";
    QCOMPARE(window.windowTitle(), "Tarnwick - Bob LOG FILE NOT FOUND" + tail);

    w.tick();
    QVERIFY(!w.logFile()->isOpen());

    f.writeLog(day, "[10/2/2016 12:00:01 PM] A: at last\n");
    timeSource::setNow(QDateTime(day, QTime(12, 0, 2)));
    w.tick();
    QFile *followed = w.logFile();
    QCOMPARE(followed->fileName(), f.logName(day));
    QVERIFY(followed->isOpen());
    QCOMPARE(logFixture::rows(w.ui()->listChat), QStringList{"A: at last"});
    QCOMPARE(window.windowTitle(), "Tarnwick - Bob" + tail);

    // The clock stands still for this append: new lines are found by the file's growth, not by the
    // time.
    f.appendLog(day, "[10/2/2016 12:00:02 PM] A: again\n");
    w.tick();
    QCOMPARE(w.logFile(), followed);
    QCOMPARE(logFixture::rows(w.ui()->listChat), (QStringList{"A: at last", "A: again"}));
}

void testFollower::halfWrittenLine()
{
    logFixture f("PARSECURRENTDAY=[1]\n", "");
    f.start();
    MainWindowTestAccess &w = f.w();
    const QDate day = timeSource::today();

    f.appendLog(day, "[10/2/2016 3:04:05 PM] Bob: hal");
    w.tick();
    // A piece without a line end is held back, not shown as a line of its own.
    QCOMPARE(w.ui()->listLog->count(), 0);
    f.appendLog(day, "lo th");
    w.tick();
    // This ends one line and leaves the next cut inside a character: \xc3 is the first of the two
    // UTF-8 bytes of é, and \xa9 comes with the next append. Decoding each read by itself would
    // give two replacement characters instead.
    f.appendLog(day, "ere\r\n[10/2/2016 3:04:06 PM] Bob: \xc3");
    w.tick();
    f.appendLog(day, "\xa9t\xc3\xa9\n");
    w.tick();
    // The carriage return before the line end is dropped, and the line written in three pieces
    // appears once.
    QCOMPARE(logFixture::rows(w.ui()->listChat),
             (QStringList{"Bob: hallo there", QString::fromUtf8("Bob: été")}));
}

// The game may be halfway through a line when the program starts.
void testFollower::halfWrittenLineAtStart()
{
    logFixture f("PARSECURRENTDAY=[1]\n",
                 "[10/2/2016 3:04:05 PM] Bob: first\r\n[10/2/2016 3:04:06 PM] Bob: sec");
    f.start();
    MainWindowTestAccess &w = f.w();
    // Only the finished line is queued. The rest, "sec", must be carried over from the read at the
    // start to the first tick, which joins it with "ond".
    QCOMPARE(w.pendingLines(), QStringList{"[10/2/2016 3:04:05 PM] Bob: first"});
    f.appendLog(timeSource::today(), "ond\r\n");
    w.tick();
    QCOMPARE(logFixture::rows(w.ui()->listChat), (QStringList{"Bob: first", "Bob: second"}));
}

void testFollower::hostileBytes()
{
    const QByteArray huge(100000, 'x');
    logFixture f("PARSECURRENTDAY=[1]\n", "");
    f.start();
    MainWindowTestAccess &w = f.w();
    // The length 7 is given because the literal starts with five zero bytes, at which a plain
    // conversion from char * would stop.
    f.appendLog(timeSource::today(), "[d] Bob: " + huge + "\n" + QByteArray("\0\0\0\0\0\x01\n", 7) +
                                         "[d] Bob: \xff\xfe\xc3(\n[d" + huge + "]\n");
    w.tick();
    const QChar bad(QChar::ReplacementCharacter);
    // \xff and \xfe never occur in UTF-8, and \xc3 followed by "(" is a sequence broken off. Each
    // of the three gives one replacement character, and the "(" survives.
    QCOMPARE(logFixture::rows(w.ui()->listChat),
             (QStringList{"Bob: " + QString(huge), QString("Bob: ") + bad + bad + bad + "("}));
    // The control bytes are kept, zeros included, as a six-character line. The last line opens a
    // bracket that closes only after 100000 characters, and is listed whole as one without a date.
    QCOMPARE(logFixture::rows(w.ui()->listDebug),
             (QStringList{QString::fromLatin1("\0\0\0\0\0\x01", 6), "[d" + QString(huge) + "]"}));
}

void testFollower::fileCutShort_data()
{
    QTest::addColumn<bool>("replace");

    QTest::newRow("truncated") << false;
    QTest::newRow("replaced") << true;
}

void testFollower::fileCutShort()
{
    QFETCH(bool, replace);

    logFixture f("PARSECURRENTDAY=[1]\n", "[d] A: one\n[d] A: two\n");
    f.start();
    MainWindowTestAccess &w = f.w();
    w.tick();

    const QDate day = timeSource::today();
    // Without the removal, writeLog() cuts the existing file down and fills it again; with it, the
    // same name belongs to a new file.
    if (replace)
        QVERIFY(QFile::remove(f.logName(day)));
    // The file had been read to byte 22 (two lines of 11) and now holds 9 bytes. Reading on from
    // 22 would miss "B: 3", so the follower has to start again at 0.
    f.writeLog(day, "[d] B: 3\n");
    w.tick();
    f.appendLog(day, "[d] B: 4\n");
    w.tick();
    QCOMPARE(logFixture::rows(w.ui()->listChat), (QStringList{"A: one", "A: two", "B: 3", "B: 4"}));
}

void testFollower::fileReplaced_data()
{
    QTest::addColumn<QByteArray>("first");     // the log when the program starts
    QTest::addColumn<QByteArray>("lastWords"); // written to it after the first tick
    QTest::addColumn<bool>("renamedOver");     // else deleted and written again
    QTest::addColumn<bool>("gapBetween");      // a tick while no file has the name
    QTest::addColumn<QByteArray>("replacement");

    const QByteArray one = "[d] A: one\n";
    // Longer than the first content, so the size alone looks like ordinary growth and cannot
    // reveal the replacement.
    const QByteArray longer = "[d] B: 1\n[d] B: 2\n[d] B: 3, a good deal longer than the first\n";
    QTest::newRow("empty, deleted and written again")
        << QByteArray("") << QByteArray() << false << false << QByteArray("[d] B: 1\n");
    QTest::newRow("empty, renamed over")
        << QByteArray("") << QByteArray() << true << false << QByteArray("[d] B: 1\n");
    QTest::newRow("longer, deleted and written again") << one << QByteArray() << false << false << longer;
    QTest::newRow("longer, renamed over") << one << QByteArray() << true << false << longer;
    QTest::newRow("shorter, renamed over")
        << QByteArray("[d] A: one, a good deal longer than the next file\n[d] A: two\n") << QByteArray()
        << true << false << QByteArray("[d] B: 1\n");
    QTest::newRow("empty replacement") << one << QByteArray() << false << false << QByteArray("");
    QTest::newRow("missing for a while") << one << QByteArray() << false << true << longer;
    // The last line has no line end. The old file is finished with once another takes its name, so
    // this line must still be shown, and before the replacement's.
    QTest::newRow("old file's last words read first")
        << one << QByteArray("[d] A: two\n[d] A: unfinished") << true << false << longer;
}

void testFollower::fileReplaced()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, lastWords);
    QFETCH(bool, renamedOver);
    QFETCH(bool, gapBetween);
    QFETCH(QByteArray, replacement);

    const QDate day(2016, 10, 2);
    timeSource::setNow(QDateTime(day, QTime(12, 0)));
    logFixture f("PARSECURRENTDAY=[1]\n", first);
    f.start();
    MainWindowTestAccess &w = f.w();
    w.tick();
    // Written after the tick, so these words are still unread when the file is replaced; only the
    // handle already open can reach them.
    if (!lastWords.isEmpty())
        f.appendLog(day, lastWords);

    const QString name = f.logName(day);
    if (renamedOver) {
        const QString aside = name + ".new";
        QFile next(aside);
        QVERIFY(next.open(QIODevice::WriteOnly));
        next.write(replacement);
        next.close();
        // rename() puts the new file in place in one step, so the name never goes missing.
        // QFile::rename() would refuse because the target exists.
        QCOMPARE(std::rename(QFile::encodeName(aside).constData(), QFile::encodeName(name).constData()), 0);
    } else {
        QVERIFY(QFile::remove(name));
        if (gapBetween)
            w.tick();
        f.writeLog(day, replacement);
    }
    // The second tick finds nothing new and must add nothing; a follower that took the file for
    // replaced again would list its lines twice.
    w.tick();
    w.tick();
    f.appendLog(day, "[d] C: after\n");
    w.tick();

    QStringList expected;
    // The expected rows are the lines of all the texts in the order written. Empty pieces from the
    // split are dropped, and mid(4) cuts the "[d] " that the chat list does not show: "[d] A: one"
    // becomes "A: one".
    for (const QByteArray &text : {first, lastWords, replacement, QByteArray("[d] C: after\n")}) {
        for (const QByteArray &line : text.split('\n'))
            if (!line.isEmpty())
                expected << QString(line.mid(4));
    }
    QCOMPARE(logFixture::rows(w.ui()->listChat), expected);
    QCOMPARE(w.logFile()->fileName(), name);
}

void testFollower::rewrittenInPlace_data()
{
    QTest::addColumn<QString>("first");   // the log as read before the rewrite
    QTest::addColumn<bool>("readByTick"); // else read when the program starts
    QTest::addColumn<QString>("rewrite"); // the file's whole content afterwards, the same inode
    QTest::addColumn<int>("form");

    const QString three = "[d] A: one, a good deal longer than what comes after it\n"
                          "[d] A: two, just as long as the line before it was\n[d] A: three\n";
    // Longer than the first content, with a sale and a crafted item where reading on at the
    // old offset would start in the middle of a line.
    QString twelve =
        "[d] B: 1\n[d] Item crafted: Iron Nail\n"
        "[d] Good news! The item Iron Sword sold for 120 gold and can be collected at the bank\n";
    for (int i = 4; i <= 12; ++i)
        twelve += QString("[d] B: %1\n").arg(i);
    // Only the three names change, so the length stays the same to the byte and just the content
    // tells the rewrite from an untouched file.
    const QString sameLength = QString(three).replace('A', 'Z');
    const QString two = "[d] A: one\n[d] A: two\n";
    // It starts with the same line as `two`, so comparing the first line alone would take this for
    // growth.
    const QString copied = "[d] A: one\n[d] X: another day's log, copied over this one\n" + twelve;
    const QString unfinished = three + "[d] A: hal";

    // The form travels through the data table as an int, which needs no registration with Qt's
    // meta-type system, and is cast back in the test.
    const int utf8 = int(unicodeForm::utf8);
    const int utf16 = int(unicodeForm::utf16le);
    QTest::newRow("refilled shorter") << three << true << QString("[d] B: 1\n") << utf8;
    QTest::newRow("refilled to the old length") << three << true << sameLength << utf8;
    QTest::newRow("refilled longer") << three << true << twelve << utf8;
    QTest::newRow("refilled longer, read at start") << three << false << twelve << utf8;
    QTest::newRow("longer file copied over, same first line") << two << true << copied << utf8;
    QTest::newRow("refilled while a line is unfinished") << unfinished << true << twelve << utf8;
    QTest::newRow("utf-16: refilled longer") << three << true << twelve << utf16;
    QTest::newRow("utf-16: copied over, read at start") << two << false << copied << utf16;
    QTest::newRow("utf-16: refilled to the old length") << three << false << sameLength << utf16;
    // The same bytes up to the old offset: the file only grew.
    QTest::newRow("grown") << three << true << three + twelve << utf8;
    QTest::newRow("grown, read at start") << three << false << three + twelve << utf8;
    // The held-back "[d] A: hal" is continued by "lo", so it has to come out as one line and not
    // be dropped as in a rewrite.
    QTest::newRow("grown, unfinished line ends")
        << unfinished << true << unfinished + "lo\n" + twelve << utf8;
    QTest::newRow("utf-16: grown, unfinished line ends")
        << unfinished << false << unfinished + "lo\n" + twelve << utf16;
}

// The game, or a user, writes the log anew between two ticks, and keeps the file's inode.
void testFollower::rewrittenInPlace()
{
    QFETCH(QString, first);
    QFETCH(bool, readByTick);
    QFETCH(QString, rewrite);
    QFETCH(int, form);

    const unicodeForm in = unicodeForm(form);
    const QDate day(2016, 10, 2);
    timeSource::setNow(QDateTime(day, QTime(12, 0)));
    // Either the text is there when the program starts, or it is appended afterwards and read by
    // the tick, so both ways of reading have to remember enough to notice a rewrite.
    logFixture f("PARSECURRENTDAY=[1]\n", readByTick ? QByteArray() : withMark(first, in));
    f.start();
    MainWindowTestAccess &w = f.w();
    if (readByTick)
        f.appendLog(day, withMark(first, in));
    w.tick();

    const QByteArray name = QFile::encodeName(f.logName(day));
    // Equal inode numbers before and after prove that the row tests a rewrite in place. A new
    // inode would make it another case of fileReplaced().
    struct stat before, after;
    QCOMPARE(stat(name.constData(), &before), 0);
    f.writeLog(day, withMark(rewrite, in));
    QCOMPARE(stat(name.constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    w.tick();
    // encoded() and not withMark(): a byte order mark belongs only at the start of a file.
    f.appendLog(day, encoded("[d] C: after\n", in));
    w.tick();

    // The piece after the last line end is dropped: "a\nb" gives just "a", and "a\n" gives "a" as
    // well, since the split leaves an empty piece at its end.
    const auto wholeLines = [](const QString &text) {
        QStringList lines = text.split('\n');
        lines.removeLast(); // not ended yet, or empty
        return lines;
    };
    // If the new content starts with the old, the old lines must be listed once, as part of it.
    // Otherwise the lines already read stay listed and the whole new content follows; an
    // unfinished old line is gone for good.
    const bool grown = rewrite.startsWith(first);
    const QStringList expected =
        (grown ? QStringList() : wholeLines(first)) + wholeLines(rewrite) + QStringList{"[d] C: after"};
    QCOMPARE(logFixture::rows(w.ui()->listLog), expected);
    // Reading on at the old offset would start inside a line and leave a fragment without a date
    // in this list.
    QCOMPARE(logFixture::rows(w.ui()->listDebug), QStringList());
    QStringList sales;
    for (const QString &line : expected.filter("Good news!"))
        sales << line.mid(4);
    QCOMPARE(logFixture::rows(w.ui()->listVendors), sales);
}

void testFollower::encodedLog_data()
{
    QTest::addColumn<int>("form");
    QTest::newRow("utf-8") << int(unicodeForm::utf8);
    QTest::newRow("utf-16 le") << int(unicodeForm::utf16le);
    QTest::newRow("utf-16 be") << int(unicodeForm::utf16be);
    QTest::newRow("utf-32 le") << int(unicodeForm::utf32le);
    QTest::newRow("utf-32 be") << int(unicodeForm::utf32be);
}

// A log with a byte order mark reads as text: past days, today's backlog, and what the game
// appends, also when a read ends inside a character or a line.
void testFollower::encodedLog()
{
    QFETCH(int, form);

    const QDate day(2016, 10, 2);
    timeSource::setNow(QDateTime(day, QTime(12, 0)));
    // The range of past days ends with today, which is also read as the current day. The rows
    // expected below hold today's lines once, so it must not be read twice.
    logFixture f("PARSECURRENTDAY=[1]\nPARSEPASTDAY=[1]\nPARSEPASTDAYBEGIN=[2016-10-01]\n"
                 "PRASEPASTDAYEND=[2016-10-02]\n");
    const unicodeForm in = unicodeForm(form);
    // Yesterday's file ends without a line end, yet its last line counts as complete. The same
    // ending in today's file below has to wait for more.
    f.writeLog(day.addDays(-1), withMark(QString::fromUtf8("[d] A: gestern grüß\r\n[d] A: ohne Ende"), in));
    f.writeLog(day, withMark(QString::fromUtf8("[d] B: heute é\r\n[d] B: hal"), in));
    f.start();
    MainWindowTestAccess &w = f.w();
    w.tick();

    // "lo " comes before the emoji, so the character starts at byte 3, 6 or 12 in UTF-8, UTF-16
    // and UTF-32. The cuts at 5, 8 and 14 each fall two bytes into its four, which in UTF-16 is
    // just between the surrogates.
    const QByteArray rest = encoded(QString::fromUtf8("lo \xf0\x9f\x98\x80 wieder\n[d] B: zuletzt\n"), in);
    // Inside the four-byte character: between its UTF-16 units, or inside one of its bytes' groups.
    const int cut = in == unicodeForm::utf8                                      ? 5
                    : (in == unicodeForm::utf16le || in == unicodeForm::utf16be) ? 8
                                                                                 : 14;
    f.appendLog(day, rest.left(cut));
    w.tick();
    f.appendLog(day, rest.mid(cut));
    w.tick();
    QCOMPARE(
        logFixture::rows(w.ui()->listChat),
        (QStringList{QString::fromUtf8("A: gestern grüß"), "A: ohne Ende", QString::fromUtf8("B: heute é"),
                     QString::fromUtf8("B: hallo \xf0\x9f\x98\x80 wieder"), "B: zuletzt"}));
}

void testFollower::eventLoopStep()
{
    logFixture f;
    f.start();
    MainWindowTestAccess &w = f.w();
    // pendingLines() and lineCounter() hand out references, so a batch near the limit can be set
    // up without writing 10000 lines.
    w.pendingLines() = QStringList{"[d] A: 9999", "[d] A: 10000", "[d] A: 10001"};
    w.lineCounter() = 9998;

    // -1 tells a loop that never ran from one that ran while the list was still empty.
    int listedWhenLoopRan = -1;
    atNextEventLoopTurn([&] { listedWhenLoopRan = w.ui()->listChat->count(); });
    w.tick();

    // The loop ran before the 10000th line was classified, and counting starts again.
    QCOMPARE(listedWhenLoopRan, 1);
    // The first line brings the counter to 9999, the second to 10000, where the loop runs and the
    // count restarts, and the third to 1.
    QCOMPARE(w.lineCounter(), 1);
    QCOMPARE(w.ui()->listChat->count(), 3);
}

void testFollower::tickDuringBatch()
{
    logFixture f("PARSECURRENTDAY=[1]\n", "[d] A: 1\n[d] A: 2\n[d] A: 3\n");
    MainWindow &window = f.start();
    MainWindowTestAccess &w = f.w();
    // One short of 10000, so the loop gets its turn at the first of the three lines, while all of
    // them are still to be classified.
    w.lineCounter() = 9999;

    // At the batch's first event-loop turn the game writes a line and the log timer fires.
    const QDate day = timeSource::today();
    atNextEventLoopTurn([&] { f.appendLog(day, "[d] A: 4\n"); });
    // The window takes this for its own log timer because the id matches. The event must be on the
    // heap, since postEvent() takes ownership of it.
    QCoreApplication::postEvent(&window, new QTimerEvent(w.logTimerId()));
    w.tick();

    // The held-back tick ran once the batch was over: every line once, in file order.
    QCOMPARE(logFixture::rows(w.ui()->listChat), (QStringList{"A: 1", "A: 2", "A: 3", "A: 4"}));
    // Only one tick was called by hand, so "A: 4" can only have come from the one posted during
    // the batch.
    QVERIFY(w.pendingLines().isEmpty());
}

void testFollower::scrolling_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("scroll");
    QTest::addColumn<QString>("scrolled");

    // The tab is an index into tabMainTab, and the last column holds the object name of the one
    // list that should end up at its bottom.
    QTest::newRow("chat on screen") << 2 << true << "listChat";
    QTest::newRow("log on screen") << 1 << true << "listLog";
    QTest::newRow("debug on screen") << 6 << true << "listDebug";
    QTest::newRow("main on screen") << 0 << true << "";
    QTest::newRow("not asked") << 2 << false << "";
}

void testFollower::scrolling()
{
    QFETCH(int, tab);
    QFETCH(bool, scroll);
    QFETCH(QString, scrolled);

    logFixture f("PARSECURRENTDAY=[1]\n", "");
    MainWindow &window = f.start();
    MainWindowTestAccess &w = f.w();
    // Small enough that 100 rows do not fit, so there is something to scroll.
    window.resize(600, 300);
    w.ui()->tabMainTab->setCurrentIndex(tab);
    w.ui()->actionScroll_to_bottom_on_chat_log_debug->setChecked(scroll);
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The dated lines go to both the log and the chat list, the undated ones to debug, so each of
    // the three gets 100 rows. The 200 lines together stay below the limit for bulk mode.
    QByteArray lines = numberedLines(100, "Alice: hi");
    for (int i = 0; i < 100; ++i)
        lines += QString("undated %1\n").arg(i).toUtf8();
    f.appendLog(timeSource::today(), lines);
    w.tick();
    // Lets pending layout work finish first, so the scroll bars' ranges match the rows just added.
    QCoreApplication::processEvents();

    for (QListWidget *list : {w.ui()->listLog, w.ui()->listChat, w.ui()->listDebug}) {
        const QScrollBar *bar = list->verticalScrollBar();
        if (list->objectName() == scrolled) {
            // Without this check, a list that fits its view would pass with 0 equal to 0.
            QVERIFY(bar->maximum() > 0);
            QCOMPARE(bar->value(), bar->maximum());
        } else {
            QCOMPARE(bar->value(), 0);
        }
    }
}

void testFollower::bulkBatchAsLineByLine_data()
{
    QTest::addColumn<QByteArray>("trimming");
    QTest::newRow("defaults") << QByteArray();
    // The rows vary how many lines are cleared once a list is full: a part of the limit, more than
    // the limit (500 of 200), and 0.
    QTest::newRow("trimmed often") << QByteArray("MAXDISPLAYLINES=[300]\nLINESTOCLEARWHENFULL=[40]\n");
    QTest::newRow("trimmed to nothing") << QByteArray("MAXDISPLAYLINES=[200]\nLINESTOCLEARWHENFULL=[500]\n");
    QTest::newRow("trimmed by one") << QByteArray("MAXDISPLAYLINES=[50]\nLINESTOCLEARWHENFULL=[0]\n");
}

void testFollower::bulkBatchAsLineByLine()
{
    // The backlog's bulk batch against the same lines handed to the router one by one, in a
    // batch's brackets as they were before the batch did its own bookkeeping.
    QFETCH(QByteArray, trimming);
    // Both windows get these options, but only the first gets PARSECURRENTDAY, so the second
    // starts with empty lists and sees nothing but the lines handed to it.
    const QByteArray options = "SEPERATECRITICALHITS=[1]\nSHOWKILLINGBLOWSKILL=[1]\n" + trimming;
    QStringList lines;
    QStringList batched;
    {
        // The block destroys the first window and its fixture before the second is built; only the
        // copied lines and the recorded state outlive it.
        logFixture f("PARSECURRENTDAY=[1]\n" + options, mixedLog(6000));
        f.start();
        // Copied before the tick, which empties the queue. Taking the lines from here gives both
        // runs exactly the same input, after the reader has split and filtered it.
        lines = f.w().pendingLines();
        QVERIFY(lines.size() > 500);
        f.w().tick();
        QVERIFY(f.w().pendingLines().isEmpty());
        batched = shownState(f);
    }

    logFixture f(options);
    f.start();
    MainWindowTestAccess &w = f.w();
    // Sorting stays off while rows are added, since a sorted table moves a row as soon as its cell
    // is set. It is turned on again before the state is taken, as row order is part of the
    // comparison.
    w.combatWindow()->disableSorting();
    w.bulkParse() = true;
    for (const QString &line : qAsConst(lines))
        w.parseLine(line);
    w.bulkParse() = false;
    w.combatWindow()->enableSorting();
    const QStringList oneByOne = shownState(f);

    // Enough of each kind that the comparison means something.
    QVERIFY(oneByOne.filter(QRegularExpression("^tab ")).size() >= 4);
    // The pattern asks for 20 salvage rows or more: two digits starting with 2 to 9, or at least
    // three digits. 19 does not match, 20 and 100 do.
    QVERIFY(oneByOne.indexOf(QRegularExpression("^salvage: .* ([2-9]\\d|\\d{3,}) rows$")) != -1);
    // Stops at the first differing entry and prints both sides. The sizes are compared only
    // afterwards, because a bare difference in length would not show where the states part.
    for (int i = 0; i < qMin(batched.size(), oneByOne.size()); ++i)
        if (batched.at(i) != oneByOne.at(i))
            QFAIL(qPrintable(QString("line %1 of the state: batched \"%2\", one by one \"%3\"")
                                 .arg(i)
                                 .arg(batched.at(i), oneByOne.at(i))));
    QCOMPARE(batched.size(), oneByOne.size());
}

// QTEST_MAIN creates the QApplication that the windows and progressWatcher rely on. The moc file
// is included because the Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(testFollower)
#include "test_follower.moc"
