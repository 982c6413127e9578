#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariant>

// What the NetworkManager clients share: names on the bus and property reads.
namespace platform::nmbus {

inline const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
inline const QString kManagerPath = QStringLiteral("/org/freedesktop/NetworkManager");
inline const QString kManager = QStringLiteral("org.freedesktop.NetworkManager");
inline const QString kActive = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
inline constexpr uint kActiveDeactivated = 4; // NMActiveConnectionState

// Whether NetworkManager runs on the bus.
bool running(const QDBusConnection &bus);
// A property of an object of NetworkManager; invalid when it cannot be read.
QVariant property(const QDBusConnection &bus, const QString &path, const QString &interface, const QString &name);
// Deactivates an active connection and waits up to waitSeconds until it is
// down; a deactivation NetworkManager refuses raises PlatformError.
void deactivate(const QDBusConnection &bus, const QString &activeConnection, int waitSeconds);

} // namespace platform::nmbus
