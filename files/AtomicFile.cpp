/*
 * Writes a file through a temporary file beside the resolved target. The constructor clears stale
 * temporaries, creates a fresh one exclusively, copies the old file's permission bits and takes an
 * flock on a duplicate descriptor. write() gathers bytes in a 64 KiB buffer and hands them to the
 * sink, which is the real descriptor or a test wrapper. commit() runs finishWriting(), which runs
 * flush(), so a caller may stop at any of the three. Any failing step goes through fail(): it
 * discards the temporary, drops the lock and throws FileWriteError, and the destructor discards
 * too when commit() never ran.
 */
#include "AtomicFile.h"

#include "FileWriteError.h"
#include "TemporaryFiles.h"
#include "WholeFiles.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

// Written in blocks: callers that write record by record make few system calls.
constexpr qsizetype kBlock = qsizetype(1) << 16;

QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The file a write replaces: a link's target, else the path itself.
QString resolvedTarget(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString target = info.symLinkTarget();
    // When symLinkTarget() gives nothing, the link's own path is the one written.
    return target.isEmpty() ? path : target;
}

} // namespace

AtomicFile::AtomicFile(const QString &path) : target_(path), final_(resolvedTarget(path))
{
    const QString prefix = temporaryPrefix(final_);
    // Leftovers of killed writers of this same target go before another temporary is added.
    removeStaleTemporaries(prefix);
    int fd = -1;
    int error = 0;
    // Up to 100 names are tried. With O_EXCL, a name another writer already took fails with
    // EEXIST, which is the only error that draws a new name; any other error ends the loop at
    // once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp_ = temporaryName(prefix);
        fd = ::open(QFile::encodeName(temp_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        error = fd < 0 ? errno : 0;
        if (fd < 0 && error != EEXIST)
            break;
    }
    if (fd < 0) {
        // No file of this object exists, so there is nothing to remove.
        temp_.clear();
        finished_ = true;
        throw FileWriteError(target_, error,
                             QStringLiteral("Cannot create a new file beside %1: %2").arg(target_, systemText(error)));
    }
    struct stat old {};
    // An existing target gives its permission bits, with setuid, setgid and sticky kept and the
    // file type masked off. A new target keeps the 0666 less umask that open() applied.
    if (::stat(QFile::encodeName(final_).constData(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    // From here the sink owns fd and closes it; the lock needs its own descriptor.
    sink_ = sinkFor(descriptorSink(fd), target_);
    // Held until the rename, past the sink's close: the mark of a live writer.
    // Without it a finished temporary would be nobody's.
    lock_ = ::dup(fd);
    if (lock_ < 0)
        fail(errno, QStringLiteral("Cannot lock the new file beside"));
    ::flock(lock_, LOCK_EX | LOCK_NB);
    buffer_.reserve(kBlock);
}

AtomicFile::~AtomicFile()
{
    if (!finished_)
        discard();
}

// Closes the sink before unlinking the temporary. A second call finds no sink and no lock, and
// only repeats the unlink.
void AtomicFile::discard()
{
    finished_ = true;
    if (sink_)
        sink_->close();
    sink_.reset();
    if (!temp_.isEmpty())
        ::unlink(QFile::encodeName(temp_).constData());
    releaseLock();
}

void AtomicFile::releaseLock()
{
    if (lock_ >= 0)
        ::close(lock_);
    lock_ = -1;
}

void AtomicFile::fail(int error, const QString &what)
{
    // Removes the temporary before the throw, so the exception leaves only the untouched target.
    discard();
    throw FileWriteError(target_, error, QStringLiteral("%1 %2: %3").arg(what, target_, systemText(error)));
}

int AtomicFile::drain()
{
    if (buffer_.isEmpty())
        return 0;
    const int error = sink_->write(buffer_.constData(), buffer_.size());
    // Cleared even when the write failed; every caller then goes through fail(), which discards
    // the file.
    buffer_.clear();
    return error;
}

void AtomicFile::ensureWritable() const
{
    // finished_ comes from discard() or commit(), and a missing sink from finishWriting(); either
    // way no byte can be written.
    if (finished_ || !sink_)
        throw FileWriteError(target_, EBADF, QStringLiteral("Cannot write %1: the file is closed").arg(target_));
}

void AtomicFile::write(const char *data, qint64 size)
{
    ensureWritable();
    // With 60 000 bytes buffered, a write of 10 000 makes 70 000 > 65 536. The buffer is drained
    // first, keeping the order, and the 10 000 start a new buffer. A write of 100 000 goes
    // straight to the sink after the drain.
    if (buffer_.size() + size <= kBlock) {
        buffer_.append(data, qsizetype(size));
        return;
    }
    if (const int error = drain())
        fail(error, QStringLiteral("Cannot write"));
    if (size >= kBlock) {
        if (const int error = sink_->write(data, size))
            fail(error, QStringLiteral("Cannot write"));
        return;
    }
    buffer_.append(data, qsizetype(size));
}

void AtomicFile::flush()
{
    // After finishWriting() this returns quietly; after commit() or discard() it throws through
    // ensureWritable().
    if (!finished_ && !sink_)
        return; // finished writing: every byte is on the disk
    ensureWritable();
    if (const int error = drain())
        fail(error, QStringLiteral("Cannot write"));
    if (const int error = sink_->flush())
        fail(error, QStringLiteral("Cannot write"));
}

void AtomicFile::finishWriting()
{
    if (!finished_ && !sink_)
        return;
    flush();
    // Synced before closing, so a failed sync is reported while the descriptor still exists; a
    // failed close fails the write too.
    if (const int error = sink_->sync())
        fail(error, QStringLiteral("Cannot write to the disk"));
    const int closed = sink_->close();
    sink_.reset();
    if (closed)
        fail(closed, QStringLiteral("Cannot write"));
}

void AtomicFile::commit()
{
    finishWriting();
    // On one file system, the rename swaps final_ in a single step, and a link at target_ keeps
    // pointing to the new file. Called after commit() or discard(), the flush inside
    // finishWriting() throws instead.
    if (std::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(final_).constData()) != 0)
        fail(errno, QStringLiteral("Cannot replace"));
    finished_ = true;
    // The lock is dropped only once the temporary's name is gone.
    releaseLock();
    syncFolderOf(final_);
}

} // namespace files
