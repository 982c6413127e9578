/*
 * Opens the package read-only through libzip with consistency checks, then discards the handle;
 * only a successful open counts as whole.
 */
#include "PackageCheck.h"

#include <QFile>

#include <zip.h>

namespace transfer {

bool isWholePackage(const QString &path)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive)
        return false;
    zip_discard(archive);
    return true;
}

} // namespace transfer
