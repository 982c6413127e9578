#pragma once

#include "Dialler.h"

#include <QDBusConnection>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace platform {

// Dials a mobile broadband modem through NetworkManager on the system bus: a
// connection of the program's own ("KXOrders"), made or updated from the
// account, is activated on the first modem device NetworkManager manages, and
// the device's states become the dial's notifications. NetworkManager dials
// the operator's packet service itself; the stored phone number names the
// access point (APN) when it holds a letter, a dial string ("*99#") leaves
// the choice to ModemManager. Without NetworkManager or without a modem, the
// dial fails with error 633 like any failed dial.
class NetworkManagerDialler : public Dialler {
    Q_OBJECT
public:
    explicit NetworkManagerDialler(const QDBusConnection &bus = QDBusConnection::systemBus());
    ~NetworkManagerDialler() override;

    void dial(const DialParameters &parameters) override;
    void hangUp(int waitSeconds) override;
    bool lineUp() const override { return !activeConnection_.isEmpty(); }

    // The first modem device NetworkManager manages; empty without one.
    static QString modemDevice(const QDBusConnection &bus);
    // The settings of the program's connection for the account.
    static QMap<QString, QVariantMap> connectionSettings(const DialParameters &parameters);

    struct Notification {
        int state = 0;
        int error = 0;
    };
    // A device state change (NMDeviceState, NMDeviceStateReason) as the dial
    // sees it; nothing for the states it does not report.
    static std::optional<Notification> notificationFor(uint deviceState, uint reason);
    // The RAS code of the reason a device failed.
    static int errorForReason(uint reason);

private slots:
    void deviceStateChanged(uint newState, uint oldState, uint reason);

private:
    void notifyLater(int state, int error);
    QString ownConnection(const DialParameters &parameters);

    QDBusConnection bus_;
    QString device_;
    QString activeConnection_;
};

} // namespace platform
