// The modem dialler with the real chat against a simulated Hayes modem on a
// pseudo-terminal. This machine has no PPP in the kernel (/dev/ppp), so
// pppd itself is replaced by tests/support/modem/pppd_standin.py: it runs
// the dialler's chat on the port as pppd does and then reports the link up.
#include "tests/support/SmallDisk.h"
#include "tests/support/modem/SimulatedModem.h"

#include "platform/ModemDialUp.h"
#include "platform/ModemDialler.h"
#include "platform/ModemProbe.h"
#include "platform/ModemResults.h"
#include "platform/PlatformError.h"
#include "platform/PppdRecord.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using kx::modemtest::SimulatedModem;
using kx::modemtest::StandInPppd;
using platform::ModemDialler;
namespace dialstate = platform::dialstate;

// The password holds a double quote and a backslash, so the options file written for pppd must
// escape both. The connect test expects each one preceded by a backslash. The number is what must
// follow ATDT in the modem's commands.
const platform::DialParameters kAccount{QStringLiteral("8-800-100"), QStringLiteral("apteka"),
                                        QStringLiteral("se\"cr\\et")};

using Notifications = std::vector<std::pair<int, int>>;

// The dial's notifications until one carries an error or the connected state.
Notifications dialUntilSettled(ModemDialler &dialler, int ms)
{
    // Every notification in arrival order, as (state, error) pairs.
    Notifications seen;
    // The handle is kept so the slot can be removed before returning. The lambda captures `seen`
    // by reference, so a later notification would otherwise write into a destroyed vector.
    const QMetaObject::Connection recording = QObject::connect(
        &dialler, &platform::Dialler::notification, [&](int state, int error) { seen.emplace_back(state, error); });
    // The notifications arrive while qWaitFor spins the event loop below. A dial that throws, such
    // as the bad number further down, never gets here.
    dialler.dial(kAccount);
    (void)QTest::qWaitFor(
        [&] { return !seen.empty() && (seen.back().second != 0 || seen.back().first == dialstate::kConnected); }, ms);
    // The wait's result is ignored. On a time-out the caller gets whatever arrived, and its
    // comparison with the expected list shows what is missing.
    QObject::disconnect(recording);
    return seen;
}

// Each answer of the modem to the dialled number, as the dial reports it.
TEST(ModemDialler, EachAnswerOfTheModemGivesItsStatesOrItsCode)
{
    KX_SKIP_WITHOUT_MODEM_TOOLS();
    // The three states every failing answer passes through before the modem's answer ends the
    // dial.
    const Notifications dialling = {
        {dialstate::kOpenPort, 0}, {dialstate::kPortOpened, 0}, {dialstate::kConnectDevice, 0}};
    const struct {
        const char *answer;
        int error;
    } cases[] = {{"BUSY", 676}, {"NO CARRIER", 678}, {"NO ANSWER", 678}, {"NO DIALTONE", 680}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        // The simulated modem gives this answer to the dial command.
        SimulatedModem modem(QString::fromLatin1(c.answer));
        ASSERT_FALSE(modem.device().isEmpty());
        StandInPppd pppd;
        ModemDialler dialler(modem.device(), pppd.tools());
        // Expected list for BUSY: the three dialling states, then (kDisconnected, 676).
        Notifications expected = dialling;
        expected.emplace_back(dialstate::kDisconnected, c.error);
        EXPECT_EQ(dialUntilSettled(dialler, 10000), expected);
        // The chat sends exactly AT and then ATDT with the stored number, and nothing else.
        EXPECT_EQ(modem.commands(), QStringList({QStringLiteral("AT"), QStringLiteral("ATDT8-800-100")}));
        // lineUp() may stay true for a moment after the failing notification, so it is waited for
        // rather than checked once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialler.lineUp(); }, 2000));
        // After a failed dial, nothing written for pppd may remain in the work folder.
        EXPECT_TRUE(QDir(pppd.workFolder()).entryList(QDir::Files).isEmpty()) << "no work file left";
    }
}

