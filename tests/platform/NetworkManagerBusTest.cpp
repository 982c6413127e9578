// The NetworkManager path against python3-dbusmock's NetworkManager on a
// private bus: the program's connection added and updated, activated on the
// modem, the device's states followed, deactivations checked.
#include "tests/support/modem/SimulatedModem.h"

#include "platform/NetworkManagerDialUp.h"
#include "platform/NetworkManagerDialler.h"
#include "platform/PlatformError.h"
#include "platform/SystemDialler.h"

#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using ConnectionSettings = QMap<QString, QVariantMap>;
// The type is declared so QDBusReply and qDBusRegisterMetaType can carry the settings map of
// groups, each a map of named values.
Q_DECLARE_METATYPE(ConnectionSettings)

namespace {

namespace dialstate = platform::dialstate;

const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kManagerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kMock = QStringLiteral("org.freedesktop.DBus.Mock");
const QString kDevice = QStringLiteral("org.freedesktop.NetworkManager.Device");

// Returns an empty string when both dbus-daemon and the dbusmock module exist, otherwise the
// reason to skip.
QString missingMock()
{
    if (!QFileInfo(QStringLiteral("/usr/bin/dbus-daemon")).isExecutable())
        return QStringLiteral("dbus-daemon is not installed");
    // A nonzero exit status from importing the module means python3-dbusmock is absent.
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import dbusmock")})
        != 0)
        return QStringLiteral("python3-dbusmock is not installed (scripts/install-deps.sh)");
    return {};
}

// A private bus with the mock NetworkManager on it, both ended with the test.
class MockNetworkManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString whyNot = missingMock(); !whyNot.isEmpty()) {
            // With KX_REQUIRE_DIALUP set, a missing mock fails the test instead of skipping it.
            if (qEnvironmentVariableIsSet("KX_REQUIRE_DIALUP"))
                FAIL() << "the NetworkManager mock is required but missing: " << whyNot.toStdString();
            GTEST_SKIP() << "NOT TESTED against NetworkManager's mock: " << whyNot.toStdString();
        }
        // The map type must be registered before any reply of that type is read.
        qDBusRegisterMetaType<ConnectionSettings>();
        // --print-address=1 writes the new bus's address to standard output, which is read on the
        // next lines.
        daemon_.start(QStringLiteral("/usr/bin/dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        ASSERT_TRUE(daemon_.waitForStarted(5000) && daemon_.waitForReadyRead(5000));
        const QString address = QString::fromUtf8(daemon_.readLine()).trimmed();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The template takes the system bus: here, the private one.
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address);
        // The session address is set too, so both buses lead to the private daemon.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        mock_.setProcessEnvironment(environment);
        // The mock's standard error is passed through so its failures show in the test log.
        mock_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mock_.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
                     QStringLiteral("networkmanager")});
        ASSERT_TRUE(mock_.waitForStarted(5000));
        // Named Qt D-Bus connections are shared process-wide, and connecting under a name already
        // in use returns the old connection. The counter gives each test a fresh name.
        name_ = QStringLiteral("kx-mock-nm-%1").arg(++buses_);
        bus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, name_));
        ASSERT_TRUE(bus_->isConnected());
        // Waits until the service is registered or the mock exits; the next assertion tells the
        // two apart.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return mock_.state() != QProcess::Running || bus_->interface()->isServiceRegistered(kService).value();
            },
            10000));
        ASSERT_EQ(mock_.state(), QProcess::Running) << "the mock ended";
    }
    void TearDown() override
    {
        // The connection object is dropped before its name is disconnected. The mock is then
        // killed before the daemon it uses.
        bus_.reset();
        if (!name_.isEmpty())
            QDBusConnection::disconnectFromBus(name_);
        for (QProcess *p : {&mock_, &daemon_}) {
            p->kill();
            p->waitForFinished(3000);
        }
    }

    // The mock's control interface at a given object path, by default the manager's path.
    QDBusInterface mock(const QString &path = kManagerPath) const { return {kService, path, kMock, *bus_}; }
    // A modem device NetworkManager manages (dbusmock has no modem: an
    // Ethernet device retyped as a modem).
    QString addModem()
    {
        // Returns the new device's object path. The arguments go to the mock's AddEthernetDevice
        // as given.
        QDBusReply<QString> path =
            mock().call(QStringLiteral("AddEthernetDevice"), QStringLiteral("modem0"), QStringLiteral("ttyUSB0"), 30);
        EXPECT_TRUE(path.isValid()) << path.error().message().toStdString();
        // The value is wrapped in QDBusVariant so it travels as a D-Bus variant, which SetProperty
        // takes.
        const QDBusReply<void> typed = mock().call(QStringLiteral("SetProperty"), path.value(), kDevice,
                                                   QStringLiteral("DeviceType"), QVariant::fromValue(QDBusVariant(8u)));
        EXPECT_TRUE(typed.isValid()) << typed.error().message().toStdString();
        return path.value();
    }
    QList<QDBusObjectPath> storedConnections() const
    {
        QDBusInterface settings(kService, QStringLiteral("/org/freedesktop/NetworkManager/Settings"),
                                QStringLiteral("org.freedesktop.NetworkManager.Settings"), *bus_);
        return QDBusReply<QList<QDBusObjectPath>>(settings.call(QStringLiteral("ListConnections"))).value();
    }
    ConnectionSettings stored(const QDBusObjectPath &path) const
    {
        QDBusInterface c(kService, path.path(), QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection"),
                         *bus_);
        return QDBusReply<ConnectionSettings>(c.call(QStringLiteral("GetSettings"))).value();
    }
    void refuseDeactivation()
    {
        // Replaces the manager's DeactivateConnection with one raising PermissionDenied. Its
        // message, "Not allowed to deactivate", reappears in the expected error text.
        const QDBusReply<void> r =
            mock().call(QStringLiteral("AddMethod"), kService, QStringLiteral("DeactivateConnection"),
                        QStringLiteral("o"), QString(),
                        QStringLiteral("raise dbus.exceptions.DBusException('Not allowed to deactivate', "
                                       "name='org.freedesktop.NetworkManager.PermissionDenied')"));
        ASSERT_TRUE(r.isValid()) << r.error().message().toStdString();
    }

    // Counts the buses made so far, for the unique connection names.
    static int buses_;
    QProcess daemon_, mock_;
    QString name_;
    std::unique_ptr<QDBusConnection> bus_;
};

