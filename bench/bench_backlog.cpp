// Backlogs through the whole main window, beside the shortest loop that reads the same lines
// and tests the same markers, and the memory the window holds while it follows. Prints one
// figure a line.
//   bench_backlog today [lines]                          (default 200000)
//   bench_backlog pastdays [days] [lines a day]          (default 7 days of 100000)
//   bench_backlog memory [lines] [seconds] [lines a second] [seconds between figures] [empty]
//                                                        (default 200000, 3600, 20, 900)
// With "empty", the memory mode also empties the Debug list and the lists that keep every line
// at each figure and prints the heap again, so what is left shows what else the program holds.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimerEvent>
#include <QVector>
#include <cstdio>
#include <malloc.h>
#include <memory>

#include "app/mainwindow.h"
#include "common/timesource.h"
#include "hud/clock/hudclock.h"
#include "log/chatline.h"
#include "ui_mainwindow.h"

// The bench drives the log timer's tick itself, as the first tick after start-up would.
class MainWindowTestAccess
{
public:
    static void tick(MainWindow &w)
    {
        QTimerEvent event(w.logTimerId);
        w.timerEvent(&event);
    }
    static int pending(const MainWindow &w) { return w.pendingLines.size(); }
    static const Ui::MainWindow *ui(const MainWindow &w) { return w.ui; }

    // The lists that grow with every line of their kind (Debug only up to MAXDISPLAYLINES).
    static void emptyGrowingLists(MainWindow &w)
    {
        for (QListWidget *list :
             {w.ui->listDebug, w.ui->listVendors, w.ui->listSkillGain, w.ui->listLoginsLogoffs,
              w.ui->listCraftingFishing, w.ui->listCraftingCrafting})
            list->clear();
    }

