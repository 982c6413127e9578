/*
 * Reads an SSH key blob for its type name and its OpenSSH-style fingerprint, and appends host
 * entries to a known_hosts file. addKnownHost builds each entry with knownHostName and typeName.
 */
#include "HostKeys.h"

#include "TransferFailure.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

namespace transfer {

QByteArray HostKey::typeName() const
{
    if (blob.size() < 4)
        return {};
    // The blob starts with an SSH string: a four-byte big-endian length, then that many bytes of
    // type name. A length larger than the bytes that follow gives an empty name.
    const quint32 length = qFromBigEndian<quint32>(blob.constData());
    return length <= quint32(blob.size() - 4) ? blob.mid(4, qsizetype(length)) : QByteArray();
}

QString HostKey::fingerprint() const
{
    const QByteArray digest = QCryptographicHash::hash(blob, QCryptographicHash::Sha256);
    return QStringLiteral("SHA256:")
        + QString::fromLatin1(digest.toBase64(QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals));
}

QString knownHostName(const QString &host, int port)
{
    constexpr int kSshPort = 22;
    // A port of 0 or less counts as port 22.
    return port <= 0 || port == kSshPort ? host : QStringLiteral("[%1]:%2").arg(host).arg(port);
}

void addKnownHost(const QString &file, const QString &host, int port, const HostKey &key)
{
    QByteArray text;
    QFile old(file);
    if (old.exists()) {
        if (!old.open(QIODevice::ReadOnly))
            throw TransferFailure(QStringLiteral("Не удалось прочитать файл ключей серверов %1").arg(file));
        text = old.readAll();
        // A missing final newline is added so that the new entry starts a line of its own.
        if (!text.isEmpty() && !text.endsWith('\n'))
            text += '\n';
    }
    // Each entry is one line: the host name, the key type and the base64 blob, separated by
    // spaces.
    text += knownHostName(host, port).toUtf8() + ' ' + key.typeName() + ' ' + key.blob.toBase64() + '\n';
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile save(file);
    if (!save.open(QIODevice::WriteOnly) || save.write(text) != text.size() || !save.commit())
        throw TransferFailure(
            QStringLiteral("Не удалось записать файл ключей серверов %1 (%2)").arg(file, save.errorString()));
}

} // namespace transfer
