/*
 * Keeps the path and errno of a failed write beside the technical message. It turns them into the
 * Russian text shown to the user, with its own wording when the disk or the quota is full.
 */
#include "FileWriteError.h"

#include <QDir>

#include <cerrno>

namespace files {

FileWriteError::FileWriteError(QString path, int systemError, const QString &message)
    : kx::Error(message), path_(std::move(path)), systemError_(systemError)
{
}

bool FileWriteError::noSpace() const { return systemError_ == ENOSPC || systemError_ == EDQUOT; }

QString FileWriteError::userMessage() const
{
    // The path is shown with the platform's separators.
    const QString file = QDir::toNativeSeparators(path_);
    if (noSpace())
        return withDetail(QStringLiteral("На диске нет места: %1").arg(file));
    return withDetail(QStringLiteral("Не удалось записать файл %1").arg(file));
}

} // namespace files
