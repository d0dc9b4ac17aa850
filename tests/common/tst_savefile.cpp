// The save helper replaces a file whole or not at all on both of its ways: a new file moved into
// place, and the file written over in place where the folder takes no new file or refuses to
// have the file replaced.

#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>

#include "common/savefile.h"
#include "otheruser.h"
#include "testsupport.h"

namespace {

// Open: the saving process may add a file to the folder. Locked: the folder is root's and only
// readable for others, the file is nobody's, and nobody saves it. Sticky: a folder like /tmp,
// which takes nobody's new file but keeps a file of another user, open to all for writing, from
// being replaced by it.
enum class folder { open, locked, sticky };
enum class room { fileSizeLimit, fullDisk };

gid_t gamesGroup()
{
    const group *g = getgrnam("games");
    return g ? g->gr_gid : 60;
}

// Neither root nor nobody: the owner of the file in a sticky folder.
account daemonUser()
{
    const passwd *p = getpwnam("daemon");
    return {p ? p->pw_uid : 1, p ? p->pw_gid : 1, {}};
}

// Whether `folder` takes a new file from this process; the probe goes again.
bool takesNewFile(const QString &folder)
{
    const QByteArray probe = QFile::encodeName(folder + "/probe");
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd == -1)
        return false;
    ::close(fd);
    return unlink(probe.constData()) == 0;
}

QByteArray repeated(const QByteArray &line, int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += line;
    return bytes;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

struct stat statOf(const QString &path)
{
    struct stat st = {};
    stat(QFile::encodeName(path).constData(), &st);
    return st;
}

bool save(const QString &path, const QByteArray &bytes)
{
    saveFile file(path);
    return file.commit(file.device()->write(bytes) == bytes.size());
}

// Puts `old` into `dir`/file for a save in a folder of `kind` and answers the file's path.
QString placeFile(const QString &dir, folder kind, const QByteArray &old)
{
    const QString path = dir + "/file";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(old) != old.size())
        return QString();
    f.close();
    const QByteArray file = QFile::encodeName(path);
    const QByteArray folderName = QFile::encodeName(dir);
    if (kind == folder::locked) {
        const account user = nobodyUser();
        if (chown(file.constData(), user.uid, user.gid) != 0 || chmod(folderName.constData(), 0755) != 0)
            return QString();
    }
    if (kind == folder::sticky) {
        const account owner = daemonUser();
        if (chown(file.constData(), owner.uid, owner.gid) != 0 || chmod(file.constData(), 0666) != 0 ||
            chmod(folderName.constData(), 01777) != 0)
            return QString();
    }
    return path;
}

// Runs `work` as a save in a folder of `kind` runs. The locked case proves nothing in a folder
// that takes a new file, the sticky one nothing in a folder that does not.
int saveIn(folder kind, const QString &dir, const std::function<int()> &work)
{
    switch (kind) {
    case folder::open:
        return work();
    case folder::locked:
        return runAs(nobodyUser(), [&] { return refusesNewFile(dir) ? work() : 11; });
    case folder::sticky:
        return runAs(nobodyUser(), [&] { return takesNewFile(dir) ? work() : 11; });
    }
    return 12;
}

// Writes that would take a file past `bytes` fail, as they would on a full disk.
class fileSizeLimit
{
public:
    explicit fileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~fileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old); }

private:
    rlimit old{};
};

// A file system of 64 KiB of its own on `dir`; mounting needs root and a kernel that allows it.
class smallDisk
{
public:
    explicit smallDisk(const QString &dir) : point(QFile::encodeName(dir))
    {
        mounted = mount("tmpfs", point.constData(), "tmpfs", 0, "size=64k,mode=0755") == 0;
    }
    ~smallDisk()
    {
        if (mounted)
            umount2(point.constData(), MNT_DETACH);
    }
    bool isMounted() const { return mounted; }

    // Takes every free block; answers whether the disk is full.
    bool fill() const
    {
        const int fd = ::open((point + "/filler").constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd == -1)
            return false;
        const QByteArray block(4096, 'f');
        while (write(fd, block.constData(), block.size()) > 0) {
        }
        const bool full = errno == ENOSPC;
        ::close(fd);
        return full;
    }

private:
    QByteArray point;
    bool mounted = false;
};

const QByteArray oldContent = repeated("an old line of the file\n", 125);

} // namespace

