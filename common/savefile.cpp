#include "common/savefile.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file made anew belongs to the process. It takes the old file's owner and group where that
// is allowed (as root, or the group alone for a user in it), and then the old mode, since a change
// of owner clears the set-id bits.
void keepOwnerAndMode(int fd, const struct stat &old)
{
    if (fchown(fd, old.st_uid, old.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // Neither is allowed: the file lands as the process's own.
    }
    fchmod(fd, old.st_mode & 07777);
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = pwrite(fd, bytes.constData() + done, bytes.size() - done, done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Writing over the old content keeps it safe only if the file already holds the room for all of
// the new: the room is taken first, and the file is cut to the new length after the last byte.
bool writeInPlace(const QString &path, const QByteArray &bytes)
{
    const QByteArray name = QFile::encodeName(path);
    // No O_CREAT: a folder that takes no file beside this one takes no new one either. Read access
    // where given, since posix_fallocate reads the file on a file system without fallocate.
    int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno == EACCES)
        fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;

    struct stat old = {};
    bool ok = fstat(fd, &old) == 0 && S_ISREG(old.st_mode);
    if (ok && !bytes.isEmpty() && posix_fallocate(fd, 0, bytes.size()) != 0) {
        ok = false;
        // A reservation that broke off part way may have grown the file.
        struct stat now = {};
        if (fstat(fd, &now) == 0 && now.st_size > old.st_size && ftruncate(fd, old.st_size) != 0) {
            // The old content is whole either way; only its length is off.
        }
    }
    ok = ok && writeAll(fd, bytes) && ftruncate(fd, bytes.size()) == 0 && (fsync(fd) == 0 || errno == EINVAL);
    return ::close(fd) == 0 && ok;
}

} // namespace

saveFile::saveFile(const QString &path, QIODevice::OpenMode extraMode) : target(path)
{
    if (!target.isEmpty())
        content.open(QIODevice::WriteOnly | extraMode);
}

bool saveFile::commit(QTextStream &out)
{
    out.flush();
    return commit(out.status() == QTextStream::Ok);
}

bool saveFile::commit(bool written)
{
    if (!content.isOpen())
        return false;
    content.close();
    if (!written)
        return false;
    const QByteArray &bytes = content.data();

    struct stat old = {};
    const bool existed = ::stat(QFile::encodeName(target).constData(), &old) == 0;
    QSaveFile file(target);
    // Unbuffered, so that a write that fails is seen here and not lost in the flush on commit.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        // A shared or locked-down folder may let the file be written but no file be made beside it.
        return writeInPlace(target, bytes);
    if (existed)
        keepOwnerAndMode(file.handle(), old);
    if (file.write(bytes) != bytes.size())
        file.cancelWriting();
    if (file.commit())
        return true;
    // A folder with the sticky bit (as /tmp) keeps another user's file from being replaced,
    // though it may be written. QSaveFile has removed its own file by now.
    return file.error() == QFileDevice::RenameError && writeInPlace(target, bytes);
}
