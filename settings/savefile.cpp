#include "settings/savefile.h"

#include <QTextStream>

saveFile::saveFile(const QString &path, QIODevice::OpenMode extraMode) : file(path)
{
    // A shared or locked-down folder may let the file be written but no file be made beside it.
    file.setDirectWriteFallback(true);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate | extraMode);
}

bool saveFile::commit(QTextStream &out)
{
    out.flush();
    return commit(out.status() == QTextStream::Ok);
}

bool saveFile::commit(bool written)
{
    if (!file.isOpen())
        return false;
    // QSaveFile misses a write that fails while its buffer is flushed on commit, and would move
    // the broken copy into place; flushing here first catches it.
    if (!written || !file.flush())
        file.cancelWriting();
    return file.commit();
}
