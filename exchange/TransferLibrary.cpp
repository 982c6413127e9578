/*
 * Wraps the dynamically loaded transfer library. The constructor loads it and resolves its get,
 * put, abort and server-check exports. Each call goes through guardedCall, which shares one mutex
 * with abort() so that an abort reaches only a running call. Progress lines come back through
 * forwardLine, which passes the library's C string to the TransferLine handed over as context. A
 * process-wide count of live loads lets only the last instance unmap the shared object.
 */
#include "TransferLibrary.h"

#include "ExchangeError.h"

#include "config/ProgramFiles.h"
#include "transfer/KXOrder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <vector>

namespace exchange {

namespace {

// The file QLibrary looks for: "lib" + name + ".so" beside the given path.
QString sharedObjectPath(const QString &fileName)
{
    const QFileInfo info(fileName);
    // For "/opt/kx/KXOrder" this gives "/opt/kx/libKXOrder.so", which is used to test for the file
    // and to name it in messages.
    return info.path() + QStringLiteral("/lib") + info.fileName() + QStringLiteral(".so");
}

const QString kBaseName = QStringLiteral("KXOrder");

std::mutex loadsMutex;
// Guarded by loadsMutex; raised after each successful load and lowered once by unload().
int liveLoads = 0; // TransferLibrary instances holding a load

void forwardLine(void *context, const char *line)
{
    (*static_cast<const TransferLine *>(context))(QString::fromUtf8(line));
}

} // namespace

QString TransferLibrary::defaultFileName() { return fileNameIn(config::programFolder(), installedFolder()); }

QString TransferLibrary::fileNameIn(const QString &programFolder, const QString &installedFolder)
{
    const QString own = config::withTrailingSeparator(programFolder) + kBaseName;
    const QString installed = config::withTrailingSeparator(installedFolder) + kBaseName;
    // The installed copy is chosen only when the program folder lacks the library and the
    // installed folder has it; otherwise the program folder's name is returned even when its file
    // is absent.
    if (!QFileInfo::exists(sharedObjectPath(own)) && !installedFolder.isEmpty()
        && QFileInfo::exists(sharedObjectPath(installed)))
        return installed;
    return own;
}

QString TransferLibrary::installedFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + u'/' + QStringLiteral(KX_TRANSFER_DIR_FROM_BIN));
}

TransferLibrary::TransferLibrary(const QString &fileName) : library_(fileName), fileName_(sharedObjectPath(fileName))
{
    if (!library_.load())
        throw ExchangeError(QStringLiteral("Не найдена библиотека обмена %1, обмен невозможен (%2)")
                                .arg(sharedObjectPath(fileName), library_.errorString()));
    {
        const std::lock_guard loads(loadsMutex);
        ++liveLoads;
    }
    // Set only after the count is raised, so unload() lowers the count exactly once for each load.
    loaded_ = true;
    get_ = reinterpret_cast<void *>(library_.resolve(KX_GET_FTP_FILES));
    put_ = reinterpret_cast<void *>(library_.resolve(KX_PUT_FTP_FILES));
    abort_ = reinterpret_cast<void *>(library_.resolve(KX_ABORT_FTP));
    check_ = reinterpret_cast<void *>(library_.resolve(KX_CHECK_FTP_SERVER));
    if (!get_ || !put_) {
        const QString name = sharedObjectPath(fileName);
        // The destructor does not run for a constructor that throws, so unload() here gives back
        // the count taken above.
        unload();
        throw ExchangeError(QStringLiteral("В библиотеке обмена %1 нет функции %2")
                                .arg(name, QString::fromLatin1(get_ ? KX_PUT_FTP_FILES : KX_GET_FTP_FILES)));
    }
}

TransferLibrary::~TransferLibrary() { unload(); }

void TransferLibrary::unload()
{
    const std::lock_guard lock(abortMutex_);
    // The exports are cleared even when nothing is loaded, so later get and put calls return
    // false.
    get_ = put_ = abort_ = check_ = nullptr;
    if (!loaded_)
        return;
    loaded_ = false;
    // QLibrary unmaps the library at the first unload even while another
    // instance (the server check beside a transfer) still calls into it: the
    // last instance unloads it.
    const std::lock_guard loads(loadsMutex);
    if (--liveLoads == 0)
        library_.unload();
}

