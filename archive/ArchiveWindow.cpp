/*
 * Opens the archive window over the archive and positions tables inside the main window; a
 * constructor exception is shown as an error message parented to the client area, and nullptr is
 * returned without showing anything.
 */
#include "ArchiveWindow.h"

#include "uDblGrid.h"

#include "errors/KxError.h"
#include "platform/MessageService.h"
#include "platform/Services.h"
#include "windows/MainFrmServices.h"

namespace archive {

TDblGridFrm *OpenArchiveWindow(windows::MainFrmServices &main, const QString &archivePath, const QString &positionsPath)
{
    TDblGridFrm *window = nullptr;
    try {
        window = new TDblGridFrm(main, main.childParent(), archivePath, positionsPath);
    } catch (const std::exception &error) {
        // A missing or damaged archive table: said plainly, no window.
        platform::messages().showError(kx::userMessage(error), main.childParent());
        return nullptr;
    }
    main.showChild(window);
    return window;
}

} // namespace archive
