#pragma once

#include "exchange/ExchangeFeedback.h"

class QWidget;

namespace windows {
class MainFrmServices;
}

namespace exchange_windows {

// The exchange's feedback through the main window: its status line and the
// platform's message box. Pending events are not handled during the work, so
// nothing can start it again meanwhile; long work runs on a worker instead.
class MainFeedback : public exchange::ExchangeFeedback {
public:
    explicit MainFeedback(windows::MainFrmServices &main, QWidget *owner = nullptr) : main_(main), owner_(owner) {}

    void setStatusText(const QString &text) override;
    void showMessage(const QString &text) override;

private:
    windows::MainFrmServices &main_;
    QWidget *owner_;
};

} // namespace exchange_windows
