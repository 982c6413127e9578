/*
 * Program entry: raises the open-file limit, sets up the application and installation, then runs
 * the main window's event loop. A failed installation check or an escaping std::exception exits
 * with code 1.
 */
#include "ProgramLook.h"
#include "UserInstallation.h"
#include "uMainFrm.h"

#include "exchange/OpenFileLimit.h"
#include "platform_widgets/ErrorReportingApplication.h"

int main(int argc, char **argv)
{
    exchange::raiseOpenFileLimit();
    platform_widgets::ErrorReportingApplication application(argc, argv);
    app::setUpProgram(application);
    if (!app::setUpInstallation(QCoreApplication::arguments()))
        return 1;
    try {
        app::TMainFrm mainFrm;
        mainFrm.show();
        return QApplication::exec();
    } catch (const std::exception &error) {
        platform_widgets::ErrorReportingApplication::reportError(error);
        return 1;
    }
}