// CONNECT: the stored number dialled, the account handed to pppd in a file
// of the user's alone and never on its command line, the link up; the
// hang-up ends pppd and waits for it.
TEST(ModemDialler, ConnectBringsTheLinkUpWithTheAccountInAPrivateFile)
{
    KX_SKIP_WITHOUT_MODEM_TOOLS();
    SimulatedModem modem(QStringLiteral("CONNECT 33600"));
    StandInPppd pppd;
    ModemDialler dialler(modem.device(), pppd.tools());
    const Notifications seen = dialUntilSettled(dialler, 10000);
    // Success adds kAuthenticate and kConnected to the dialling states, every one with error 0.
    EXPECT_EQ(seen,
              Notifications({{dialstate::kOpenPort, 0},
                             {dialstate::kPortOpened, 0},
                             {dialstate::kConnectDevice, 0},
                             {dialstate::kAuthenticate, 0},
                             {dialstate::kConnected, 0}}));
    EXPECT_EQ(modem.commands().value(1), QStringLiteral("ATDT8-800-100"));
    const QJsonObject record = pppd.record();
    // StandInPppd records the options file's mode as Python octal text. 0o600 means only the owner
    // may read or write it.
    EXPECT_EQ(record.value("mode").toString(), QStringLiteral("0o600"));
    // Each value is quoted, and the password's quote and backslash each gain a backslash in front
    // of them.
    EXPECT_EQ(record.value("options").toString(), QStringLiteral("user \"apteka\"\npassword \"se\\\"cr\\\\et\"\n"));
    const QStringList arguments = record.value("args").toVariant().toStringList();
    // Neither the user name nor a fragment of the password may appear anywhere in the joined
    // argument list.
    for (const QString &secret : {QStringLiteral("apteka"), QStringLiteral("cr\\et")})
        EXPECT_FALSE(arguments.join(u' ').contains(secret)) << arguments.join(u' ').toStdString();
    // The options file's path is the argument after "file". By the time the link is up it must
    // already be deleted.
    const QString options = arguments.value(arguments.indexOf(QStringLiteral("file")) + 1);
    EXPECT_FALSE(QFile::exists(options)) << "removed once pppd has read it";
    ASSERT_TRUE(dialler.lineUp());

    // The start-up question finds the link through the record of its pppd.
    platform::ModemDialUp own(pppd.workFolder());
    // ModemDialUp reads the record in the same work folder and finds the one pppd link without any
    // help from the dialler.
    const auto active = own.activeConnections();
    ASSERT_EQ(active.size(), 1u);
    EXPECT_TRUE(active[0].name.contains(QStringLiteral("pppd")));

    // The spy starts after the dial, so it counts only what the hang-up itself emits.
    QSignalSpy after(&dialler, &platform::Dialler::notification);
    QElapsedTimer clock;
    clock.start();
    // hangUp returns only after pppd has ended, yet within the 3000 ms bound checked next.
    dialler.hangUp(3);
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_FALSE(dialler.lineUp());
    // A short wait lets any queued notification arrive before the count of zero is checked.
    QTest::qWait(50);
    EXPECT_EQ(after.count(), 0) << "a hang-up asked for is no failure";
    // The record goes with pppd, so the start-up list is empty again.
    EXPECT_TRUE(own.activeConnections().empty());
}

