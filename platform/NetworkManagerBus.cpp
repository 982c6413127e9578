/*
 * Shared NetworkManager helpers on a D-Bus connection: a presence check, property reads through
 * org.freedesktop.DBus.Properties.Get, and deactivation followed by polling. property turns every
 * failed read into an invalid QVariant, and deactivate relies on that to stop waiting once the
 * active connection object is gone.
 */
#include "NetworkManagerBus.h"

#include "Dialler.h"
#include "PlatformError.h"

#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QThread>

namespace platform::nmbus {

bool running(const QDBusConnection &bus)
{
    // A failed registration query yields false, so NetworkManager counts as absent.
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(kService).value();
}

QVariant property(const QDBusConnection &bus, const QString &path, const QString &interface, const QString &name)
{
    QDBusInterface properties(kService, path, QStringLiteral("org.freedesktop.DBus.Properties"), bus);
    const QDBusReply<QDBusVariant> reply = properties.call(QStringLiteral("Get"), interface, name);
    return reply.isValid() ? reply.value().variant() : QVariant();
}

void deactivate(const QDBusConnection &bus, const QString &activeConnection, int waitSeconds)
{
    QDBusInterface manager(kService, kManagerPath, kManager, bus);
    const QDBusReply<void> reply =
        manager.call(QStringLiteral("DeactivateConnection"), QVariant::fromValue(QDBusObjectPath(activeConnection)));
    // Only a refused call raises. A connection still up once the wait ends returns without error.
    if (!reply.isValid())
        throw PlatformError(
            rasErrorMessage(dialerror::kUnknown,
                            QStringLiteral("NetworkManager не разорвал соединение: %1").arg(reply.error().message())));
    // As long as the line takes to go down, at most the wait given.
    for (int i = 0; i < 10 * waitSeconds; ++i) {
        const QVariant state = property(bus, activeConnection, kActive, QStringLiteral("State"));
        // An unreadable State, as when the object has already vanished, counts as down.
        if (!state.isValid() || state.toUInt() == kActiveDeactivated)
            break;
        QThread::msleep(100);
    }
}

} // namespace platform::nmbus
