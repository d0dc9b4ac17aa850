#ifndef TESTSUPPORT_H
#define TESTSUPPORT_H

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTextStream>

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

#endif