// What ends a dial after CONNECT, and a modem that says nothing at all.
TEST(ModemDialler, RefusedAccountDroppedLineAndSilentModem)
{
    KX_SKIP_WITHOUT_MODEM_TOOLS();
    {
        SCOPED_TRACE("account refused");
        SimulatedModem modem(QStringLiteral("CONNECT 33600"));
        // In "authfail" mode the modem connects but the account is refused, which must end the
        // dial with 691.
        StandInPppd pppd(QStringLiteral("authfail"));
        ModemDialler dialler(modem.device(), pppd.tools());
        const Notifications seen = dialUntilSettled(dialler, 10000);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), std::make_pair(dialstate::kDisconnected, 691));
    }
    {
        SCOPED_TRACE("line dropped once up");
        SimulatedModem modem(QStringLiteral("CONNECT 33600"));
        // In "drop" mode the link comes up and then falls. The drop arrives after the settled
        // list, so the spy waits for a later nonzero error, expected to be 629.
        StandInPppd pppd(QStringLiteral("drop"));
        ModemDialler dialler(modem.device(), pppd.tools());
        QSignalSpy spy(&dialler, &platform::Dialler::notification);
        ASSERT_EQ(dialUntilSettled(dialler, 10000).back().first, dialstate::kConnected);
        ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() > 0 && spy.last().at(1).toInt() != 0; }, 5000));
        EXPECT_EQ(spy.last().at(1).toInt(), 629);
        EXPECT_FALSE(dialler.lineUp());
    }
    {
        SCOPED_TRACE("silent modem");
        SimulatedModem modem(QStringLiteral("silent"));
        StandInPppd pppd;
        // tools(2) sets the 2 s time-out the assertion below relies on.
        ModemDialler dialler(modem.device(), pppd.tools(2));
        QElapsedTimer clock;
        clock.start();
        const Notifications seen = dialUntilSettled(dialler, 10000);
        EXPECT_LT(clock.elapsed(), 5000) << "ends with the 2 s time-out";
        EXPECT_EQ(
            seen,
            Notifications({{dialstate::kOpenPort, 0}, {dialstate::kPortOpened, 0}, {dialstate::kDisconnected, 633}}));
        EXPECT_EQ(modem.commands(), QStringList({QStringLiteral("AT")})) << "nothing dialled";
    }
}

// A pppd that does not end on SIGTERM: the hang-up kills it and says so.
TEST(ModemDialler, AHangUpPppdRefusesRaisesAndStillEndsIt)
{
    KX_SKIP_WITHOUT_MODEM_TOOLS();
    SimulatedModem modem(QStringLiteral("CONNECT 33600"));
    // In "ignoreterm" mode pppd ignores SIGTERM. The hang-up still ends it forcibly but throws
    // 635, and lineUp() is false afterwards.
    StandInPppd pppd(QStringLiteral("ignoreterm"));
    ModemDialler dialler(modem.device(), pppd.tools());
    ASSERT_EQ(dialUntilSettled(dialler, 10000).back().first, dialstate::kConnected);
    try {
        dialler.hangUp(1);
        FAIL() << "no error";
    } catch (const platform::PlatformError &e) {
        const QString text = QString::fromUtf8(e.what());
        // The text follows rasErrorMessage's shape: the code line, then the quoted reason.
        EXPECT_TRUE(text.startsWith(QStringLiteral("RAS Error code: 635.\n\"Соединение не разорвано: pppd")))
            << e.what();
        EXPECT_TRUE(text.contains(QStringLiteral("остановлен принудительно"))) << e.what();
    }
    EXPECT_FALSE(dialler.lineUp());
}

TEST(ModemDialler, NoPortNoPppdOrABadNumberDialNothing)
{
    // No tool check here, because none of these cases gets as far as talking to a modem.
    StandInPppd pppd;
    {
        // A port that does not exist fails as a notification with 633, not as an exception.
        ModemDialler dialler(QStringLiteral("/dev/ttyKX404"), pppd.tools());
        QSignalSpy spy(&dialler, &platform::Dialler::notification);
        dialler.dial(kAccount);
        ASSERT_TRUE(spy.wait(1000));
        EXPECT_EQ(spy.last().at(1).toInt(), 633);
        EXPECT_FALSE(dialler.lineUp());
    }
    {
        platform::ModemTools noPppd = pppd.tools();
        // An empty pppd path in the tools also ends in 633.
        noPppd.pppd.clear();
        ModemDialler dialler(QStringLiteral("/dev/null"), noPppd);
        QSignalSpy spy(&dialler, &platform::Dialler::notification);
        dialler.dial(kAccount);
        ASSERT_TRUE(spy.wait(1000));
        EXPECT_EQ(spy.last().at(1).toInt(), 633);
    }
    {
        ModemDialler dialler(QStringLiteral("/dev/null"), pppd.tools());
        platform::DialParameters bad = kAccount;
        // A number carrying a quote and shell text is rejected: dial() throws synchronously and
        // nothing is started.
        bad.phoneNumber = QStringLiteral("8800'; rm -rf ~");
        EXPECT_THROW(dialler.dial(bad), platform::PlatformError);
        EXPECT_FALSE(dialler.lineUp());
    }
}

