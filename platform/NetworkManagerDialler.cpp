/*
 * Dials through NetworkManager instead of running pppd itself. dial finds the first modem device
 * and creates or updates a stored gsm connection with a fixed id. It subscribes to the device's
 * StateChanged and activates the connection on that device. Device states become dial
 * notifications, and failure reasons become error codes. The active connection's path is kept in
 * activeConnection_ until a plain disconnect or hangUp clears it.
 */
#include "NetworkManagerDialler.h"

#include "NetworkManagerBus.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QMap>
#include <QTimer>
#include <QVariantMap>

#include <algorithm>
#include <utility>

using ConnectionSettings = QMap<QString, QVariantMap>;
// Declared here and registered in the constructor so replies of GetSettings can be demarshalled
// into ConnectionSettings.
Q_DECLARE_METATYPE(ConnectionSettings)

namespace platform {

namespace {

using nmbus::kManager;
using nmbus::kManagerPath;
using nmbus::kService;
const QString kSettingsPath = QStringLiteral("/org/freedesktop/NetworkManager/Settings");
const QString kSettings = QStringLiteral("org.freedesktop.NetworkManager.Settings");
const QString kConnection = QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection");
const QString kDevice = QStringLiteral("org.freedesktop.NetworkManager.Device");
const QString kConnectionId = QStringLiteral("KXOrders");
constexpr uint kModemDeviceType = 8;

// NMDeviceState
enum : uint {
    kDeviceDisconnected = 30,
    kDevicePrepare = 40,
    kDeviceConfig = 50,
    kDeviceNeedAuth = 60,
    kDeviceIpConfig = 70,
    kDeviceActivated = 100,
    kDeviceDeactivating = 110,
    kDeviceFailed = 120,
};

// A stored number that names an access point rather than a number to dial.
bool isAccessPointName(const QString &number)
{
    // Any letter marks an APN: "internet" is one, while "*99#" has no letters and is not.
    return std::any_of(number.cbegin(), number.cend(), [](QChar c) { return c.isLetter(); });
}

} // namespace

NetworkManagerDialler::NetworkManagerDialler(const QDBusConnection &bus) : bus_(bus)
{
    qDBusRegisterMetaType<ConnectionSettings>();
}

NetworkManagerDialler::~NetworkManagerDialler() = default;

// Both 60 and 70 map to kAuthenticate. Unlisted states such as 110 (deactivating) give nullopt and
// emit nothing.
std::optional<NetworkManagerDialler::Notification> NetworkManagerDialler::notificationFor(uint deviceState, uint reason)
{
    switch (deviceState) {
    case kDevicePrepare: return Notification{dialstate::kOpenPort, 0};
    case kDeviceConfig: return Notification{dialstate::kConnectDevice, 0};
    case kDeviceNeedAuth:
    case kDeviceIpConfig: return Notification{dialstate::kAuthenticate, 0};
    case kDeviceActivated: return Notification{dialstate::kConnected, 0};
    case kDeviceDisconnected: return Notification{dialstate::kDisconnected, 0};
    case kDeviceFailed: return Notification{dialstate::kDisconnected, errorForReason(reason)};
    default: return std::nullopt;
    }
}

// Every reason not listed, unknown ones included, becomes kRemoteDisconnected.
int NetworkManagerDialler::errorForReason(uint reason)
{
    // NMDeviceStateReason
    switch (reason) {
    case 7: // no secrets
    case 14: // PPP failed
    case 31: // registration denied
        return dialerror::kAuthenticationFailed;
    case 12: return dialerror::kPppTimeout; // PPP could not start
    case 13: return dialerror::kPortDisconnected; // PPP disconnected
    case 23: return dialerror::kLineBusy; // modem busy
    case 24: return dialerror::kNoDialTone; // no dial tone
    case 25: // no carrier
    case 26: // dial timeout
    case 27: return dialerror::kNoAnswer; // dial failed
    case 28: // modem init failed
    case 36: // device removed
    case 43: return dialerror::kDeviceUnavailable; // modem not found
    default: return dialerror::kRemoteDisconnected;
    }
}

void NetworkManagerDialler::notifyLater(int state, int error)
{
    // The zero-delay timer makes failures found inside dial arrive from the event loop after dial
    // has returned.
    QTimer::singleShot(0, this, [this, state, error] { emit notification(state, error); });
}

// Returns the first device whose DeviceType matches. The result is empty when NetworkManager is
// absent, GetDevices fails or there is no such device.
QString NetworkManagerDialler::modemDevice(const QDBusConnection &bus)
{
    if (!nmbus::running(bus))
        return {};
    QDBusInterface manager(kService, kManagerPath, kManager, bus);
    const QDBusReply<QList<QDBusObjectPath>> devices = manager.call(QStringLiteral("GetDevices"));
    if (!devices.isValid())
        return {};
    for (const QDBusObjectPath &device : devices.value())
        if (nmbus::property(bus, device.path(), kDevice, QStringLiteral("DeviceType")).toUInt() == kModemDeviceType)
            return device.path();
    return {};
}

ConnectionSettings NetworkManagerDialler::connectionSettings(const DialParameters &parameters)
{
    ConnectionSettings settings;
    // autoconnect false keeps NetworkManager from bringing the connection up on its own.
    settings[QStringLiteral("connection")] = {{QStringLiteral("id"), kConnectionId},
                                              {QStringLiteral("type"), QStringLiteral("gsm")},
                                              {QStringLiteral("autoconnect"), false}};
    // gsm.number is ignored since NetworkManager 1.16: the modem dials its
    // operator's packet service, and the stored number can only name the APN.
    QVariantMap gsm = {{QStringLiteral("username"), parameters.userName},
                       {QStringLiteral("password"), parameters.password}};
    // A number without letters is stored nowhere, and the modem's default packet service is used.
    if (isAccessPointName(parameters.phoneNumber))
        gsm[QStringLiteral("apn")] = parameters.phoneNumber.trimmed();
    settings[QStringLiteral("gsm")] = gsm;
    settings[QStringLiteral("ipv4")] = {{QStringLiteral("method"), QStringLiteral("auto")}};
    // An empty ppp section leaves PPP at NetworkManager's defaults.
    settings[QStringLiteral("ppp")] = QVariantMap();
    return settings;
}

QString NetworkManagerDialler::ownConnection(const DialParameters &parameters)
{
    const ConnectionSettings settings = connectionSettings(parameters);

    QDBusInterface store(kService, kSettingsPath, kSettings, bus_);
    const QDBusReply<QList<QDBusObjectPath>> known = store.call(QStringLiteral("ListConnections"));
    if (known.isValid()) {
        // Reuses the first stored connection with the program's id and replaces its settings, so
        // repeated dials keep a single entry.
        for (const QDBusObjectPath &path : known.value()) {
            QDBusInterface connection(kService, path.path(), kConnection, bus_);
            const QDBusReply<ConnectionSettings> stored = connection.call(QStringLiteral("GetSettings"));
            if (!stored.isValid()
                || stored.value().value(QStringLiteral("connection")).value(QStringLiteral("id")).toString()
                    != kConnectionId)
                continue;
            const QDBusReply<void> updated = connection.call(QStringLiteral("Update"), QVariant::fromValue(settings));
            // A failed Update returns empty without falling back to AddConnection, and dial then
            // reports the device unavailable.
            return updated.isValid() ? path.path() : QString();
        }
    }
    // Reached when no stored connection matches or ListConnections itself failed.
    const QDBusReply<QDBusObjectPath> added =
        store.call(QStringLiteral("AddConnection"), QVariant::fromValue(settings));
    return added.isValid() ? added.value().path() : QString();
}

void NetworkManagerDialler::dial(const DialParameters &parameters)
{
    device_ = modemDevice(bus_);
    const QString connection = device_.isEmpty() ? QString() : ownConnection(parameters);
    if (connection.isEmpty()) {
        notifyLater(dialstate::kOpenPort, dialerror::kDeviceUnavailable);
        return;
    }
    // The subscription is made before activation so the earliest state changes are not missed.
    bus_.connect(kService, device_, kDevice, QStringLiteral("StateChanged"), this,
                 SLOT(deviceStateChanged(uint, uint, uint)));
    QDBusInterface manager(kService, kManagerPath, kManager, bus_);
    const QDBusReply<QDBusObjectPath> active =
        manager.call(QStringLiteral("ActivateConnection"), QVariant::fromValue(QDBusObjectPath(connection)),
                     QVariant::fromValue(QDBusObjectPath(device_)), QVariant::fromValue(QDBusObjectPath("/")));
    if (!active.isValid()) {
        notifyLater(dialstate::kOpenPort, dialerror::kDeviceUnavailable);
        return;
    }
    // Kept for hangUp. It stays empty when activation failed.
    activeConnection_ = active.value().path();
}

void NetworkManagerDialler::deviceStateChanged(uint newState, uint, uint reason)
{
    const std::optional<Notification> n = notificationFor(newState, reason);
    if (!n)
        return;
    // Only a disconnect without error clears the path, and a later hangUp then does nothing.
    if (n->state == dialstate::kDisconnected && n->error == 0)
        activeConnection_.clear();
    emit notification(n->state, n->error);
}

void NetworkManagerDialler::hangUp(int waitSeconds)
{
    if (activeConnection_.isEmpty())
        return;
    // The path is cleared before deactivating, so a second hangUp returns at once even if this one
    // throws.
    const QString connection = std::exchange(activeConnection_, QString());
    nmbus::deactivate(bus_, connection, waitSeconds);
}

} // namespace platform
