#pragma once

#include "DialUpConnections.h"

#include <QString>

#include <memory>

namespace platform {

// The link of a pppd the program started and left up (killed, or crashed),
// found through the record the modem dialler keeps; hung up with SIGTERM.
class ModemDialUp : public DialUpConnections {
public:
    explicit ModemDialUp(QString workFolder);

    std::vector<DialUpConnection> activeConnections() override;
    // Ends that pppd and waits up to waitSeconds; one that stays raises.
    void hangUp(const DialUpConnection &connection, int waitSeconds) override;

    // Connection ids of this kind start with this.
    static const QString kIdPrefix;

private:
    QString folder_;
};

// The modem links of both kinds: NetworkManager's and the program's own pppd.
class SystemDialUp : public DialUpConnections {
public:
    SystemDialUp(std::unique_ptr<DialUpConnections> networkManager, std::unique_ptr<DialUpConnections> modem);
    std::vector<DialUpConnection> activeConnections() override;
    void hangUp(const DialUpConnection &connection, int waitSeconds) override;

private:
    std::unique_ptr<DialUpConnections> networkManager_;
    std::unique_ptr<DialUpConnections> modem_;
};

} // namespace platform
