/*
 * Passes the exchange's status text to the main window and its messages to the platform's message
 * service, shown over the owner widget.
 */
#include "MainFeedback.h"

#include "platform/MessageService.h"
#include "platform/Services.h"
#include "windows/MainFrmServices.h"

namespace exchange_windows {

void MainFeedback::setStatusText(const QString &text) { main_.setStatusText(text); }

void MainFeedback::showMessage(const QString &text) { platform::messages().showMessage(text, owner_); }

} // namespace exchange_windows
