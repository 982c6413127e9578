/*
 * Serves the distributor's folders from a directory on a local or mounted disk. Each remote folder
 * and name is joined onto the root as plain text, and listing, stat, rename and remove go straight
 * to the file system. Downloads and uploads both stream through readInPieces, which checks the
 * abort flag before every piece. Uploads also write into an AtomicFile and commit it only after
 * the last piece. Every failure, including a local write error during upload, surfaces as a
 * TransferFailure.
 */
#include "LocalRemote.h"

#include "TransferControl.h"
#include "TransferFailure.h"

#include "files/AtomicFile.h"
#include "files/FileWriteError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace transfer {

namespace {

// 1 MiB per read: a 3 MiB file takes three full pieces plus a fourth, empty read that ends the
// loop, so the abort flag is checked four times.
constexpr qint64 kCopyChunk = qint64(1) << 20;

// Reads the open `source` in pieces, so that an abort ends a copy from a slow
// mounted disk too; each piece goes to `put`. Returns the bytes read.
template <typename Put> qint64 readInPieces(QFile &source, Put &&put)
{
    qint64 total = 0;
    for (;;) {
        throwIfAborted();
        const QByteArray piece = source.read(kCopyChunk);
        if (piece.isEmpty()) {
            // An empty read means either end of file or a read failure; only the device's error
            // tells them apart.
            if (source.error() != QFileDevice::NoError)
                throw TransferFailure(QStringLiteral("Не удалось прочитать %1").arg(source.fileName()));
            return total;
        }
        put(piece);
        total += piece.size();
    }
}

// The copy takes the target's name only once it is whole and on the disk:
// after the upload the server's copy is the only one.
void copyFile(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw TransferFailure(QStringLiteral("Не удалось открыть %1").arg(from));
    try {
        // Declared inside the try, so a FileWriteError from opening, writing or committing becomes
        // a TransferFailure, while a TransferFailure from the abort check passes through
        // unchanged.
        files::AtomicFile target(to);
        readInPieces(source, [&](const QByteArray &piece) { target.write(piece); });
        target.commit();
    } catch (const files::FileWriteError &e) {
        throw TransferFailure(QStringLiteral("Ошибка: ") + e.userMessage());
    }
}

} // namespace

LocalRemote::LocalRemote(QString root) : root_(std::move(root))
{
    // Fails at construction when the root is not an existing directory.
    if (!QFileInfo(root_).isDir())
        throw TransferFailure(QStringLiteral("Папка сервера %1 не найдена").arg(root_));
}

// No separator is inserted, so root and folder must carry their own trailing '/': root "/srv/d/",
// folder "price/" and name "a.zip" give "/srv/d/price/a.zip"; with no name the result is the
// folder itself.
QString LocalRemote::path(const QString &folder, const QString &name) const { return root_ + folder + name; }

QStringList LocalRemote::list(const QString &folder)
{
    // Only regular files, sorted by name; a folder that does not exist yields an empty list.
    return QDir(path(folder)).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

RemoteFile LocalRemote::stat(const QString &folder, const QString &name)
{
    const QFileInfo info(path(folder, name));
    // Anything but a regular file, a directory of that name included, counts as absent with size
    // -1.
    if (!info.isFile())
        return {};
    return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

qint64 LocalRemote::download(const QString &folder, const QString &name, files::AtomicFile &into, qint64)
{
    const QString from = path(folder, name);
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw TransferFailure(QStringLiteral("Не удалось открыть %1").arg(from));
    // Reads to the end whatever size was announced; a write error from `into` propagates as
    // FileWriteError.
    return readInPieces(source, [&](const QByteArray &piece) { into.write(piece); });
}

void LocalRemote::upload(const QString &localPath, const QString &folder, const QString &name)
{
    // Checked first, so a missing server folder is reported as such rather than as a failure to
    // write the target.
    if (!QDir(path(folder)).exists())
        throw TransferFailure(QStringLiteral("Папка сервера %1 не найдена").arg(path(folder)));
    copyFile(localPath, path(folder, name));
}

void LocalRemote::rename(const QString &folder, const QString &from, const QString &to)
{
    // QFile::rename does not overwrite, so renaming onto a name already taken fails.
    if (!QFile::rename(path(folder, from), path(folder, to)))
        throw TransferFailure(QStringLiteral("Не удалось переименовать %1 в %2").arg(path(folder, from), to));
}

void LocalRemote::remove(const QString &folder, const QString &name)
{
    if (!QFile::remove(path(folder, name)))
        throw TransferFailure(QStringLiteral("Не удалось удалить %1").arg(path(folder, name)));
}

} // namespace transfer
