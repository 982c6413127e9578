#pragma once

#include <QByteArray>
#include <QString>

namespace transfer {

// The SSH key a server presented: its blob in the SSH wire form (which begins
// with the key type's name).
struct HostKey {
    QByteArray blob;

    QByteArray typeName() const;
    // As OpenSSH prints it: "SHA256:" and the unpadded base64 of the blob's SHA-256.
    QString fingerprint() const;
};

// The host as a known_hosts file names it: "host", or "[host]:port" off port 22.
QString knownHostName(const QString &host, int port);

// Adds the host's key to a file in OpenSSH known_hosts form: the file is
// written whole under another name and then takes the place of the old one.
// A TransferFailure names the file when that fails.
void addKnownHost(const QString &file, const QString &host, int port, const HostKey &key);

} // namespace transfer