int MockNetworkManager::buses_ = 0;

const platform::DialParameters kAccount{QStringLiteral("internet.mts.ru"), QStringLiteral("mts"),
                                        QStringLiteral("secret")};

TEST_F(MockNetworkManager, WithoutAModemNothingIsDialledAndTheDialFailsWith633)
{
    // No NetworkManager modem is added and findModem returns nothing, so no dialler is chosen.
    platform::SystemDialler dialler({.bus = *bus_, .findModem = [] { return QString(); }});
    QSignalSpy spy(&dialler, &platform::Dialler::notification);
    dialler.dial(kAccount);
    ASSERT_TRUE(spy.wait(2000));
    EXPECT_EQ(spy.last().at(1).toInt(), 633);
    EXPECT_EQ(dialler.chosen(), nullptr);
    // Nothing is stored on NetworkManager when no modem was found.
    EXPECT_TRUE(storedConnections().isEmpty());
}

// The connection made once and updated after, activated on the modem, its
// device's states followed; the hang-up deactivates it.
TEST_F(MockNetworkManager, TheConnectionIsAddedThenUpdatedActivatedAndFollowed)
{
    const QString modem = addModem();
    {
        // findModem offers a port, yet the NetworkManager dialler must be chosen because
        // NetworkManager has a modem.
        platform::SystemDialler dialler({.bus = *bus_, .findModem = [] { return QStringLiteral("/dev/ttyS0"); }});
        QSignalSpy spy(&dialler, &platform::Dialler::notification);
        dialler.dial(kAccount);
        EXPECT_NE(dynamic_cast<const platform::NetworkManagerDialler *>(dialler.chosen()), nullptr)
            << "NetworkManager's modem before probing ports";
        // The mock activates the connection quickly, so the first notification is already
        // kConnected with error 0.
        ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() > 0; }, 3000));
        EXPECT_EQ(spy.last().at(0).toInt(), dialstate::kConnected);
        EXPECT_EQ(spy.last().at(1).toInt(), 0);
        EXPECT_TRUE(dialler.lineUp());
        dialler.hangUp(1);
        EXPECT_FALSE(dialler.lineUp());
        // After the hang-up, NetworkManagerDialUp lists no active connection.
        EXPECT_TRUE(platform::NetworkManagerDialUp(*bus_).activeConnections().empty());
    }
    // The dialler is gone, but its connection stays stored on NetworkManager.
    ASSERT_EQ(storedConnections().size(), 1);
    const QDBusObjectPath own = storedConnections().first();
    ConnectionSettings settings = stored(own);
    EXPECT_EQ(settings["connection"]["id"].toString(), QStringLiteral("KXOrders"));
    EXPECT_EQ(settings["connection"]["type"].toString(), QStringLiteral("gsm"));
    // The account's phoneNumber becomes the APN.
    EXPECT_EQ(settings["gsm"]["apn"].toString(), QStringLiteral("internet.mts.ru"));
    EXPECT_EQ(settings["gsm"]["username"].toString(), QStringLiteral("mts"));
    EXPECT_FALSE(settings["gsm"].contains(QStringLiteral("number"))) << "ignored by NetworkManager since 1.16";

    // A second dial with new values must change the stored connection rather than add a second
    // one.
    platform::NetworkManagerDialler again(*bus_);
    QSignalSpy spy(&again, &platform::Dialler::notification);
    again.dial({QStringLiteral("*99#"), QStringLiteral("beeline"), QStringLiteral("new secret")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() > 0; }, 3000));
    ASSERT_EQ(storedConnections().size(), 1) << "updated, not added again";
    settings = stored(own);
    EXPECT_EQ(settings["gsm"]["username"].toString(), QStringLiteral("beeline"));
    EXPECT_EQ(settings["gsm"]["password"].toString(), QStringLiteral("new secret")); // the mock keeps it in view

    // The device fails: busy.
    const QDBusReply<void> emitted =
        mock(modem).call(QStringLiteral("EmitSignal"), kDevice, QStringLiteral("StateChanged"), QStringLiteral("uuu"),
                         QVariantList{QVariant(120u), QVariant(50u), QVariant(23u)});
    ASSERT_TRUE(emitted.isValid()) << emitted.error().message().toStdString();
    // Waits for the notification carrying the error, not just any notification.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.last().at(1).toInt() != 0; }, 3000));
    EXPECT_EQ(spy.last().at(0).toInt(), dialstate::kDisconnected);
    EXPECT_EQ(spy.last().at(1).toInt(), 676);
}

