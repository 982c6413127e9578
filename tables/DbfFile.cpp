/*
 * A record-level reader and writer for one DBF table, working through a POSIX file descriptor. The
 * constructor reads and parses the header and counts the records. Reads go through a memory
 * mapping while one can be made and is intact, and fall back to plain reads at an offset
 * otherwise. Writes always go through the descriptor. count_ and knownSize_ are mutable caches of
 * the record count and the file size: recheckSize() refreshes them, and appends advance them.
 * Every write first checks that the table was not opened read-only and that the path still names
 * the opened file.
 */
#include "DbfFile.h"

#include "FileIo.h"
#include "TableError.h"

#include <QDate>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tables {

using fileio::readFully;

DbfFile::DbfFile(const QString &path, OpenMode mode) : path_(path), readOnly_(mode == OpenMode::ReadOnly)
{
    const QByteArray native = QFile::encodeName(path);
    // O_CLOEXEC keeps the descriptor from leaking into child processes.
    fd_ = ::open(native.constData(), (readOnly_ ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd_ < 0)
        ioError(QStringLiteral("cannot open"));
    try {
        const qint64 size = fileio::sizeOf(fd_);
        if (size < 0)
            ioError(QStringLiteral("cannot read the size"));
        // The fixed part of the header, or the whole file if it is shorter. bytesNeeded() then
        // says how many header bytes parsing requires.
        QByteArray bytes(int(std::min<qint64>(size, DbfHeader::kFixedSize)), '\0');
        if (!readFully(fd_, 0, bytes.data(), bytes.size()))
            ioError(QStringLiteral("cannot read the header"));
        const int needed = DbfHeader::bytesNeeded(bytes);
        // The header is read again at its full size only when that size fits in the file.
        // Otherwise the short bytes go to parse() as they are.
        if (needed > bytes.size() && needed <= size) {
            bytes.resize(needed);
            if (!readFully(fd_, 0, bytes.data(), needed))
                ioError(QStringLiteral("cannot read the header"));
        }
        header_ = DbfHeader::parse(bytes, size, path_);
        refreshRecordCount();
    } catch (...) {
        ::close(fd_);
        fd_ = -1;
        throw;
    }
}

DbfFile::~DbfFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void DbfFile::ioError(const QString &what) const
{
    // errno is copied first, because building the message could change it. No space or an exceeded
    // disk quota gives NoSpace, and any other error gives Io.
    const int error = errno;
    throw TableError(
        error == ENOSPC || error == EDQUOT ? TableErrorKind::NoSpace : TableErrorKind::Io, path_,
        QStringLiteral("Table %1: %2 (%3)").arg(path_, what, QString::fromLocal8Bit(std::strerror(error))));
}

std::uint32_t DbfFile::recheckSize() const
{
    // A size that cannot be read counts as 0. A file shorter than the header then holds no
    // records.
    knownSize_ = std::max<qint64>(fileio::sizeOf(fd_), 0);
    if (knownSize_ < header_.headerSize)
        count_ = 0;
    else
        count_ = std::uint32_t(std::min<qint64>((knownSize_ - header_.headerSize) / header_.recordSize, 0xFFFFFFFFll));
    return count_;
}

std::uint32_t DbfFile::refreshRecordCount() { return recheckSize(); }

bool DbfFile::mapUpTo(qint64 end) const
{
    if (end <= mapping_.length())
        return true;
    // After one failed map, mappingFailed_ stays set and every later read uses the descriptor.
    if (mappingFailed_ || !FileMapping::isAllowed())
        return false;
    // Room to grow, so that appends do not remap at every step.
    const qint64 length = knownSize_ + std::max<qint64>(knownSize_ / 4, qint64(1) << 20);
    if (!mapping_.map(fd_, length)) {
        mappingFailed_ = true;
        return false;
    }
    return true;
}

void DbfFile::prefetchAfter(qint64 offset) const
{
    // Scans walk forward: fetch a few records ahead, so that a record's
    // first byte read is not a wait for memory (the cursor's work per record
    // is too long for the processor to overlap the next record's miss).
    constexpr int kRecordsAhead = 8;
    const qint64 ahead = offset + qint64(kRecordsAhead) * header_.recordSize;
    // A prefetch is issued only when the record ahead lies wholly inside both the file and the
    // mapping.
    if (ahead + header_.recordSize > knownSize_ || ahead + header_.recordSize > mapping_.length())
        return;
    // One prefetch per 64 bytes covers the whole record.
    for (int at = 0; at < header_.recordSize; at += 64)
        __builtin_prefetch(mapping_.data() + ahead + at);
}

qint64 DbfFile::readUpTo(qint64 offset, char *buffer, qint64 size) const
{
    // Only bytes up to the known size are taken from the mapping. A request wholly past it, for
    // example after another process appended records, goes straight to the descriptor.
    const qint64 inFile = std::min(size, knownSize_ - offset);
    if (inFile > 0 && mapUpTo(offset + inFile)) {
        prefetchAfter(offset);
        std::memcpy(buffer, mapping_.data() + offset, size_t(inFile));
        // After a copy from a damaged mapping, the whole range is read again from the descriptor.
        if (!mapping_.isDamaged())
            return inFile;
        // The file shrank under the mapping: map again what is left.
        mapping_.unmap();
        recheckSize();
    }
    // This may return fewer bytes than requested at the end of the file.
    return fileio::readUpTo(fd_, offset, buffer, size);
}

const char *DbfFile::mappedRecord(std::uint32_t recno) const
{
    // The returned pointer points into the mapping and is valid only until the mapping is
    // replaced. Null means the record must be read with readRecord().
    if (recno < 1 || recno > count_)
        return nullptr;
    const qint64 offset = header_.headerSize + qint64(recno - 1) * header_.recordSize;
    const qint64 end = offset + header_.recordSize;
    if (end > knownSize_ || !mapUpTo(end) || mapping_.isDamaged())
        return nullptr;
    prefetchAfter(offset);
    return mapping_.data() + offset;
}

void DbfFile::prefetchRecord(std::uint32_t recno) const
{
    if (recno < 1 || recno > count_)
        return;
    const qint64 offset = header_.headerSize + qint64(recno - 1) * header_.recordSize;
    // This only issues prefetches for a record that is already mapped; it never maps.
    if (offset + header_.recordSize > std::min(knownSize_, mapping_.length()))
        return;
    for (int at = 0; at < header_.recordSize; at += 64)
        __builtin_prefetch(mapping_.data() + offset + at);
}

bool DbfFile::readRecord(std::uint32_t recno, char *buffer) const
{
    if (recno < 1)
        return false;
    // A record past the cached count triggers a recheck of the file size, so records appended
    // elsewhere become readable.
    if (recno > count_ && recheckSize() < recno)
        return false;
    const qint64 offset = header_.headerSize + qint64(recno - 1) * header_.recordSize;
    // A partly read record counts as failure.
    return readUpTo(offset, buffer, header_.recordSize) == header_.recordSize;
}

std::uint32_t DbfFile::readRecords(std::uint32_t first, std::uint32_t count, char *buffer) const
{
    if (first < 1 || first > count_)
        return 0;
    // The count is clamped against the cached count without a recheck. For example, with count_
    // 10, first 8 and count 5, three records are read.
    count = std::min(count, count_ - first + 1);
    const qint64 offset = header_.headerSize + qint64(first - 1) * header_.recordSize;
    const qint64 done = readUpTo(offset, buffer, qint64(count) * header_.recordSize);
    // A partial trailing record is not counted.
    return std::uint32_t(done / header_.recordSize);
}

void DbfFile::requireWritable() const
{
    if (readOnly_)
        throw TableError(TableErrorKind::ReadOnly, path_, QStringLiteral("Table %1 is opened read-only").arg(path_));
    requireStillNamed();
}

void DbfFile::requireStillNamed() const
{
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd_, &opened) != 0)
        ioError(QStringLiteral("cannot read the file's status"));
    // The path must still lead to the same device and inode as the open descriptor. Otherwise
    // writes would go to a file that was renamed over or removed, and is no longer under the path.
    if (::stat(QFile::encodeName(path_).constData(), &named) != 0 || named.st_dev != opened.st_dev
        || named.st_ino != opened.st_ino)
        throw TableError(TableErrorKind::Replaced, path_,
                         QStringLiteral("Table %1 was replaced or removed while it was open").arg(path_));
}

