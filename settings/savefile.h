#ifndef SAVEFILE_H
#define SAVEFILE_H

#include <QIODevice>
#include <QSaveFile>
#include <QString>

class QTextStream;

// Replaces a file whole or not at all. The content goes to a file beside it that is moved
// into place only when every write and the final flush succeeded, so a full disk leaves the
// previous file as it was; a symlink stays a symlink (its target is replaced) and the file
// keeps its permissions. Where the folder takes no new file but the file itself may be
// written, the file is written in place instead.
//
//     saveFile file(path);
//     QTextStream out(file.device());
//     out << ...;
//     file.commit(out);
//
// Nothing is written unless commit() is called; a failure is only answered, never shown.
class saveFile
{
public:
    // `extraMode` adds open flags to QIODevice::WriteOnly, such as QIODevice::Text.
    explicit saveFile(const QString &path, QIODevice::OpenMode extraMode = QIODevice::NotOpen);

    bool isOpen() const { return file.isOpen(); }
    QIODevice *device() { return &file; }

    // Flushes the stream and keeps the new content only when the stream and the file took it all.
    bool commit(QTextStream &out);
    // Keeps the new content when `written` is true and the file took it all.
    bool commit(bool written = true);

private:
    QSaveFile file;
};

#endif
