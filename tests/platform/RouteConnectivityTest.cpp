/*
 * Table-driven check of platform::RouteConnectivity::IsConnected. Each case supplies the text of
 * the IPv4 and IPv6 route tables and of per-interface flags files, and a fake reader hands these
 * to the checker by path. The expected result says whether that input counts as connected, and the
 * label names the case in gtest output and in failure messages.
 */
#include "platform/RouteConnectivity.h"
#include "tests/support/CaseNames.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

// Header row of the IPv4 route table; v4 prepends it so each case lists only its route rows.
const char kHeader4[] = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

struct RouteCase {
    const char *label;
    QByteArray ipv4;
    QByteArray ipv6;
    // Keyed by interface name; the reader serves each value for that interface's flags path, and
    // an absent key yields an empty array, as a missing file would.
    QMap<QString, QByteArray> interfaceFlags; // /sys/class/net/<name>/flags
    bool connected;
};

QByteArray v4(const char *rows) { return QByteArray(kHeader4) + rows; }

// Cases with no IPv6 text or no flags map rely on the reader returning an empty array. The last
// case mixes truncated rows, blank rows and an unknown interface line with a broken IPv6 line, and
// none of them may produce a connection.
const RouteCase kCases[] = {
    {"IPv4 default route on an interface that is up",
     v4("eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
        "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"),
     {},
     {{"eth0", "0x1003\n"}},
     true},
    {"only a local network route", v4("eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"), {}, {}, false},
    {"default route through loopback only",
     v4("lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n"),
     {},
     {},
     false},
    {"default route not marked up", v4("ppp0\t00000000\t00000000\t0000\t0\t0\t0\t00000000\t0\t0\t0\n"), {}, {}, false},
    {"interface of the default route is down",
     v4("wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"),
     {},
     {{"wlan0", "0x1002\n"}},
     false},
    {"no interface flags to read: the route counts",
     v4("ppp0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n"),
     {},
     {},
     true},
    {"IPv6 default route",
     v4(""),
     "fe800000000000000000000000000000 40 00000000000000000000000000000000 00 00000000000000000000000000000000 "
     "00000100 00000001 00000000 00000001     eth1\n"
     "00000000000000000000000000000000 00 00000000000000000000000000000000 00 fe800000000000000000000000000001 "
     "00000400 00000002 00000000 00000003     eth1\n",
     {{"eth1", "0x1003"}},
     true},
    {"IPv6 unreachable default on loopback",
     v4(""),
     "00000000000000000000000000000000 00 00000000000000000000000000000000 00 00000000000000000000000000000000 "
     "ffffffff 00000001 00000000 00200200       lo\n",
     {},
     false},
    {"nothing readable", {}, {}, {}, false},
    {"damaged lines are ignored", v4("eth0 0000\n\n\t\t\nzzz\t00000000\n"), "0 0 0\n", {}, false},
};

class RouteConnectivityCases : public ::testing::TestWithParam<RouteCase> {};

TEST_P(RouteConnectivityCases, ReportsAConnectionExactlyForAnUpDefaultRoute)
{
    const RouteCase &c = GetParam();
    // Lookup order: the two exact route-table paths first, then each interface's flags path built
    // from its name. Any other path reads as empty, which is how a case without flags for an
    // interface is served.
    platform::RouteConnectivity connectivity([&](const QString &path) -> QByteArray {
        if (path == QLatin1String("/proc/net/route"))
            return c.ipv4;
        if (path == QLatin1String("/proc/net/ipv6_route"))
            return c.ipv6;
        for (auto it = c.interfaceFlags.begin(); it != c.interfaceFlags.end(); ++it)
            if (path == QStringLiteral("/sys/class/net/%1/flags").arg(it.key()))
                return it.value();
        return {};
    });
    EXPECT_EQ(connectivity.IsConnected(), c.connected) << c.label;
}

// byLabel from the test support code turns each case's label into the instantiated test's name.
INSTANTIATE_TEST_SUITE_P(Cases, RouteConnectivityCases, ::testing::ValuesIn(kCases), kx::testsupport::byLabel);

} // namespace
