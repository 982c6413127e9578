/*
 * Keeps the last pppd's record in a two-line file in the runtime folder: the process number on the
 * first line and the marker on the second, both written in one call. Reading checks both lines and
 * raises PlatformError on any damage. pppdRuns then confirms the process by finding the marker in
 * its /proc command line.
 */
#include "PppdRecord.h"

#include "PlatformError.h"

#include "files/FileWriteError.h"
#include "files/WholeFiles.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace platform {

namespace {

QString recordError(const QString &path, const QString &what)
{
    return QStringLiteral("Файл модемного соединения %1 %2").arg(QDir::toNativeSeparators(path), what);
}

} // namespace

QString modemWorkFolder() { return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation); }

QString pppdRecordPath(const QString &folder) { return QDir(folder).filePath(QStringLiteral("kxorders-pppd.pid")); }

void writePppdRecord(const QString &folder, const PppdRecord &record)
{
    const QString path = pppdRecordPath(folder);
    // Example: pid 4321 with marker "opts" gives the bytes "4321\nopts\n".
    const QByteArray text = QByteArray::number(record.pid) + '\n' + record.marker.toUtf8() + '\n';
    try {
        files::writeFile(path, text);
    } catch (const files::FileWriteError &e) {
        throw PlatformError(recordError(path, QStringLiteral("не записан (%1)").arg(e.message())));
    }
}

std::optional<PppdRecord> readPppdRecord(const QString &folder)
{
    const QString path = pppdRecordPath(folder);
    QFile file(path);
    // A missing file means no link was left up, so it is not an error.
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(recordError(path, QStringLiteral("не читается (%1)").arg(file.errorString())));
    const QList<QByteArray> lines = file.readAll().split('\n');
    bool number = false;
    PppdRecord record;
    // lines.value gives an empty array past the end, so a one-line file fails the number or marker
    // check instead of reading out of range. A zero or negative number also counts as damage.
    record.pid = lines.value(0).toLongLong(&number);
    record.marker = QString::fromUtf8(lines.value(1));
    if (!number || record.pid <= 0 || record.marker.isEmpty())
        throw PlatformError(recordError(path, QStringLiteral("повреждён")));
    return record;
}

void removePppdRecord(const QString &folder) { QFile::remove(pppdRecordPath(folder)); }

bool pppdRuns(const PppdRecord &record)
{
    // A process that has ended has no /proc entry, so the open fails and the record counts as not
    // running.
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(record.pid));
    if (!cmdline.open(QIODevice::ReadOnly))
        return false;
    // Arguments in cmdline are separated by NUL bytes. A match anywhere inside an argument counts,
    // so the marker can be part of a longer option.
    for (const QByteArray &argument : cmdline.readAll().split('\0'))
        if (QString::fromUtf8(argument).contains(record.marker))
            return true;
    return false;
}

} // namespace platform
