// Every file the program writes is saved whole or not at all, also where the folder takes no
// new file or keeps another user's file from being replaced, through a symlink and with the
// file's own owner, group and permissions.

#include <QGraphicsView>
#include <QListWidget>
#include <QtTest>

#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "hud/exp/explookup.h"
#include "hud/map/mapscene.h"
#include "mainwindowaccess.h"
#include "otheruser.h"
#include "settings/settingsstore.h"
#include "testsupport.h"

namespace {

// One writer of the program, set up in the current folder: the file it writes (below that
// folder), a text that only its new content holds, and the save itself.
struct writer
{
    QString file;
    QByteArray marker;
    std::function<void()> save;
};
using writerFactory = std::function<writer(const workingFolder &)>;

enum class edge { cutShort, lockedFolder, lockedFolderFull, stickyFolder, symlink, permissions, owner };

QString exportAnswer(QWidget *, const QString &, const QString &, const QString &)
{
    return QDir::current().filePath("exports/out.csv");
}

struct mapHolder
{
    QGraphicsView view;
    mapScene scene{&view};
};

writer settingsWriter(const workingFolder &)
{
    auto store = std::make_shared<settingsStore>();
    store->CHARACTERNAME = "Hero";
    return {"settings.cfg", "CHARACTERNAME=[Hero]", [store] { store->writeSettingsFile(); }};
}

writer libraryWriter(const workingFolder &)
{
    auto library = std::make_shared<explookup>();
    for (int i = 0; i < 8; ++i)
        library->addKill("Cave", QString("Rat number %1").arg(i));
    return {"expList.dvk", "Cave.Rat number 7|0", [library] { library->saveLibrary(); }};
}

std::shared_ptr<mapHolder> caveMap(const workingFolder &folder)
{
    folder.copyIcons();
    auto map = std::make_shared<mapHolder>();
    map->scene.newMap("Cave", "cave_file", 0, 0, 0, 0);
    return map;
}

writer mapFileWriter(const workingFolder &folder)
{
    auto map = caveMap(folder);
    return {"maps/Cave.csv", "Cave,cave_file,0,5,5,-500,-500\n",
            [map] { map->scene.writeMapFile(QDir::current().filePath("maps/Cave.csv")); }};
}

writer backgroundWriter(const workingFolder &folder)
{
    auto map = caveMap(folder);
    return {"icons/Cave-background.png", "\x89PNG", [map] { map->scene.saveBackgroundImage(); }};
}

writer csvWriter(const workingFolder &folder)
{
    folder.writeSettings();
    auto window = std::make_shared<startedWindow>();
    window->ui()->listLog->addItems({"[1/2/2016 3:04:05 PM] a, b and c", "second line of the log"});
    window->ui()->tabMainTab->setCurrentWidget(window->ui()->tabLog);
    MainWindowTestAccess::saveFileNameHook() = exportAnswer;
    return {"exports/out.csv", "second line of the log\n", [window] { window->a().exportCsv(); }};
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Runs `work` in a child process as an ordinary user, once `folder` is seen to take a new file
// from that user (`takesNewFile`) or to refuse one; permissions do not bind root, which the
// tests may run as. Answers the child's exit code.
int runAsOrdinaryUser(const std::function<void()> &work, const QString &folder, bool takesNewFile, uid_t uid,
                      gid_t gid)
{
    return runAs({uid, gid, {}}, [&] {
        if (takesNewFile) {
            const QString probe = folder + "/probe";
            if (!QFile(probe).open(QIODevice::WriteOnly) || !QFile::remove(probe))
                return 11;
        } else if (!refusesNewFile(folder)) {
            return 11;
        }
        work();
        return 0;
    });
}

} // namespace

Q_DECLARE_METATYPE(writerFactory)
Q_DECLARE_METATYPE(edge)

class tst_saves : public QObject
{
    Q_OBJECT

private slots:
    void init() { previousHook = MainWindowTestAccess::saveFileNameHook(); }
    void cleanup() { MainWindowTestAccess::saveFileNameHook() = previousHook; }

