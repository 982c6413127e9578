#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace transfer {

// What the server confirmed of an outgoing package, kept beside it as
// "<package>.sent" from before the server's rename until the package is
// deleted: a package whose delete failed, or whose call was killed between
// the rename and the delete, is then known as sent and not sent twice.
struct SentRecord {
    qint64 size = -1;
    QByteArray sha256; // hex
    QString target; // its name in the server's incoming folder
};

QString sentRecordPath(const QString &packagePath);
QByteArray packageDigest(const QString &packagePath);
// The package's record, when there is one that reads.
std::optional<SentRecord> readSentRecord(const QString &packagePath);
// Written whole before it takes its name; a TransferFailure names the file.
void writeSentRecord(const QString &packagePath, const SentRecord &record);

} // namespace transfer
