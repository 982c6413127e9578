/*
 * Flushes files and folder entries to disk with POSIX fsync, opening each path read-only just for
 * the flush.
 */
#include "FileSync.h"

#include "tables/FileLookup.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace exchange {

namespace {

void syncPath(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    // A path that cannot be opened is skipped silently.
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

void syncTableFiles(const QString &tablePath)
{
    const QFileInfo info(tablePath);
    syncPath(tablePath);
    for (const char *extension : {".mdx", ".dbt"}) {
        // The memo and index files are found ignoring the case of their names.
        const QString sibling = tables::findFileNoCase(info.path(), info.completeBaseName() + QLatin1String(extension));
        if (QFileInfo::exists(sibling))
            syncPath(sibling);
    }
    // Syncing the folder makes the files' directory entries durable too.
    syncPath(info.path());
}

void syncFolder(const QString &tablePath) { syncPath(QFileInfo(tablePath).path()); }

} // namespace exchange
