#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace files {
class AtomicFile;
}

namespace transfer {

struct TransferSettings;

// Progress lines to the caller's information list.
using InfoSink = std::function<void(const QString &line)>;

// What the server says of one file: size -1 when it is not there, modified
// -1 when the server does not tell.
struct RemoteFile {
    qint64 size = -1;
    qint64 modified = -1;
    bool exists() const { return size >= 0; }
    bool operator==(const RemoteFile &) const = default;
};

// The distributor's side: folders relative to the server root, each ending
// with '/'. Every failure is a TransferFailure whose message says why.
class Remote {
public:
    virtual ~Remote() = default;

    // File names of the folder as the server lists them (a missing folder
    // lists nothing).
    virtual QStringList list(const QString &folder) = 0;
    virtual RemoteFile stat(const QString &folder, const QString &name) = 0;
    // Writes the file into `into` as long as the server sends it, whatever
    // size it announced; returns the bytes written. `expectedSize` sets the
    // deadline and the progress lines. A local write that fails raises the
    // writer's files::FileWriteError.
    virtual qint64 download(const QString &folder, const QString &name, files::AtomicFile &into,
                            qint64 expectedSize) = 0;
    virtual void upload(const QString &localPath, const QString &folder, const QString &name) = 0;
    virtual void rename(const QString &folder, const QString &from, const QString &to) = 0;
    virtual void remove(const QString &folder, const QString &name) = 0;
};

// The remote for the settings' address: file:// roots on the local disk,
// anything else through libcurl.
std::unique_ptr<Remote> openRemote(const TransferSettings &settings, bool passive, const InfoSink &info);

// The largest file the library takes from a server.
inline constexpr qint64 kMaxDownloadSize = qint64(1) << 30;
// Names a server may hand us: Latin and Cyrillic letters, digits, '_', '.'
// and '-'; no path, no hidden file, nothing a command line or an FTP command
// could take for something else.
bool acceptableName(const QString &name);

} // namespace transfer
