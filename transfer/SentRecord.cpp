/*
 * Keeps the "<package>.sent" side file: a small key=value text holding size, SHA-256 hex and
 * server name. It is written through files::writeFile and parsed back line by line. A record
 * counts only when all three fields come back.
 */
#include "SentRecord.h"

#include "TransferFailure.h"

#include "files/FileWriteError.h"
#include "files/WholeFiles.h"

#include <QCryptographicHash>
#include <QFile>

namespace transfer {

QString sentRecordPath(const QString &packagePath) { return packagePath + QStringLiteral(".sent"); }

QByteArray packageDigest(const QString &packagePath)
{
    QFile file(packagePath);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The hash pulls the file through the device, so a failure to open or to read is the same
    // TransferFailure.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        throw TransferFailure(QStringLiteral("Не удалось прочитать пакет %1").arg(packagePath));
    // Lower-case hex, 64 characters, the same form stored in the record and compared against it.
    return hash.result().toHex();
}

std::optional<SentRecord> readSentRecord(const QString &packagePath)
{
    QFile file(sentRecordPath(packagePath));
    // No record file means no record, not an error.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    SentRecord record;
    // Unknown keys are ignored, and a repeated key keeps its last value.
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        const QByteArray key = line.left(equals), value = line.mid(equals + 1).trimmed();
        if (key == "size")
            record.size = value.toLongLong();
        else if (key == "sha256")
            record.sha256 = value;
        else if (key == "target")
            record.target = QString::fromUtf8(value);
    }
    // A missing field reads as no record at all, so the package is treated as unsent.
    if (record.size < 0 || record.sha256.isEmpty() || record.target.isEmpty())
        return std::nullopt;
    return record;
}

void writeSentRecord(const QString &packagePath, const SentRecord &record)
{
    const QByteArray text = "size=" + QByteArray::number(record.size) + "\nsha256=" + record.sha256
        + "\ntarget=" + record.target.toUtf8() + '\n';
    try {
        files::writeFile(sentRecordPath(packagePath), text);
    } catch (const files::FileWriteError &error) {
        throw TransferFailure(QStringLiteral("Не удалось записать отметку об отправке %1 (%2)")
                                  .arg(sentRecordPath(packagePath), error.userMessage()));
    }
}

} // namespace transfer
