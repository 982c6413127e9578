/*
 * Builds a grid window over a table file, with the main window's child parent as owner, shows it
 * there and returns it.
 */
#include "TableWindows.h"

#include "MainFrmServices.h"
#include "uGridFrm.h"

namespace windows {

TGridFrm *OpenTableWindow(MainFrmServices &main, const QString &caption, const QString &tablePath)
{
    auto *window = new TGridFrm(main, main.childParent(), caption, tablePath);
    main.showChild(window);
    return window;
}

} // namespace windows
