#pragma once

#include "CurlHandles.h"
#include "Remote.h"
#include "TransferSettings.h"

#include <QByteArray>
#include <QHash>

namespace transfer {

// FTP (passive or active), FTP with explicit TLS for ftps:// addresses, and
// SFTP where libcurl offers it. Every step has its time-outs.
class CurlRemote : public Remote {
public:
    CurlRemote(const TransferSettings &settings, bool passive);

    QStringList list(const QString &folder) override;
    RemoteFile stat(const QString &folder, const QString &name) override;
    qint64 download(const QString &folder, const QString &name, const QString &localPath, qint64 expectedSize) override;
    void upload(const QString &localPath, const QString &folder, const QString &name) override;
    void rename(const QString &folder, const QString &from, const QString &to) override;
    void remove(const QString &folder, const QString &name) override;

private:
    // A request with every limit set; `bytes` it moves set its deadline.
    CurlEasy handle(const QString &folder, const QString &name = {}, qint64 bytes = 0);
    // Runs the request; a failure becomes a TransferFailure with the server's answer.
    CURLcode perform(CURL *curl, const QString &what, bool missingIsError = true);
    void command(const QString &folder, const QList<QByteArray> &commands, const QString &what);
    // The name in the bytes the server listed it in (UTF-8 for names of ours).
    QByteArray wireName(const QString &name) const;
    QByteArray sftpPath(const QString &folder, const QString &name) const;

    TransferSettings settings_;
    bool passive_;
    bool explicitTls_ = false;
    bool sftp_ = false;
    QString base_; // the address curl gets, ending with '/'
    char error_[CURL_ERROR_SIZE] = {};
    QByteArray lastAnswer_;
    QHash<QString, QByteArray> wireNames_;
};

} // namespace transfer
