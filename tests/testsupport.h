#ifndef TESTSUPPORT_H
#define TESTSUPPORT_H

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtGlobal>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// A fresh working folder for one test: the program reads and writes the current folder.
class workingFolder
{
public:
    workingFolder() : previous(QDir::currentPath()) { QDir::setCurrent(dir.path()); }
    ~workingFolder() { QDir::setCurrent(previous); }

    QString path() const { return dir.path(); }
    QString filePath(const QString &name) const { return dir.filePath(name); }

    // Writes a file below the folder, making its parent folders.
    void write(const QString &name, const QByteArray &content) const
    {
        const QString full = dir.filePath(name);
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile f(full);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(content);
    }

    QByteArray read(const QString &name) const
    {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A "settings.cfg" of this version, so that the main window opens no settings dialog.
    // Extra lines go after the version line.
    void writeSettings(const QByteArray &extraLines = QByteArray()) const
    {
        write("settings.cfg", "VERSION=[0.5.1]\n" + extraLines);
    }

    // Copies the built icons into "icons/" of this folder.
    void copyIcons() const
    {
        QDir().mkpath(dir.filePath("icons"));
        const QDir from(QStringLiteral(TARNWICK_RUN_DIR "/icons"));
        for (const QString &name : from.entryList(QDir::Files))
            QFile::copy(from.filePath(name), dir.filePath("icons/" + name));
    }

private:
    QString previous;
    QTemporaryDir dir;
};

// Whether a test can listen for its sounds. The test servers set TARNWICK_SOUND_SERVER and
// PULSE_SERVER; a test run deliberately without sound has the first empty. Where a server is
// expected but none answers the test fails, so that a run cannot pass with its sounds untested.
enum class soundServer { notExpected, answers, missing };

inline soundServer soundServerHere()
{
    if (qEnvironmentVariableIsEmpty("TARNWICK_SOUND_SERVER"))
        return soundServer::notExpected;
    // Only a socket path can be tried from here; any other address is left to the sound checks.
    const QByteArray address = qgetenv("PULSE_SERVER");
    if (!address.startsWith("unix:"))
        return soundServer::answers;
    const QByteArray path = address.mid(5);
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    if (path.size() >= int(sizeof where.sun_path))
        return soundServer::missing;
    std::memcpy(where.sun_path, path.constData(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&where), sizeof where) == 0;
    if (fd >= 0)
        ::close(fd);
    return connected ? soundServer::answers : soundServer::missing;
}

// For QVERIFY2 beside soundServerHere() != soundServer::missing.
inline QByteArray soundServerMissing()
{
    return "a sound server is expected here (TARNWICK_SOUND_SERVER is set) but none answers at "
           "PULSE_SERVER=" +
           qgetenv("PULSE_SERVER");
}

#endif
