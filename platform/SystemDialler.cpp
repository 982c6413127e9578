/*
 * Picks a concrete dialler at each dial and passes on its notifications, while hang-ups are
 * forwarded to it. The choice follows the order described with the class, and the previous choice
 * is dropped at the next dial.
 */
#include "SystemDialler.h"

#include "ModemProbe.h"
#include "NetworkManagerDialler.h"

#include <QTimer>

namespace platform {

SystemDialler::SystemDialler() : SystemDialler(Choices{}) {}

SystemDialler::SystemDialler(Choices choices) : choices_(std::move(choices))
{
    if (!choices_.findModem)
        choices_.findModem = [] { return findModem(); };
}

SystemDialler::~SystemDialler() = default;

void SystemDialler::dial(const DialParameters &parameters)
{
    // A dial while the line is up does nothing, so the working dialler is not destroyed.
    if (lineUp())
        return;
    chosen_.reset();
    if (!parameters.device.isEmpty()) {
        chosen_ = std::make_unique<ModemDialler>(parameters.device, choices_.tools);
    } else if (!NetworkManagerDialler::modemDevice(choices_.bus).isEmpty()) {
        chosen_ = std::make_unique<NetworkManagerDialler>(choices_.bus);
    } else if (const QString port = choices_.findModem(); !port.isEmpty()) {
        chosen_ = std::make_unique<ModemDialler>(port, choices_.tools);
    } else {
        // Emitted from the event loop, so the caller receives it after dial returns, as with a
        // real dial's notifications.
        QTimer::singleShot(0, this, [this] { emit notification(dialstate::kOpenPort, dialerror::kDeviceUnavailable); });
        return;
    }
    connect(chosen_.get(), &Dialler::notification, this, &Dialler::notification);
    chosen_->dial(parameters);
}

void SystemDialler::hangUp(int waitSeconds)
{
    if (chosen_)
        chosen_->hangUp(waitSeconds);
}

} // namespace platform
