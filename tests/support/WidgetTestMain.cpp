#include "platform_widgets/ErrorReportingApplication.h"
#include "tables/LanguageDriver.h"

#include <gtest/gtest.h>

// Widget tests need the program's application object; without a display
// they run on the offscreen platform.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    platform_widgets::ErrorReportingApplication app(argc, argv);
    // As the program sets it at start: unmarked tables are DOS Cyrillic.
    tables::setDefaultOpenCodePage(866);
    return RUN_ALL_TESTS();
}
