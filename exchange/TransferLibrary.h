#pragma once

#include <QLibrary>
#include <QList>
#include <QString>

#include <functional>
#include <mutex>

namespace exchange {

// One progress line of the transfer library, in the calling thread.
using TransferLine = std::function<void(const QString &line)>;

// The transfer library libKXOrder.so, loaded for one transfer from the
// program folder or, when that holds none, from the installed program's
// library folder; both exports looked up by name; unloaded by unload() or at the
// end of its life. A library or export that is missing is an ExchangeError
// naming the file, and nothing is called.
class TransferLibrary {
public:
    // The program folder + "KXOrder" (QLibrary adds "lib" and ".so"), or the
    // installed one when the program folder holds no library.
    static QString defaultFileName();
    // The first of the two folders holding libKXOrder.so, + "KXOrder"; the
    // program folder's when neither does, so that the error names it.
    static QString fileNameIn(const QString &programFolder, const QString &installedFolder);
    // The library folder of the installed program, relative to its executable.
    static QString installedFolder();

    explicit TransferLibrary(const QString &fileName = defaultFileName());
    ~TransferLibrary();
    TransferLibrary(const TransferLibrary &) = delete;
    TransferLibrary &operator=(const TransferLibrary &) = delete;

    // InternalGetFTPFiles: ids must not be empty.
    bool getFiles(const TransferLine &line, const QList<int> &ids, bool invoices, bool passive);
    // InternalPutFTPFiles.
    bool putFiles(const TransferLine &line, bool passive);
    // From any thread: ends a running call (the server check too) at once (it returns false) and
    // keeps any later one from starting. A library without the abort export
    // ends its call by its time-outs.
    void abort();

    // InternalCheckFTPServer: connects with the given address and account.
    // A library without it is an ExchangeError naming the file.
    struct ServerCheck {
        enum Result { Failed, Connected, UnknownKey } result = Failed;
        QString fingerprint; // of the SFTP server's key when it is unknown
    };
    ServerCheck checkServer(const TransferLine &line, const QString &url, const QString &user, const QString &password,
                            bool passive, const QString &trustFingerprint = {});
    bool canAbort() const { return abort_ != nullptr; }

    void unload();

private:
    QLibrary library_;
    bool loaded_ = false;
    void *get_ = nullptr;
    void *put_ = nullptr;
    void *abort_ = nullptr;
    void *check_ = nullptr;
    QString fileName_;
    std::mutex abortMutex_; // orders the abort against the start and end of a call
    bool running_ = false;
    bool aborted_ = false;

    template <typename Call> bool guardedCall(Call call);
};

} // namespace exchange
