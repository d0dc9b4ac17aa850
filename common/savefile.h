#ifndef SAVEFILE_H
#define SAVEFILE_H

#include <QBuffer>
#include <QIODevice>
#include <QString>

class QTextStream;

// Replaces a file whole or not at all. The content is gathered in memory and touches the disk
// only on commit(): it goes to a file beside the old one that is moved into place only when every
// write succeeded, so a full disk leaves the previous file as it was. A symlink stays a symlink
// (its target is replaced), and the file keeps its mode and, where the process may set them, its
// owner and group. Where the folder takes no new file, or refuses to have the file replaced (a
// folder with the sticky bit and another user's file), but the file itself may be written, the
// file is written in place once it holds the room for all of the new content.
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

    // False only without a file name; whether the file can be written is answered by commit().
    bool isOpen() const { return content.isOpen(); }
    QIODevice *device() { return &content; }

    // Flushes the stream and keeps the new content only when the stream and the file took it all.
    bool commit(QTextStream &out);
    // Keeps the new content when `written` is true and the file took it all.
    bool commit(bool written = true);

private:
    QString target;
    QBuffer content;
};

#endif
