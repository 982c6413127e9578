/*
 * Opens and closes libzip archives, turning libzip's error codes into ExchangeError messages and
 * setting apart the open failures caused by running out of file descriptors.
 */
#include "ZipHandles.h"

#include "ExchangeError.h"

#include <QDir>
#include <QFile>

#include <cerrno>

namespace exchange {

ZipArchive openArchive(const QString &path, int flags)
{
    int code = 0;
    ZipArchive archive(zip_open(QFile::encodeName(path).constData(), flags, &code));
    if (!archive) {
        const int system = errno; // libzip leaves the system's reason there
        zip_error_t error;
        // A zip_error_t is built from the open code only to get libzip's text for it, and then it
        // is released.
        zip_error_init_with_code(&error, code);
        const QString reason = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        const QString message =
            QStringLiteral("Не удаётся открыть пакет %1 (%2)").arg(QDir::toNativeSeparators(path), reason);
        // Only an open failure with EMFILE or ENFILE becomes OutOfDescriptors, so a caller can
        // catch it apart from a damaged package, while it still derives from ExchangeError.
        if (code == ZIP_ER_OPEN && outOfDescriptors(system))
            throw OutOfDescriptors(message);
        throw ExchangeError(message);
    }
    return archive;
}

bool outOfDescriptors(int systemError) { return systemError == EMFILE || systemError == ENFILE; }

void closeArchive(ZipArchive archive, const QString &path)
{
    // On failure the handle stays owned, and its message is read before the throw ends `archive`'s
    // life, which discards the changes.
    if (zip_close(archive.get()) != 0)
        throw ExchangeError(QStringLiteral("Не удаётся записать пакет %1 (%2)")
                                .arg(QDir::toNativeSeparators(path), zipErrorText(archive.get())));
    static_cast<void>(archive.release()); // zip_close freed it
}

QString zipErrorText(zip_t *archive) { return QString::fromUtf8(zip_strerror(archive)); }

} // namespace exchange
