/*
 * Lists NetworkManager's active connections of modem types and hangs one up by its object path.
 * Each active connection is read through per-property D-Bus calls, first Type to filter it, then
 * Id for its name. The path is kept as the connection id, which hangUp hands back to deactivation.
 */
#include "NetworkManagerDialUp.h"

#include "Dialler.h"
#include "NetworkManagerBus.h"
#include "PlatformError.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMetaType>
#include <QDBusObjectPath>

namespace platform {

namespace {

bool isModemType(const QString &type)
{
    return type == QLatin1String("gsm") || type == QLatin1String("cdma") || type == QLatin1String("pppoe");
}

} // namespace

NetworkManagerDialUp::NetworkManagerDialUp(const QDBusConnection &bus) : bus_(bus) {}

std::vector<DialUpConnection> NetworkManagerDialUp::activeConnections()
{
    // Without NetworkManager there are no connections, and no error is raised.
    if (!nmbus::running(bus_))
        return {};
    const QVariant list =
        nmbus::property(bus_, nmbus::kManagerPath, nmbus::kManager, QStringLiteral("ActiveConnections"));
    if (!list.isValid())
        throw PlatformError(rasErrorMessage(
            dialerror::kUnknown,
            QStringLiteral("NetworkManager не сообщил активные соединения: %1").arg(bus_.lastError().message())));
    std::vector<DialUpConnection> connections;
    for (const QDBusObjectPath &path : qdbus_cast<QList<QDBusObjectPath>>(list)) {
        // A Type that cannot be read comes back empty, and that connection is skipped.
        const QString type = nmbus::property(bus_, path.path(), nmbus::kActive, QStringLiteral("Type")).toString();
        if (isModemType(type))
            connections.push_back(
                {nmbus::property(bus_, path.path(), nmbus::kActive, QStringLiteral("Id")).toString(), path.path()});
    }
    return connections;
}

void NetworkManagerDialUp::hangUp(const DialUpConnection &connection, int waitSeconds)
{
    nmbus::deactivate(bus_, connection.id, waitSeconds);
}

} // namespace platform
