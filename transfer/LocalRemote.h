/*
 * Declares the Remote backed by a local directory: the constructor stores and checks the root, and
 * each operation maps folder and name onto it through the private path helper.
 */
#pragma once

#include "Remote.h"

namespace transfer {

// A file:// root: the distributor's folders on a local or mounted disk.
class LocalRemote : public Remote {
public:
    explicit LocalRemote(QString root);

    QStringList list(const QString &folder) override;
    RemoteFile stat(const QString &folder, const QString &name) override;
    qint64 download(const QString &folder, const QString &name, files::AtomicFile &into, qint64 expectedSize) override;
    void upload(const QString &localPath, const QString &folder, const QString &name) override;
    void rename(const QString &folder, const QString &from, const QString &to) override;
    void remove(const QString &folder, const QString &name) override;

private:
    // With an empty name, the folder's own path.
    QString path(const QString &folder, const QString &name = {}) const;
    // Prefix of every path the class touches.
    QString root_;
};

} // namespace transfer
