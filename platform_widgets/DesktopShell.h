/*
 * Declares the shell service that opens files through the desktop.
 */
#pragma once

#include "platform/Shell.h"

namespace platform_widgets {

class DesktopShell : public platform::Shell {
public:
    bool openWithAssociatedApplication(const QString &path) override;
};

} // namespace platform_widgets