void DbfFile::writeAt(qint64 offset, const char *data, qint64 size)
{
    if (!fileio::writeFully(fd_, offset, data, size))
        ioError(QStringLiteral("cannot write"));
}

void DbfFile::writeRecord(std::uint32_t recno, const char *buffer)
{
    requireWritable();
    // The range is checked against the cached count only. Records appended elsewhere since the
    // last refresh cannot be written here.
    if (recno < 1 || recno > count_)
        throw TableError(QStringLiteral("Table %1: record %2 does not exist").arg(path_).arg(recno));
    writeAt(header_.headerSize + qint64(recno - 1) * header_.recordSize, buffer, header_.recordSize);
}

std::uint32_t DbfFile::appendRecord(const char *buffer)
{
    requireWritable();
    // The count is refreshed first, so the new record goes after any records appended elsewhere.
    refreshRecordCount();
    const std::uint32_t recno = count_ + 1;
    QByteArray bytes(buffer, header_.recordSize);
    // The record and the end-of-file byte 0x1A go out in one write. The next append overwrites
    // that byte with its own record.
    bytes.append(char(0x1A));
    const qint64 offset = header_.headerSize + qint64(count_) * header_.recordSize;
    writeAt(offset, bytes.constData(), bytes.size());
    // The header count is raised only after the record is written, because writeAt() throws on
    // failure.
    count_ = recno;
    knownSize_ = std::max(knownSize_, offset + bytes.size());
    writeHeaderCount();
    return recno;
}

void DbfFile::writeHeaderCount()
{
    const QDate today = QDate::currentDate();
    char b[7];
    // dBASE header bytes 1 to 3 hold the update date as year minus 1900, month and day. Bytes 4 to
    // 7 hold the record count, least significant byte first. For example, 300 records become 0x2C
    // 0x01 0x00 0x00.
    b[0] = char(today.year() - 1900);
    b[1] = char(today.month());
    b[2] = char(today.day());
    for (int i = 0; i < 4; ++i)
        b[3 + i] = char(count_ >> (8 * i));
    writeAt(1, b, sizeof b);
}

void DbfFile::setDeleted(std::uint32_t recno, bool deleted)
{
    requireWritable();
    if (recno < 1 || recno > count_)
        throw TableError(QStringLiteral("Table %1: record %2 does not exist").arg(path_).arg(recno));
    // The first byte of each record is its deletion flag: '*' marks it deleted, and a space marks
    // it live.
    const char flag = deleted ? '*' : ' ';
    writeAt(header_.headerSize + qint64(recno - 1) * header_.recordSize, &flag, 1);
}

void DbfFile::setProductionIndexFlag(bool on)
{
    requireWritable();
    const char flag = on ? 1 : 0;
    // Byte 28 of the dBASE header is the production index flag. header_ changes only after the
    // write succeeded.
    writeAt(28, &flag, 1);
    header_.productionIndex = on;
}

} // namespace tables