// A deactivation NetworkManager refuses raises, from the dial's hang-up and
// from the start-up list's.
TEST_F(MockNetworkManager, ARefusedDeactivationRaisesTheError)
{
    addModem();
    platform::NetworkManagerDialler dialler(*bus_);
    QSignalSpy spy(&dialler, &platform::Dialler::notification);
    dialler.dial(kAccount);
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() > 0; }, 3000));
    // The start-up list finds the dial's connection by the name KXOrders.
    platform::NetworkManagerDialUp list(*bus_);
    const auto active = list.activeConnections();
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0].name, QStringLiteral("KXOrders"));

    refuseDeactivation();
    // Both routes, the start-up list's hang-up and the dial's, must throw the same 635 error with
    // NetworkManager's reason.
    for (const std::function<void()> &hangUp :
         std::vector<std::function<void()>>{[&] { list.hangUp(active[0], 1); }, [&] { dialler.hangUp(1); }}) {
        try {
            hangUp();
            ADD_FAILURE() << "no error";
        } catch (const platform::PlatformError &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      QStringLiteral("RAS Error code: 635.\n\"NetworkManager не разорвал соединение: Not allowed to "
                                     "deactivate\""));
        }
    }
    // After a refused deactivation the connection stays active and listed.
    EXPECT_EQ(list.activeConnections().size(), 1u) << "the line is still up, and listed";
}

TEST_F(MockNetworkManager, AConfiguredPortIsDialledAsAModemEvenWithNetworkManagersModem)
{
    addModem();
    // An explicit account.device takes precedence: the modem dialler is used even though
    // NetworkManager has a modem.
    platform::SystemDialler dialler({.bus = *bus_, .tools = {}, .findModem = [] { return QString(); }});
    QSignalSpy spy(&dialler, &platform::Dialler::notification);
    platform::DialParameters account = kAccount;
    account.phoneNumber = QStringLiteral("88001000");
    account.device = QStringLiteral("/dev/ttyKX404");
    dialler.dial(account);
    EXPECT_NE(dynamic_cast<const platform::ModemDialler *>(dialler.chosen()), nullptr);
    ASSERT_TRUE(spy.wait(2000));
    // The configured port does not exist, so the dial ends with 633.
    EXPECT_EQ(spy.last().at(1).toInt(), 633) << "no such port";
}

} // namespace
