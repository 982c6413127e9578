/*
 * Builds the whole-file operations on AtomicFile and the sinks. writeFile and copyFile go through
 * a temporary and a rename. writeFile may instead overwrite the existing file when its folder
 * forbids creating the temporary. syncFile, placeFile and syncFolderOf put a written file and its
 * rename on the disk, and failures come out as FileWriteError with the errno and the path.
 */
#include "WholeFiles.h"

#include "AtomicFile.h"
#include "FileSink.h"
#include "FileWriteError.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace files {

namespace {

QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

[[noreturn]] void fail(const QString &path, int error, const QString &what)
{
    throw FileWriteError(path, error, QStringLiteral("%1 %2: %3").arg(what, path, systemText(error)));
}

// Errors meaning the folder takes no new files; ENOSPC and the others still throw.
bool folderRefusesNewFiles(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// Space for the whole text is taken before the first byte is overwritten, so
// a full disk leaves the old text; then the text, the new end, the disk.
void writeInPlace(const QString &path, const QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        fail(path, errno, QStringLiteral("Cannot open"));
    auto sink = sinkFor(descriptorSink(fd), path);
    // posix_fallocate returns its error number instead of setting errno; an empty text reserves
    // nothing, since a length of 0 is invalid there.
    if (!bytes.isEmpty())
        if (const int error = ::posix_fallocate(fd, 0, off_t(bytes.size())))
            fail(path, error, QStringLiteral("Cannot reserve space for"));
    // Each step runs only after the previous one succeeded, and the first error is the one
    // reported. ftruncate drops the old tail: a 5000-byte file given 3000 bytes loses bytes 3000
    // to 4999.
    int error = sink->write(bytes.constData(), bytes.size());
    if (!error)
        error = sink->flush();
    if (!error && ::ftruncate(fd, off_t(bytes.size())) != 0)
        error = errno;
    if (!error)
        error = sink->sync();
    // Runs whatever came before, so the descriptor is always released.
    const int closed = sink->close();
    if (!error)
        error = closed;
    if (error)
        fail(path, error, QStringLiteral("Cannot write"));
}

} // namespace

void writeFile(const QString &path, const QByteArray &bytes, InPlace inPlace)
{
    std::optional<AtomicFile> file;
    try {
        file.emplace(path);
    } catch (const FileWriteError &e) {
        // Writes in place only with WhenFolderRefuses, a refusing error and an existing regular
        // file; anything else is rethrown as it was.
        if (inPlace == InPlace::Never || !folderRefusesNewFiles(e.systemError()) || !QFileInfo(path).isFile())
            throw;
        writeInPlace(path, bytes);
        return;
    }
    file->write(bytes);
    file->commit();
}

void copyFile(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw FileWriteError(to, EIO, QStringLiteral("Cannot read %1: %2").arg(from, source.errorString()));
    AtomicFile target(to);
    // 1 MiB reads. Each block of 64 KiB or more goes past AtomicFile's buffer straight to its
    // sink; a shorter one is buffered.
    QByteArray block(qsizetype(1) << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = source.read(block.data(), block.size());
        if (got < 0)
            throw FileWriteError(to, EIO, QStringLiteral("Cannot read %1: %2").arg(from, source.errorString()));
        if (got == 0)
            break;
        target.write(block.constData(), got);
    }
    target.commit();
}

void syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail(path, errno, QStringLiteral("Cannot open"));
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (error)
        fail(path, error, QStringLiteral("Cannot write to the disk"));
}

void placeFile(const QString &work, const QString &target)
{
    syncFile(work);
    if (std::rename(QFile::encodeName(work).constData(), QFile::encodeName(target).constData()) != 0)
        fail(target, errno, QStringLiteral("Cannot rename %1 to").arg(work));
    syncFolderOf(target);
}

void syncFolderOf(const QString &path)
{
    const int fd =
        ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened is passed over, like a failed folder sync.
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace files
