#include "TableTruncate.h"

#include "DbfFile.h"
#include "FileIo.h"
#include "FileLock.h"
#include "FileLookup.h"
#include "MdxFile.h"
#include "Table.h"
#include "TableError.h"

#include <QFileInfo>

#include <unistd.h>

namespace tables {

void truncateTable(const QString &path, std::uint32_t keep)
{
    {
        DbfFile file(path, OpenMode::ReadWrite);
        FileLock lock(file.fd(), FileLock::Kind::Exclusive, path);
        const DbfHeader &header = file.header();
        if (file.refreshRecordCount() <= keep && header.storedCount <= keep)
            return;
        const QFileInfo info(path);
        const QString mdxPath = findFileNoCase(info.path(), info.completeBaseName() + QStringLiteral(".mdx"));
        if (header.productionIndex && QFileInfo::exists(mdxPath)) {
            try {
                MdxFile::open(mdxPath, MdxFile::Mode::ReadWrite)->setUpdating(true);
            } catch (const TableError &) {
                // A damaged index is rebuilt by the opening below all the same.
            }
        }
        const qint64 end = header.headerSize + qint64(keep) * header.recordSize;
        char count[4];
        for (int i = 0; i < 4; ++i)
            count[i] = char(keep >> (8 * i));
        const char eof = 0x1A;
        // The count first: a kill before the cut leaves a count below what
        // the file holds, never one that promises records it lacks.
        if (!fileio::writeFully(file.fd(), 4, count, 4) || ::ftruncate(file.fd(), end) != 0
            || !fileio::writeFully(file.fd(), end, &eof, 1))
            throw TableError(TableErrorKind::Io, path,
                             QStringLiteral("Table %1 cannot be cut to %2 records (%3)")
                                 .arg(path)
                                 .arg(keep)
                                 .arg(fileio::errnoText()));
    }
    Table table(path);
    table.open();
}

} // namespace tables