    void save_data();
    void save();

private:
    MainWindowTestAccess::saveFileNameFunction previousHook = nullptr;
};

void tst_saves::save_data()
{
    QTest::addColumn<writerFactory>("makeWriter");
    QTest::addColumn<edge>("at");

    const QList<QPair<const char *, writerFactory>> writers{{"settings.cfg", settingsWriter},
                                                            {"expList.dvk", libraryWriter},
                                                            {"map file", mapFileWriter},
                                                            {"background image", backgroundWriter},
                                                            {"csv export", csvWriter}};
    const QList<QPair<const char *, edge>> edges{
        {"write fails part way", edge::cutShort},
        {"folder takes no new file", edge::lockedFolder},
        {"folder takes no new file, no room", edge::lockedFolderFull},
        {"sticky folder, another user's file", edge::stickyFolder},
        {"through a symlink", edge::symlink},
        {"permissions", edge::permissions},
        {"owner and group", edge::owner}};
    for (const auto &w : writers)
        for (const auto &e : edges)
            QTest::addRow("%s, %s", w.first, e.first) << w.second << e.second;
}

void tst_saves::save()
{
    QFETCH(writerFactory, makeWriter);
    QFETCH(edge, at);

    workingFolder folder;
    const writer w = makeWriter(folder);
    const QString path = folder.filePath(w.file);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));

    // Where the content lives: the file itself, or the target of a symlink in another folder.
    QString real = path;
    if (at == edge::symlink) {
        real = folder.filePath("elsewhere/" + QFileInfo(path).fileName());
        QVERIFY(QDir().mkpath(QFileInfo(real).absolutePath()));
        QVERIFY(QFile::link(real, path));
    }
    const QByteArray previous = "previous content\n";
    folder.write(QDir(folder.path()).relativeFilePath(real), previous);
    if (at == edge::permissions)
        QVERIFY(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const passwd *nobody = getpwnam("nobody");
    const uid_t uid = nobody ? nobody->pw_uid : 65534;
    const gid_t gid = nobody ? nobody->pw_gid : 65534;
    if (at == edge::owner) {
        const group *games = getgrnam("games");
        QCOMPARE(chown(QFile::encodeName(real).constData(), uid, games ? games->gr_gid : 60), 0);
    }
    const QFile::Permissions permissions = QFile::permissions(real);
    struct stat owned = {};
    QCOMPARE(stat(QFile::encodeName(real).constData(), &owned), 0);
    const QString realFolder = QFileInfo(real).absolutePath();
    const QStringList before = entries(realFolder);

    switch (at) {
    case edge::cutShort: {
        // A file size limit makes the write break off part way, as a full disk would.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit small = old;
        small.rlim_cur = 16;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        w.save();
        setrlimit(RLIMIT_FSIZE, &old);

        QCOMPARE(folder.read(w.file), previous);
        QCOMPARE(entries(realFolder), before);
        return;
    }
    case edge::lockedFolder:
    case edge::lockedFolderFull:
    case edge::stickyFolder: {
        // What the writer writes where nothing is in the way.
        w.save();
        const QByteArray whole = folder.read(w.file);
        QVERIFY(whole.contains(w.marker));
        folder.write(QDir(folder.path()).relativeFilePath(real), previous);

        const std::function<void()> save = at != edge::lockedFolderFull ? w.save : [&w] {
            // As on a full disk, the file has no room to grow.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit small{};
            getrlimit(RLIMIT_FSIZE, &small);
            small.rlim_cur = 16;
            setrlimit(RLIMIT_FSIZE, &small);
            w.save();
        };
        // The file is the user's; its folder, and the folders above it here, are root's and
        // only readable for others. A sticky folder takes anyone's new file, and the file, open to
        // all for writing, is another user's.
        for (QString dir = realFolder; dir.startsWith(folder.path()); dir = QFileInfo(dir).absolutePath()) {
            QCOMPARE(chown(QFile::encodeName(dir).constData(), 0, 0), 0);
            QCOMPARE(chmod(QFile::encodeName(dir).constData(), 0755), 0);
        }
        const bool sticky = at == edge::stickyFolder;
        if (sticky) {
            const passwd *daemon = getpwnam("daemon");
            QCOMPARE(chown(QFile::encodeName(real).constData(), daemon ? daemon->pw_uid : 1, 0), 0);
            QCOMPARE(chmod(QFile::encodeName(real).constData(), 0666), 0);
            QCOMPARE(chmod(QFile::encodeName(realFolder).constData(), 01777), 0);
        } else {
            QCOMPARE(chown(QFile::encodeName(real).constData(), uid, gid), 0);
        }
        QCOMPARE(runAsOrdinaryUser(save, realFolder, sticky, uid, gid), 0);
        QCOMPARE(folder.read(w.file), at != edge::lockedFolderFull ? whole : previous);
        QCOMPARE(entries(realFolder), before);
        return;
    }
    case edge::symlink:
        w.save();
        QVERIFY(QFileInfo(path).isSymLink());
        QCOMPARE(QFileInfo(path).symLinkTarget(), real);
        break;
    case edge::permissions:
    case edge::owner:
        w.save();
        break;
    }
    QVERIFY(QFile(real).size() > previous.size());
    QVERIFY(folder.read(w.file).contains(w.marker));
    QCOMPARE(QFile::permissions(real), permissions);
    struct stat after = {};
    QCOMPARE(stat(QFile::encodeName(real).constData(), &after), 0);
    QCOMPARE(after.st_uid, owned.st_uid);
    QCOMPARE(after.st_gid, owned.st_gid);
    QCOMPARE(entries(realFolder), before);
}

QTEST_MAIN(tst_saves)
#include "tst_saves.moc"