// pppd's exit status (pppd(8)) and the modem's last answer as error codes.
TEST(ModemDialler, PppdExitStatusesAndModemAnswersMapOntoErrorCodes)
{
    // errorForEnd takes pppd's exit status, the modem's last answer and whether the number was
    // dialled. The same status 8 with no answer gives 633 undialled and 678 dialled. Status 5
    // after dialling gives 0, and an unlisted status such as 42 gives 635.
    const struct {
        int exit;
        const char *answer;
        bool dialled;
        int error;
    } cases[] = {
        {8, "BUSY", true, 676},
        {8, "NO CARRIER", true, 678},
        {8, "NO ANSWER", true, 678},
        {8, "NO DIALTONE", true, 680},
        {8, "ERROR", false, 633},
        {8, "", false, 633}, // silent modem
        {8, "", true, 678}, // no CONNECT in time
        {5, "", true, 0},
        {7, "", false, 633},
        {6, "", false, 633}, // port missing / locked
        {4, "", false, 633},
        {3, "", false, 633},
        {18, "", false, 633},
        {19, "", true, 691},
        {11, "", true, 691},
        {21, "", true, 691},
        {16, "", true, 629},
        {15, "", true, 629},
        {0, "", true, 629},
        {12, "", true, 629},
        {13, "", true, 629},
        {20, "", true, 629},
        {10, "", true, 734},
        {17, "", true, 734},
        {1, "", false, 635},
        {2, "", false, 635},
        {9, "", false, 635},
        {42, "", false, 635},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ModemDialler::errorForEnd(c.exit, QString::fromLatin1(c.answer), c.dialled), c.error)
            << c.exit << " " << c.answer;
}

TEST(ModemProbe, TheFirstPortWhoseModemAnswersOkIsTaken)
{
    KX_SKIP_WITHOUT_MODEM_TOOLS();
    SimulatedModem silent(QStringLiteral("silent"));
    SimulatedModem modem(QStringLiteral("CONNECT 33600"));
    // The second argument is the wait in milliseconds.
    EXPECT_TRUE(platform::modemAnswers(modem.device(), 1000));
    QElapsedTimer clock;
    clock.start();
    // A modem that never answers gives false once its 300 ms run out, well inside the 1500 ms
    // bound.
    EXPECT_FALSE(platform::modemAnswers(silent.device(), 300));
    EXPECT_LT(clock.elapsed(), 1500);
    EXPECT_FALSE(platform::modemAnswers(QStringLiteral("/dev/null"), 300)) << "not a terminal";
    EXPECT_FALSE(platform::modemAnswers(QStringLiteral("/dev/ttyKX404"), 300));
    // Candidates are tried in order. A pattern that matches nothing is passed over, the silent
    // port is rejected, and the answering port is returned. Without that port the result is an
    // empty string.
    EXPECT_EQ(platform::findModem({QStringLiteral("/dev/ttyKX*"), silent.device(), modem.device()}, 300),
              modem.device());
    EXPECT_EQ(platform::findModem({QStringLiteral("/dev/ttyKX*"), silent.device()}, 300), QString());
}

