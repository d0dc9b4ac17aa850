// A day's backlog through the whole main window, beside the shortest loop that reads the
// same lines and tests the same markers. Prints one figure a line.
//   bench_backlog [lines]   (default 200000)

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimerEvent>
#include <QVector>
#include <cstdio>
#include <memory>

#include "app/mainwindow.h"
#include "log/chatline.h"
#include "settings/timesource.h"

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
};

namespace {

// A day of play: mostly combat, some chat and loot, a little of everything else.
QByteArray backlog(int count)
{
    static const char *const creatures[] = {"Skeleton", "Wolf", "Cave Bear", "Elder Wisp", "Bandit Archer"};
    static const char *const skills[] = {"Bow", "Sword", "Fireball", "Ice Arrow", "Death Blossom"};
    QByteArray text;
    text.reserve(count * 90);
    QTime clock(8, 0);
    for (int i = 0; i < count; ++i) {
        if (i % 7 == 0)
            clock = clock.addSecs(1);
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

// The floor: the same file read line by line and tested against the same markers.
// Returns the lines read; the routes land in `routed` so that the tests are not optimised away.
int floorPass(const QString &fileName, QVector<int> &routed)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QTextStream stream(&file);
    routed.fill(0, int(chatLine::route::unmatched) + 2);
    int lines = 0;
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        ++lines;
        const chatLine::parts parts = chatLine::split(line);
        ++routed[parts.dated ? int(chatLine::classify(parts.body)) : int(chatLine::route::unmatched) + 1];
    }
    return lines;
}

void print(const char *name, double value, const char *unit)
{
    std::printf("%-38s %12.0f %s\n", name, value, unit);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 200000;

    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QDir().mkpath("game/ChatLogs");
    const QString logName =
        dir.filePath("game/ChatLogs/SotAChatLog_Bob_" + timeSource::today().toString("yyyy-MM-dd") + ".txt");
    {
        QFile settings("settings.cfg");
        settings.open(QIODevice::WriteOnly);
        settings.write("VERSION=[0.5.1]\nCHARACTERNAME=[Bob]\nPARSECURRENTDAY=[1]\nAPPDATAPATH=[" +
                       dir.filePath("game/").toUtf8() + "]\n");
        QFile log(logName);
        log.open(QIODevice::WriteOnly);
        log.write(backlog(count));
    }

    // Warm the file cache, then the floor, then the whole pipeline.
    QVector<int> routed;
    floorPass(logName, routed);
    QElapsedTimer timer;
    timer.start();
    const int floorLines = floorPass(logName, routed);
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
    print("backlog lines", gathered, "lines");
    print("pipeline (start-up read + bulk batch)", pipelineRate, "lines/s");
    print("bulk batch alone", gathered / batchSeconds, "lines/s");
    print("floor (read + markers, no widgets)", floorRate, "lines/s");
    std::printf("%-38s %12.2f x (goal: 5 or less)\n", "pipeline / floor time", floorRate / pipelineRate);

    window.reset();
    QDir::setCurrent(previous);
    return gathered == floorLines ? 0 : 1;
}
