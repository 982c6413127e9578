#include "platform/ModemDialUp.h"
#include "platform/PlatformError.h"

#include <gtest/gtest.h>

namespace {

TEST(RasErrorMessage, CodeThenQuotedTextOnTheNextLine)
{
    EXPECT_EQ(platform::rasErrorMessage(691, QStringLiteral("Access denied")),
              QStringLiteral("RAS Error code: 691.\n\"Access denied\""));
}

// One source of connections, recording its hang-ups; failing when told.
struct Source : platform::DialUpConnections {
    std::vector<platform::DialUpConnection> active;
    std::vector<QString> hungUp;
    bool fails = false;
    std::vector<platform::DialUpConnection> activeConnections() override
    {
        if (fails)
            throw platform::PlatformError(platform::rasErrorMessage(635, QStringLiteral("no answer")));
        return active;
    }
    void hangUp(const platform::DialUpConnection &c, int) override { hungUp.push_back(c.id); }
};

// The start-up list holds the program's own pppd and NetworkManager's
// connections; each is hung up by its own mechanism, and a source that
// cannot list raises instead of answering "none".
TEST(SystemDialUp, ListsBothKindsAndHangsEachUpWhereItCameFrom)
{
    auto nm = std::make_unique<Source>();
    auto modem = std::make_unique<Source>();
    Source &n = *nm, &m = *modem;
    n.active = {{QStringLiteral("KXOrders"), QStringLiteral("/org/freedesktop/NetworkManager/ActiveConnection/3")}};
    m.active = {{QStringLiteral("Модем (pppd, процесс 77)"), platform::ModemDialUp::kIdPrefix + QStringLiteral("77")}};
    platform::SystemDialUp all(std::move(nm), std::move(modem));
    const auto list = all.activeConnections();
    ASSERT_EQ(list.size(), 2u);
    for (const auto &c : list)
        all.hangUp(c, 1);
    EXPECT_EQ(n.hungUp, std::vector<QString>{n.active[0].id});
    EXPECT_EQ(m.hungUp, std::vector<QString>{m.active[0].id});
    n.fails = true;
    EXPECT_THROW(all.activeConnections(), platform::PlatformError);
}

} // namespace