// The library's flag is cleared before and after each call under the lock, so
// that an abort never outlives the call it was meant for nor is lost before it.
template <typename Call> bool TransferLibrary::guardedCall(Call call)
{
    auto setFlag = [this](int on) {
        if (abort_)
            reinterpret_cast<KxAbortFtp>(abort_)(on);
    };
    {
        const std::lock_guard lock(abortMutex_);
        // Once aborted, the instance refuses every later call, because aborted_ is never reset.
        if (aborted_)
            return false;
        setFlag(0);
        running_ = true;
    }
    // The call runs outside the lock so that abort() from another thread can take the lock and
    // raise the library's flag meanwhile.
    const bool result = call();
    const std::lock_guard lock(abortMutex_);
    running_ = false;
    setFlag(0);
    return result;
}

void TransferLibrary::abort()
{
    const std::lock_guard lock(abortMutex_);
    aborted_ = true;
    if (running_ && abort_)
        reinterpret_cast<KxAbortFtp>(abort_)(1);
}

bool TransferLibrary::getFiles(const TransferLine &line, const QList<int> &ids, bool invoices, bool passive)
{
    if (!get_ || ids.isEmpty())
        return false;
    // The ids are converted to int32_t for the C interface, and the count passed is size - 1: for
    // ids {5, 7} the library receives 1.
    const std::vector<int32_t> list(ids.begin(), ids.end());
    auto call = reinterpret_cast<KxGetFtpFiles>(get_);
    return guardedCall([&] {
        // The TransferLine travels as an untyped context pointer and is read back only as const in
        // forwardLine.
        return call(forwardLine, const_cast<TransferLine *>(&line), list.data(), int32_t(list.size() - 1),
                    invoices ? 1 : 0, passive ? 1 : 0)
            != 0;
    });
}

bool TransferLibrary::putFiles(const TransferLine &line, bool passive)
{
    if (!put_)
        return false;
    auto call = reinterpret_cast<KxPutFtpFiles>(put_);
    return guardedCall([&] { return call(forwardLine, const_cast<TransferLine *>(&line), passive ? 1 : 0) != 0; });
}

TransferLibrary::ServerCheck TransferLibrary::checkServer(const TransferLine &line, const QString &url,
                                                          const QString &user, const QString &password, bool passive,
                                                          const QString &trustFingerprint)
{
    if (!check_)
        throw ExchangeError(QStringLiteral("В библиотеке обмена %1 нет функции %2")
                                .arg(fileName_, QString::fromLatin1(KX_CHECK_FTP_SERVER)));
    constexpr int kFingerprintSize = 128;
    // This zeroed buffer receives the server key's fingerprint, and its size is passed to the
    // library with it.
    char fingerprint[kFingerprintSize] = {};
    const QByteArray trust = trustFingerprint.toLatin1();
    int result = 0;
    // If the instance was already aborted, guardedCall skips the lambda, so result stays 0 and the
    // check reports Failed.
    guardedCall([&] {
        result = reinterpret_cast<KxCheckFtpServer>(check_)(
            forwardLine, const_cast<TransferLine *>(&line), url.toUtf8().constData(), user.toUtf8().constData(),
            password.toUtf8().constData(), passive ? 1 : 0, trust.isEmpty() ? nullptr : trust.constData(), fingerprint,
            kFingerprintSize);
        return result != 0;
    });
    ServerCheck check;
    // A result of 1 is Connected, 2 is UnknownKey, and anything else is Failed.
    check.result = result == 1 ? ServerCheck::Connected : result == 2 ? ServerCheck::UnknownKey : ServerCheck::Failed;
    if (check.result == ServerCheck::UnknownKey)
        check.fingerprint = QString::fromLatin1(fingerprint);
    return check;
}

} // namespace exchange