Q_DECLARE_METATYPE(folder)
Q_DECLARE_METATYPE(room)
Q_DECLARE_METATYPE(account)

class tst_saveFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void landsWhole_data();
    void landsWhole();
    void noRoomKeepsOldFile_data();
    void noRoomKeepsOldFile();
    void nothingWrittenBeforeCommit_data();
    void nothingWrittenBeforeCommit();
    void keepsOwnerGroupAndMode_data();
    void keepsOwnerGroupAndMode();
};

void tst_saveFile::initTestCase()
{
    if (geteuid() != 0)
        QSKIP("saving as other users needs root");
}

void tst_saveFile::landsWhole_data()
{
    QTest::addColumn<folder>("kind");
    QTest::addColumn<QByteArray>("fresh");

    const QList<QPair<const char *, QByteArray>> contents{
        {"shorter", "a new line\n"},
        {"longer", repeated("a new line, longer than the old one\n", 300)},
        {"as long", QByteArray(oldContent.size(), 'n')},
        {"empty", QByteArray()}};
    for (const auto &c : contents) {
        QTest::addRow("new file beside, %s", c.first) << folder::open << c.second;
        QTest::addRow("folder takes no new file, %s", c.first) << folder::locked << c.second;
        QTest::addRow("sticky folder, another user's file, %s", c.first) << folder::sticky << c.second;
    }
}

void tst_saveFile::landsWhole()
{
    QFETCH(folder, kind);
    QFETCH(QByteArray, fresh);

    workingFolder wf;
    const QString path = placeFile(wf.path(), kind, oldContent);
    QVERIFY(!path.isEmpty());
    const QStringList before = entries(wf.path());
    const struct stat old = statOf(path);

    QCOMPARE(saveIn(kind, wf.path(), [&] { return save(path, fresh) ? 0 : 1; }), 0);
    QCOMPARE(readAll(path), fresh);
    const struct stat now = statOf(path);
    QCOMPARE(now.st_mode, old.st_mode);
    QCOMPARE(now.st_uid, old.st_uid);
    QCOMPARE(entries(wf.path()), before);
}

void tst_saveFile::noRoomKeepsOldFile_data()
{
    QTest::addColumn<folder>("kind");
    QTest::addColumn<room>("limit");
    QTest::addColumn<QByteArray>("fresh");
    QTest::addColumn<bool>("lands");

    const QByteArray longer = repeated("a new line that needs more room\n", 500);
    QTest::newRow("file size limit, new file beside")
        << folder::open << room::fileSizeLimit << longer << false;
    QTest::newRow("file size limit, folder takes no new file")
        << folder::locked << room::fileSizeLimit << longer << false;
    QTest::newRow("full disk, new file beside") << folder::open << room::fullDisk << longer << false;
    QTest::newRow("full disk, folder takes no new file")
        << folder::locked << room::fullDisk << longer << false;
    QTest::newRow("file size limit, sticky folder")
        << folder::sticky << room::fileSizeLimit << longer << false;
    QTest::newRow("full disk, sticky folder") << folder::sticky << room::fullDisk << longer << false;
    // In place, content that fits in the old file's room needs none beyond it.
    QTest::newRow("full disk, folder takes no new file, shorter")
        << folder::locked << room::fullDisk << QByteArray("a new line\n") << true;
}

void tst_saveFile::noRoomKeepsOldFile()
{
    QFETCH(folder, kind);
    QFETCH(room, limit);
    QFETCH(QByteArray, fresh);
    QFETCH(bool, lands);

    workingFolder wf;
    QVERIFY(chmod(QFile::encodeName(wf.path()).constData(), 0755) == 0);
    const QString dir = wf.filePath("disk");
    QVERIFY(QDir().mkdir(dir));
    std::optional<smallDisk> disk;
    if (limit == room::fullDisk && !disk.emplace(dir).isMounted())
        QSKIP("no file system can be mounted here");
    const QString path = placeFile(dir, kind, oldContent);
    QVERIFY(!path.isEmpty());
    if (disk)
        QVERIFY(disk->fill());
    const QStringList before = entries(dir);

    const int answer = saveIn(kind, dir, [&] {
        // Above the old file's length, below the new content's.
        std::optional<fileSizeLimit> small;
        if (limit == room::fileSizeLimit)
            small.emplace(4096);
        return save(path, fresh) ? 0 : 1;
    });
    QCOMPARE(answer, lands ? 0 : 1);
    QCOMPARE(readAll(path), lands ? fresh : oldContent);
    QCOMPARE(entries(dir), before);
}