    // What else the event loop runs while the program follows: the clock overlay's one-second
    // tick, the player tracking every 1250 ms, and what was posted meanwhile.
    static void otherTimers(MainWindow &w, int second)
    {
        QTimerEvent clockTick(0);
        QCoreApplication::sendEvent(w.clockWindow, &clockTick);
        if (second * 4 % 5 < 4)
            w.mainTrackPlayerTimerEvent();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};

namespace {

// A day of play: mostly combat, some chat and loot, a little of everything else.
// Lines `first` to `first + count - 1` of such a day.
QByteArray backlog(int first, int count)
{
    static const char *const creatures[] = {"Skeleton", "Wolf", "Cave Bear", "Elder Wisp", "Bandit Archer"};
    static const char *const skills[] = {"Bow", "Sword", "Fireball", "Ice Arrow", "Death Blossom"};
    QByteArray text;
    text.reserve(count * 90);
    for (int i = first; i < first + count; ++i) {
        const QTime clock = QTime(8, 0).addSecs(i / 7 + 1);
        const QString date = "[10/2/2016 " + clock.toString("h:mm:ss AP") + "] ";
        const char *creature = creatures[i % 5];
        const char *skill = skills[(i / 5) % 5];
        QString body;
        const int kind = i % 100;
        if (kind < 30)
            body = QString("Bob attacks %1 and hits, dealing %2 points of damage from %3.")
                       .arg(creature)
                       .arg(i % 97)
                       .arg(skill);
        else if (kind < 45)
            body = QString("%1 attacks Bob and hits, dealing %2 points of damage.").arg(creature).arg(i % 31);
        else if (kind < 52)
            body = QString("%1 tried to attack Bob and missed.").arg(creature);
        else if (kind < 56)
            body = QString("%1 tried to attack Bob but Bob dodges.").arg(creature);
        else if (kind < 58)
            body = QString("%1 tried to attack Bob but was blocked").arg(creature);
        else if (kind < 63)
            body = QString("Bob is healed for %1 points of health.").arg(i % 50);
        else if (kind < 66)
            body = QString("%1 has been slain by Bob").arg(creature);
        else if (kind < 67)
            body = QString("Bob takes %1 points of damage from Chaotic Feedback").arg(i % 9);
        else if (kind < 77)
            body = QString("[Zone] Alice%1: anyone up for the %2 hunt?").arg(i % 13).arg(creature);
        else if (kind < 78)
            body = QString("Carol: meet me at the bank (To Bob)");
        else if (kind < 83)
            body = QString("Item %1 Hide added to inventory.").arg(creature);
        else if (kind < 85)
            body = QString("Your gloves take 1 damage to primary durability");
        else if (kind < 86)
            body = QString("Your skill %1 has increased to level %2").arg(skill).arg(i % 100);
        else if (kind < 88)
            body = i % 2 ? "You caught nothing" : "You gained an item Trout from fishing";
        else if (kind < 89)
            body = QString("Item crafted: Iron Nail");
        else if (kind < 90)
            body = QString("Successfully salvaged an item (Iron %1 ) for Iron Ingot x%2.")
                       .arg(skill)
                       .arg(i % 4 + 1);
        else if (kind < 91)
            body = QString("Good news! The item %1 Bow sold for 120 gold and can be collected at the bank")
                       .arg(creature);
        else if (kind < 92)
            body = QString("Alice%1 is now %2").arg(i % 13).arg(i % 2 ? "online" : "offline");
        else if (kind < 93)
            body = "The training dummy takes no damage";
        else if (kind < 94)
            body = "The sun rises over Novia";
        else if (i % 1000 == 994)
            body = "AdventurerLevel: 62 ProducerLevel: 40 GameTime: 812345 Strength: 45 Dexterity: 30";
        else if (i % 1000 == 995)
            body = i % 2000 < 1000 ? "Entering Novia from Owl's Head" : "Entering Owl's Head";
        else
            body = QString("Bob attacks %1 and hits, dealing %2 points of damage.").arg(creature).arg(i % 41);
        text += (kind == 99 && i % 500 == 99 ? QString("========== ====== NEW SESSION ===== ==========")
                                             : date + body)
                    .toUtf8();
        text += '\n';
    }
    return text;
}

// The floor: the given files read line by line and tested against the same markers.
// Returns the lines read; the routes land in `routed` so that the tests are not optimised away.
int floorPass(const QStringList &fileNames, QVector<int> &routed)
{
    routed.fill(0, int(chatLine::route::unmatched) + 2);
    int lines = 0;
    for (const QString &fileName : fileNames) {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QTextStream stream(&file);
        while (!stream.atEnd()) {
            const QString line = stream.readLine();
            ++lines;
            const chatLine::parts parts = chatLine::split(line);
            ++routed[parts.dated ? int(chatLine::classify(parts.body)) : int(chatLine::route::unmatched) + 1];
        }
    }
    return lines;
}

void print(const char *name, double value, const char *unit)
{
    std::printf("%-38s %12.0f %s\n", name, value, unit);
}

void printRatio(const char *name, double ratio)
{
    std::printf("%-38s %12.2f x (goal: 5 or less)\n", name, ratio);
}

// Resident memory of this process in MB: "VmRSS" now, "VmHWM" its peak so far.
double residentMegabytes(const char *field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// What the program holds on the heap in MB. Resident memory alone can hide growth: blocks freed
// after the backlog stay resident, and later growth fills them before the figure moves.
double heapMegabytes()
{
    return mallinfo2().uordblks / (1024.0 * 1024.0);
}

void printMemory(const char *name)
{
    std::printf("%-38s %12.0f MB resident, %6.1f MB on the heap\n", name, residentMegabytes("VmRSS"),
                heapMegabytes());
}

// A working folder with a game folder for Bob and a "settings.cfg" pointing at it.
struct gameFolder
{
    QTemporaryDir dir;
    QString previous = QDir::currentPath();

    explicit gameFolder(const QByteArray &extraSettings)
    {
        QDir::setCurrent(dir.path());
        QDir().mkpath("game/ChatLogs");
        QFile settings("settings.cfg");
        settings.open(QIODevice::WriteOnly);
        settings.write("VERSION=[0.5.1]\nCHARACTERNAME=[Bob]\nAPPDATAPATH=[" +
                       dir.filePath("game/").toUtf8() + "]\n" + extraSettings);
    }
    ~gameFolder() { QDir::setCurrent(previous); }

    QString logName(const QDate &day) const
    {
        return dir.filePath("game/ChatLogs/SotAChatLog_Bob_" + day.toString("yyyy-MM-dd") + ".txt");
    }
    // The player walking about a map, as the game writes it.
    void writePlayer(int step) const
    {
        QFile data(dir.filePath("game/CurrentPlayerData.xml"));
        data.open(QIODevice::WriteOnly);
        data.write(QString("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CurrentPlayerData>\n"
                           "  <map_friendly>Novia</map_friendly>\n  <map_file>Novia</map_file>\n"
                           "  <loc_x>%1</loc_x>\n  <loc_y>12.5</loc_y>\n  <loc_z>%2</loc_z>\n"
                           "  <orientation>90</orientation>\n</CurrentPlayerData>\n")
                       .arg(100 + step % 50)
                       .arg(200 - step % 40)
                       .toUtf8());
    }
    void writeLog(const QDate &day, const QByteArray &text) const
    {
        QFile log(logName(day));
        log.open(QIODevice::WriteOnly);
        log.write(text);
    }
};

// Start-up (the constructor gathers the lines) and the first tick (the bulk batch), timed
// beside the floor over the same files. Returns false when the two saw different line counts.
bool pipelineAgainstFloor(const QStringList &files, const char *what)
{
    // Warm the file cache, then the floor, then the whole pipeline.
    QVector<int> routed;
    floorPass(files, routed);
    QElapsedTimer timer;
    timer.start();
    const int floorLines = floorPass(files, routed);
    const double floorSeconds = timer.nsecsElapsed() / 1e9;

    timer.restart();
    auto window = std::make_unique<MainWindow>();
    const double startSeconds = timer.nsecsElapsed() / 1e9;
    const int gathered = MainWindowTestAccess::pending(*window);
    timer.restart();
    MainWindowTestAccess::tick(*window);
    const double batchSeconds = timer.nsecsElapsed() / 1e9;

    const double floorRate = floorLines / floorSeconds;
    const double pipelineRate = gathered / (startSeconds + batchSeconds);
    std::printf("%s\n", what);
    print("backlog lines", gathered, "lines");
    print("pipeline (start-up read + bulk batch)", pipelineRate, "lines/s");
    print("bulk batch alone", gathered / batchSeconds, "lines/s");
    print("floor (read + markers, no widgets)", floorRate, "lines/s");
    printRatio("pipeline / floor time", floorRate / pipelineRate);
    return gathered == floorLines;
}

// Today's backlog of `count` lines, read at start-up.
int today(int count)
{
    gameFolder folder("PARSECURRENTDAY=[1]\n");
    folder.writeLog(timeSource::today(), backlog(0, count));
    return pipelineAgainstFloor({folder.logName(timeSource::today())}, "today's backlog at start-up") ? 0 : 1;
}

// The `days` days before today, `count` lines each, read at start-up through PARSEPASTDAY;
// today has no log yet.
int pastDays(int days, int count)
{
    const QDate first = timeSource::today().addDays(-days);
    gameFolder folder("PARSEPASTDAY=[1]\nPARSEPASTDAYBEGIN=[" + first.toString("yyyy-MM-dd").toUtf8() +
                      "]\nPRASEPASTDAYEND=[" + timeSource::today().toString("yyyy-MM-dd").toUtf8() + "]\n");
    QStringList files;
    const QByteArray text = backlog(0, count);
    for (int day = 0; day < days; ++day) {
        folder.writeLog(first.addDays(day), text);
        files << folder.logName(first.addDays(day));
    }
    return pipelineAgainstFloor(files, "past days at start-up (PARSEPASTDAY)") ? 0 : 1;
}

// Rows of the main window's lists and of the salvage table: the Log, Chat and Debug lists are
// trimmed at MAXDISPLAYLINES, the others keep every line.
QString rows(MainWindow &w)
{
    const Ui::MainWindow *ui = MainWindowTestAccess::ui(w);
    const std::pair<const char *, int> counts[] = {{"log", ui->listLog->count()},
                                                   {"chat", ui->listChat->count()},
                                                   {"debug", ui->listDebug->count()},
                                                   {"sales", ui->listVendors->count()},
                                                   {"skill gains", ui->listSkillGain->count()},
                                                   {"logons", ui->listLoginsLogoffs->count()},
                                                   {"fishing", ui->listCraftingFishing->count()},
                                                   {"crafting", ui->listCraftingCrafting->count()},
                                                   {"salvage", ui->tblCraftingSalvage->rowCount()}};
    QStringList parts;
    for (const auto &[name, count] : counts)
        parts << QString("%1 %2").arg(name).arg(count);
    return parts.join(", ");
}

// Resident memory for today's backlog of `count` lines, then every `interval` seconds of
// following at `perSecond` new lines a second: one tick a second on a clock the bench moves a
// second a tick, so an hour of following takes far less than an hour.
int memory(int count, int seconds, int perSecond, int interval, bool emptyKept)
{
    gameFolder folder("PARSECURRENTDAY=[1]\nSTARTTRACKPLAYER=[1]\n");
    QDateTime clock = QDateTime::currentDateTime();
    clock.setTime(QTime(8, 0));
    timeSource::setNow(clock);
    const QString logName = folder.logName(clock.date());
    folder.writeLog(clock.date(), backlog(0, count));
    folder.writePlayer(0);

    std::printf("resident memory, following at %d lines a second\n", perSecond);
    printMemory("before the window");
    auto window = std::make_unique<MainWindow>();
    MainWindowTestAccess::tick(*window);
    printMemory("after the backlog");
    print("peak after the backlog", residentMegabytes("VmHWM"), "MB");
    std::printf("  rows: %s\n", qPrintable(rows(*window)));

    // New lines go on with the same mix, as the game would write them.
    QFile log(logName);
    log.open(QIODevice::WriteOnly | QIODevice::Append);
    for (int second = 1; second <= seconds; ++second) {
        log.write(backlog(count + (second - 1) * perSecond, perSecond));
        log.flush();
        clock = clock.addSecs(1);
        timeSource::setNow(clock);
        MainWindowTestAccess::tick(*window);
        if (second % 5 == 0)
            folder.writePlayer(second / 5);
        MainWindowTestAccess::otherTimers(*window, second);
        if (second % interval == 0 || second == seconds) {
            const QByteArray name =
                "after " + QByteArray::number(second / 60.0, 'g', 4) + " min of following";
            printMemory(name.constData());
            if (emptyKept) {
                MainWindowTestAccess::emptyGrowingLists(*window);
                std::printf("%-38s %12s %6.1f MB on the heap\n", "  with the growing lists emptied", "",
                            heapMegabytes());
            }
        }
    }
    print("peak after following", residentMegabytes("VmHWM"), "MB");
    std::printf("  rows: %s\n", qPrintable(rows(*window)));
    const int unread = MainWindowTestAccess::pending(*window);
    timeSource::setNow(QDateTime());
    return unread == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray("today");
    auto number = [argc, argv](int at, int otherwise) {
        return argc > at ? QByteArray(argv[at]).toInt() : otherwise;
    };

    if (mode == "today")
        return today(number(2, 200000));
    if (mode == "pastdays")
        return pastDays(number(2, 7), number(3, 100000));
    if (mode == "memory")
        return memory(number(2, 200000), number(3, 3600), number(4, 20), number(5, 900),
                      argc > 6 && QByteArray(argv[6]) == "empty");
    std::fprintf(stderr, "usage: bench_backlog [today [lines] | pastdays [days] [lines] | "
                         "memory [lines] [seconds] [lines a second] [seconds between figures] [empty]]\n");
    return 2;
}
