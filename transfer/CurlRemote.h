#pragma once

#include "CurlHandles.h"
#include "HostKeys.h"
#include "Remote.h"
#include "TransferSettings.h"

#include <QByteArray>
#include <QHash>

namespace transfer {

// FTP (passive or active), FTP with explicit TLS for ftps:// addresses, and
// SFTP where libcurl offers it. Every step has its time-outs.
class CurlRemote : public Remote {
public:
    CurlRemote(const TransferSettings &settings, bool passive, InfoSink info);

    // An SFTP server whose key the known_hosts file does not hold yet is
    // accepted, and its key added there, only when its fingerprint is this one.
    void trustUnknownKey(const QString &fingerprint) { trustedFingerprint_ = fingerprint; }
    // The key of an SFTP server refused for being unknown, empty when none was.
    HostKey unknownKey() const { return refusedMatch_ == CURLKHMATCH_MISSING ? refusedKey_ : HostKey(); }

    QStringList list(const QString &folder) override;
    RemoteFile stat(const QString &folder, const QString &name) override;
    qint64 download(const QString &folder, const QString &name, files::AtomicFile &into, qint64 expectedSize) override;
    void upload(const QString &localPath, const QString &folder, const QString &name) override;
    void rename(const QString &folder, const QString &from, const QString &to) override;
    void remove(const QString &folder, const QString &name) override;

    // libcurl's question about the SFTP server's key, before any password is sent.
    int judgeHostKey(const curl_khkey *found, curl_khmatch match);

private:
    // A request with every limit set; `bytes` it moves set its deadline.
    CurlEasy handle(const QString &folder, const QString &name = {}, qint64 bytes = 0);
    // Runs the request; a failure becomes a TransferFailure with the server's answer.
    CURLcode perform(CURL *curl, const QString &what, bool missingIsError = true);
    void command(const QString &folder, const QList<QByteArray> &commands, const QString &what);
    // The name in the bytes the server listed it in (UTF-8 for names of ours).
    QByteArray wireName(const QString &name) const;
    QByteArray sftpPath(const QString &folder, const QString &name) const;
    QString refusedKeyText() const;

    TransferSettings settings_;
    bool passive_;
    InfoSink info_;
    bool explicitTls_ = false;
    bool sftp_ = false;
    QString base_; // the address curl gets, ending with '/'
    char error_[CURL_ERROR_SIZE] = {};
    QByteArray lastAnswer_;
    QHash<QString, QByteArray> wireNames_;
    QString trustedFingerprint_;
    HostKey refusedKey_;
    curl_khmatch refusedMatch_ = CURLKHMATCH_OK;
    QString keyFileError_;
};

} // namespace transfer