void tst_saveFile::nothingWrittenBeforeCommit_data()
{
    QTest::addColumn<folder>("kind");
    QTest::addColumn<bool>("commitAsFailed");

    QTest::newRow("new file beside, never committed") << folder::open << false;
    QTest::newRow("new file beside, committed as failed") << folder::open << true;
    QTest::newRow("folder takes no new file, never committed") << folder::locked << false;
    QTest::newRow("folder takes no new file, committed as failed") << folder::locked << true;
    QTest::newRow("sticky folder, never committed") << folder::sticky << false;
    QTest::newRow("sticky folder, committed as failed") << folder::sticky << true;
}

void tst_saveFile::nothingWrittenBeforeCommit()
{
    QFETCH(folder, kind);
    QFETCH(bool, commitAsFailed);

    workingFolder wf;
    const QString path = placeFile(wf.path(), kind, oldContent);
    QVERIFY(!path.isEmpty());
    const QStringList before = entries(wf.path());

    const int answer = saveIn(kind, wf.path(), [&] {
        saveFile file(path);
        QTextStream out(file.device());
        out << repeated("new content\n", 1000);
        out.flush();
        if (readAll(path) != oldContent || entries(wf.path()) != before)
            return 2;
        return commitAsFailed && file.commit(false) ? 3 : 0;
    });
    QCOMPARE(answer, 0);
    QCOMPARE(readAll(path), oldContent);
    QCOMPARE(entries(wf.path()), before);
}

void tst_saveFile::keepsOwnerGroupAndMode_data()
{
    QTest::addColumn<bool>("asRoot");
    QTest::addColumn<account>("user");
    QTest::addColumn<uint>("fileUid");
    QTest::addColumn<uint>("fileGid");
    QTest::addColumn<uint>("mode");
    QTest::addColumn<uint>("keptUid");
    QTest::addColumn<uint>("keptGid");

    const account plain = nobodyUser();
    const account inGames = nobodyUser({gamesGroup()});
    const uint games = gamesGroup();
    QTest::newRow("as root") << true << plain << uint(plain.uid) << games << 0640u << uint(plain.uid)
                             << games;
    QTest::newRow("as root, set-group-id") << true << plain << 0u << games << 02660u << 0u << games;
    QTest::newRow("as a user in the file's group")
        << false << inGames << uint(plain.uid) << games << 0640u << uint(plain.uid) << games;
    // Neither owner nor group may be given away: the save still lands, as the user's own file.
    QTest::newRow("as a user who may not set them")
        << false << plain << 0u << games << 0666u << uint(plain.uid) << uint(plain.gid);
}

void tst_saveFile::keepsOwnerGroupAndMode()
{
    QFETCH(bool, asRoot);
    QFETCH(account, user);
    QFETCH(uint, fileUid);
    QFETCH(uint, fileGid);
    QFETCH(uint, mode);
    QFETCH(uint, keptUid);
    QFETCH(uint, keptGid);

    // The folder takes the user's new file, so the save replaces the old file by a new one.
    workingFolder wf;
    QVERIFY(chmod(QFile::encodeName(wf.path()).constData(), 0755) == 0);
    const QString dir = wf.filePath("shared");
    QVERIFY(QDir().mkdir(dir));
    QVERIFY(chown(QFile::encodeName(dir).constData(), user.uid, user.gid) == 0);
    const QString path = placeFile(dir, folder::open, oldContent);
    QVERIFY(!path.isEmpty());
    const QByteArray name = QFile::encodeName(path);
    QVERIFY(chown(name.constData(), fileUid, fileGid) == 0);
    QVERIFY(chmod(name.constData(), mode) == 0);

    const QByteArray fresh = "new content\n";
    const auto work = [&] { return save(path, fresh) ? 0 : 1; };
    QCOMPARE(asRoot ? work() : runAs(user, work), 0);
    QCOMPARE(readAll(path), fresh);
    const struct stat st = statOf(path);
    QCOMPARE(uint(st.st_uid), keptUid);
    QCOMPARE(uint(st.st_gid), keptGid);
    QCOMPARE(uint(st.st_mode & 07777), mode);
    QCOMPARE(entries(dir), QStringList{"file"});
}

QTEST_GUILESS_MAIN(tst_saveFile)
#include "tst_savefile.moc"
