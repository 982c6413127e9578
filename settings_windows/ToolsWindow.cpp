/*
 * Creates the settings window from the main window's services and the command-line arguments,
 * shows it as a child of the main window, and returns it.
 */
#include "ToolsWindow.h"

#include "uToolsFrm.h"

#include "windows/MainFrmServices.h"

namespace settings_windows {

TToolsFrm *OpenToolsWindow(windows::MainFrmServices &main, const QStringList &arguments)
{
    auto *window = new TToolsFrm(main, arguments);
    main.showChild(window);
    return window;
}

} // namespace settings_windows
