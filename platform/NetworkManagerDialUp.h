#pragma once

#include "DialUpConnections.h"

#include <QDBusConnection>

namespace platform {

// Linux: the active modem connections of NetworkManager (types gsm, cdma and
// pppoe) over D-Bus, as the dialler reaches it. Without NetworkManager on the
// bus there are none; a NetworkManager that answers with an error raises.
class NetworkManagerDialUp : public DialUpConnections {
public:
    explicit NetworkManagerDialUp(const QDBusConnection &bus = QDBusConnection::systemBus());

    std::vector<DialUpConnection> activeConnections() override;
    // DeactivateConnection, then waits until the connection is gone or
    // deactivated; a refused deactivation raises.
    void hangUp(const DialUpConnection &connection, int waitSeconds) override;

private:
    QDBusConnection bus_;
};

} // namespace platform
