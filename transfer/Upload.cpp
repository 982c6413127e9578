#include "Transfers.h"

#include "SentRecord.h"
#include "TransferControl.h"
#include "TransferFailure.h"
#include "TransferSettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace transfer {

namespace {

// A name the incoming folder does not hold yet: the distributor may not have
// collected the previous package of the same name.
QString freeName(const QString &name, const QStringList &taken)
{
    auto isTaken = [&](const QString &candidate) { return taken.contains(candidate, Qt::CaseInsensitive); };
    if (!isTaken(name))
        return name;
    const QString base = QFileInfo(name).completeBaseName();
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddhhmmss"));
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1%2-%3.zip").arg(base, stamp).arg(n);
        if (!isTaken(candidate))
            return candidate;
    }
}

// Sends the package as `partial`. A server may answer an error once every byte
// is out (vsftpd with TLS waits for a close of the data connection that
// libcurl does not always send): the size on the server decides, and a file
// that is not whole is sent once more.
void send(Remote &remote, const QString &folder, const QString &path, const QString &partial, const InfoSink &info)
{
    const qint64 size = QFileInfo(path).size();
    for (int attempt = 1;; ++attempt) {
        try {
            remote.upload(path, folder, partial);
            return;
        } catch (const TransferFailure &failure) {
            if (abortRequested())
                throw;
            if (remote.stat(folder, partial).size == size) {
                info(failure.message());
                info(QStringLiteral("Сервер ответил ошибкой, но файл %1 получил целиком (%2 байт): он принят")
                         .arg(partial)
                         .arg(size));
                return;
            }
            if (attempt == 2)
                throw;
            info(failure.message());
            info(QStringLiteral("Файл %1 на сервере не целиком, отправляется ещё раз").arg(partial));
        }
    }
}

// Sends the package as target.part, checks its size on the server, records
// it as sent and renames it to target.
void uploadOne(Remote &remote, const QString &folder, const QString &path, const QString &target, const InfoSink &info)
{
    const QString partial = target + QStringLiteral(".part");
    const qint64 size = QFileInfo(path).size();
    SentRecord record{size, packageDigest(path), target};
    try {
        send(remote, folder, path, partial, info);
        const qint64 held = remote.stat(folder, partial).size;
        if (held != size)
            throw TransferFailure(
                QStringLiteral("Ошибка: сервер принял %1 из %2 байт файла %3").arg(held).arg(size).arg(target));
        writeSentRecord(path, record);
        remote.rename(folder, partial, target);
    } catch (const TransferFailure &) {
        QFile::remove(sentRecordPath(path));
        try {
            remote.remove(folder, partial);
        } catch (const TransferFailure &) {
            // Nothing more to do: the server keeps a partial file under the temporary name.
        }
        throw;
    }
}

// A package an earlier call sent but could not delete (or was killed before
// it could): when its record matches it and the server holds it under the
// recorded name, or still under the temporary one, whole, it is not sent
// again. Returns whether it was sent; a record that does not fit is dropped.
bool sentBefore(Remote &remote, const QString &folder, const QString &path, const InfoSink &info)
{
    const std::optional<SentRecord> record = readSentRecord(path);
    if (!record)
        return false;
    if (record->size != QFileInfo(path).size() || record->sha256 != packageDigest(path)) {
        QFile::remove(sentRecordPath(path));
        return false;
    }
    if (remote.stat(folder, record->target).size == record->size) {
        info(QStringLiteral("Пакет %1 уже на сервере (%2, %3 байт): он отправлен прошлый раз и повторно не "
                            "отправляется")
                 .arg(path, record->target)
                 .arg(record->size));
        return true;
    }
    const QString partial = record->target + QStringLiteral(".part");
    if (remote.stat(folder, partial).size == record->size) {
        remote.rename(folder, partial, record->target);
        info(QStringLiteral("Пакет %1 уже был на сервере целиком, переименован в %2").arg(path, record->target));
        return true;
    }
    // Not on the server: the rename never happened, or the distributor has
    // collected it already; sent again rather than lost.
    QFile::remove(sentRecordPath(path));
    return false;
}

// The local package goes only after the server holds it; its record after it.
bool removeSent(const QString &path, const InfoSink &info)
{
    if (!QFile::remove(path)) {
        info(QStringLiteral("Не удалось удалить отправленный пакет %1; заявки на сервере, при следующей отправке "
                            "он будет удалён, а не отправлен повторно")
                 .arg(path));
        return false;
    }
    QFile::remove(sentRecordPath(path));
    return true;
}

} // namespace

bool uploadPackages(Remote &remote, const TransferSettings &settings, const InfoSink &info)
{
    const QStringList packages =
        QDir(settings.ordersFolder).entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name);
    if (packages.isEmpty()) {
        info(QStringLiteral("Нет пакета для отправки в папке %1").arg(settings.ordersFolder));
        return false;
    }
    try {
        QStringList taken = remote.list(settings.remoteIncoming);
        for (const QString &name : packages) {
            const QString path = settings.ordersFolder + name;
            if (!sentBefore(remote, settings.remoteIncoming, path, info)) {
                const QString target = freeName(name, taken);
                uploadOne(remote, settings.remoteIncoming, path, target, info);
                taken << target;
                info(QStringLiteral("Отправлен %1 (%2 байт)").arg(target).arg(QFileInfo(path).size()));
            }
            if (!removeSent(path, info))
                return false;
        }
    } catch (const TransferFailure &failure) {
        info(failure.message());
        info(QStringLiteral("Отправка не выполнена, пакет сохранён"));
        return false;
    }
    return true;
}

} // namespace transfer
