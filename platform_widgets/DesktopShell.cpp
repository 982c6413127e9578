/*
 * Opens a local path with the desktop's default application for its type.
 */
#include "DesktopShell.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform_widgets {

bool DesktopShell::openWithAssociatedApplication(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace platform_widgets
