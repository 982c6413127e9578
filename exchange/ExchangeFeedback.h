#pragma once

#include <QString>

namespace exchange {

// What the exchange needs of the main window: its status line, a message box
// with an OK button, a chance to repaint during long work and the user's
// request to stop it. The main
// window implements it; tools and tests supply their own.
class ExchangeFeedback {
public:
    virtual ~ExchangeFeedback() = default;

    virtual void setStatusText(const QString &text) = 0;
    virtual void showMessage(const QString &text) = 0;
    // Called now and then while a long operation runs.
    virtual void keepResponsive() {}
    // Asked between the steps of a long operation: true once the user asked
    // it to stop.
    virtual bool abortRequested() { return false; }
};

} // namespace exchange