// The start-up question's hang-up of a pppd the program left up: SIGTERM
// through the record, the wait, and an error when pppd stays.
TEST(ModemDialUp, HangsUpALeftPppdAndReportsOneThatStays)
{
    KX_SKIP_WITHOUT_MODEM_TOOLS();
    // In "up" mode pppd ends on SIGTERM; in "ignoreterm" mode it stays.
    for (const char *mode : {"up", "ignoreterm"}) {
        SCOPED_TRACE(mode);
        SimulatedModem modem(QStringLiteral("CONNECT 33600"));
        StandInPppd pppd(QString::fromLatin1(mode));
        ModemDialler dialler(modem.device(), pppd.tools());
        ASSERT_EQ(dialUntilSettled(dialler, 10000).back().first, dialstate::kConnected);
        // ModemDialUp works only from the record in the folder, separately from the dialler that
        // started pppd.
        platform::ModemDialUp own(pppd.workFolder());
        const auto active = own.activeConnections();
        ASSERT_EQ(active.size(), 1u);
        if (QLatin1String(mode) == QLatin1String("up")) {
            // Once the hang-up succeeds, the list is empty and the dialler sees its line drop
            // within 2 s.
            own.hangUp(active[0], 1);
            EXPECT_TRUE(own.activeConnections().empty());
            EXPECT_TRUE(QTest::qWaitFor([&] { return !dialler.lineUp(); }, 2000));
        } else {
            try {
                // With a 1 s wait and a pppd that stays, the error names that second, and the
                // record is kept, so the link is still listed.
                own.hangUp(active[0], 1);
                ADD_FAILURE() << "no error";
            } catch (const platform::PlatformError &e) {
                EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("не завершился за 1 с"))) << e.what();
            }
            EXPECT_EQ(own.activeConnections().size(), 1u) << "still listed";
        }
    }
}

// A record that cannot be written on a full disk is an error naming it; the
// record before it stays whole.
TEST(ModemDialUp, ARecordOnAFullDiskIsAnErrorAndTheOldOneStays)
{
    using kx::testsupport::operator""_KiB;
    // A 64 KiB disk. The test is skipped where one cannot be mounted.
    const kx::testsupport::SmallDisk disk(64_KiB);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason();
    // The first record is written while there is still room.
    platform::writePppdRecord(disk.folder(), {4242, QStringLiteral("first")});
    disk.fill();
    try {
        // Writing onto the full disk must throw, and the error must name the record's path.
        platform::writePppdRecord(disk.folder(), {4343, QStringLiteral("second")});
        FAIL() << "no error";
    } catch (const platform::PlatformError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(platform::pppdRecordPath(disk.folder()))) << e.what();
    }
    // The failed write left the earlier record readable and unchanged: pid 4242, marker "first".
    const std::optional<platform::PppdRecord> kept = platform::readPppdRecord(disk.folder());
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->pid, 4242);
    EXPECT_EQ(kept->marker, QStringLiteral("first"));
}

// The record of the program's own pppd: a process that is not that pppd is
// no connection, a damaged record is an error naming its file.
TEST(ModemDialUp, StaleAndDamagedRecords)
{
    // An empty folder has no record, so the list is empty.
    QTemporaryDir dir;
    platform::ModemDialUp own(dir.path());
    EXPECT_TRUE(own.activeConnections().empty());
    // The pid is this test's own live process, but its marker names no such options file, so the
    // record does not count as a connection. Reading it deletes the record.
    platform::writePppdRecord(dir.path(), {QCoreApplication::applicationPid(), QStringLiteral("/no/such/options")});
    EXPECT_TRUE(own.activeConnections().empty());
    EXPECT_FALSE(QFile::exists(platform::pppdRecordPath(dir.path()))) << "a stale record goes";
    // Bytes that are not a record make the listing throw, with the record's path in the message.
    QFile damaged(platform::pppdRecordPath(dir.path()));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("garbage");
    damaged.close();
    try {
        own.activeConnections();
        FAIL() << "no error";
    } catch (const platform::PlatformError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(platform::pppdRecordPath(dir.path()))) << e.what();
    }
}

} // namespace
