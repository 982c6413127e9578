// "Обновить" without a connection through the modem dialler: the real chat
// against a simulated Hayes modem on a pseudo-terminal. This machine has no
// PPP in the kernel (/dev/ppp), so pppd is the stand-in of
// tests/support/modem/pppd_standin.py, which runs chat on the port as pppd
// does and then reports the link up; the connected state the main window
// waits for follows the dial's "Подключено" instead of a new default route.
#include "tests/support/WindowTestSupport.h"
#include "tests/support/modem/SimulatedModem.h"

#include "app/uMainFrm.h"
#include "config/IniFile.h"
#include "config/PasswordScrambler.h"
#include "config/ProgramFiles.h"
#include "demo/DemoInstallation.h"
#include "exchange_windows/DialUpWindow.h"
#include "exchange_windows/uDialFrm.h"
#include "exchange_windows/uFtpFrm.h"
#include "platform/ModemDialUp.h"
#include "platform/Services.h"
#include "platform/SystemDialler.h"
#include "platform/fake/FakePlatform.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

using kx::modemtest::SimulatedModem;
using kx::modemtest::StandInPppd;

// The system's dialler with the stand-in pppd; the line counts as an
// internet connection while the dial says it is up.
class StandInDiallers : public platform::DiallerFactory {
public:
    StandInDiallers(platform::ModemTools tools, platform::fake::FakeConnectivity &connectivity)
        : tools_(std::move(tools)), connectivity_(connectivity)
    {
    }
    std::unique_ptr<platform::Dialler> create() override
    {
        auto dialler = std::make_unique<platform::SystemDialler>(platform::SystemDialler::Choices{
            .bus = QDBusConnection(QStringLiteral("kx-no-bus")), .tools = tools_, .findModem = [] {
                return QString();
            }});
        QObject::connect(dialler.get(), &platform::Dialler::notification, [this](int state, int error) {
            connectivity_.connected = state == platform::dialstate::kConnected && error == 0;
        });
        return dialler;
    }

private:
    platform::ModemTools tools_;
    platform::fake::FakeConnectivity &connectivity_;
};

class ModemRefresh : public ::testing::Test {
protected:
    void SetUp() override
    {
        KX_SKIP_WITHOUT_MODEM_TOOLS();
        demo::DemoOptions options;
        options.priceRows = 50;
        demo::createDemoInstallation(dir.path(), options);
        QFile::copy(QStringLiteral(KX_TRANSFER_LIBRARY), dir.filePath(QStringLiteral("libKXOrder.so")));
        config::setProgramFolder(dir.path() + u'/');
        fake.connectivity().connected = false;
    }
    void TearDown() override
    {
        frm.reset();
        config::setProgramFolder(QString());
    }
    // The account and the modem's port in the settings file.
    void account(const QString &device)
    {
        const config::IniFile settings(config::settingsFileName());
        settings.writeString(QStringLiteral("Modem"), QStringLiteral("Phone"), QStringLiteral("8-800-100"));
        settings.writeString(QStringLiteral("Modem"), QStringLiteral("UserName"), QStringLiteral("apteka"));
        settings.writeString(QStringLiteral("Modem"), QStringLiteral("Password"),
                             config::storedPasswordForm(QStringLiteral("secret")));
        settings.writeString(QStringLiteral("Modem"), QStringLiteral("Device"), device);
    }
    void startMainWindow()
    {
        frm = std::make_unique<app::TMainFrm>();
        frm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
    }
    static QStringList lines(QWidget *dial)
    {
        QStringList out;
        auto *box = kx::testsupport::named<QListWidget>(dial, "InfoBox");
        for (int i = 0; i < box->count(); ++i)
            out << box->item(i)->text();
        return out;
    }
    // "Обновить"; the lines of "Дозвон" as they last were, the window
    // closing itself after a failed dial.
    QStringList refresh()
    {
        QStringList seen;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (exchange_windows::TDialFrm *dial = exchange_windows::findDialUpWindow(*frm))
                seen = lines(dial);
        });
        watch.start(20);
        frm->ActionList1Update();
        kx::testsupport::named<QAction>(frm, "acnRefreshAll")->trigger();
        if (exchange_windows::TDialFrm *dial = exchange_windows::findDialUpWindow(*frm))
            seen = lines(dial);
        return seen;
    }

    QTemporaryDir dir;
    platform::fake::FakePlatform fake;
    std::unique_ptr<app::TMainFrm> frm;
};

// The whole road: the stored number dialled, the states in order, the
// transfer, the 20-second countdown and the hang-up that ends pppd.
TEST_F(ModemRefresh, RefreshDialsTheStoredNumberAndHangsUpAfterTheTransfer)
{
    SimulatedModem modem(QStringLiteral("CONNECT 33600"));
    StandInPppd pppd;
    account(modem.device());
    const platform::ServicesOverride modemDial(
        {.diallers = std::make_shared<StandInDiallers>(pppd.tools(), fake.connectivity())});
    startMainWindow();
    EXPECT_EQ(refresh(),
              QStringList({QStringLiteral("Открытие порта"), QStringLiteral("Порт открыт"),
                           QStringLiteral("Ожидаем ответ провайдера"), QStringLiteral("Авторизация на сервере"),
                           QStringLiteral("Подключено")}));
    EXPECT_EQ(modem.commands(), QStringList({QStringLiteral("AT"), QStringLiteral("ATDT8-800-100")}));
    const QPointer<exchange_windows::TDialFrm> dial = exchange_windows::findDialUpWindow(*frm);
    ASSERT_TRUE(dial);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto *w = qobject_cast<exchange_windows::TFtpFrm *>(frm->findChildByCaption(QStringLiteral("FTP")));
            return w && w->mode() == exchange_windows::TFtpFrm::Started && !w->transferRunning();
        },
        30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frm->childExists(QStringLiteral("FTP")); },
                                exchange_windows::TFtpFrm::kCloseAfterMs + 2000));
    EXPECT_TRUE(dial->closeTimer().isActive()) << "the countdown runs";
    platform::ModemDialUp own(pppd.workFolder());
    EXPECT_EQ(own.activeConnections().size(), 1u) << "the line stays up during the countdown";
    ASSERT_TRUE(QTest::qWaitFor([&] { return frm->statusText().contains(QStringLiteral("осталось 1")); }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dial.isNull(); }, exchange_windows::TDialFrm::kHangUpCountdownMs + 3000));
    EXPECT_TRUE(own.activeConnections().empty()) << "pppd ended";
    EXPECT_TRUE(fake.messages().errors().isEmpty()) << fake.messages().errors().join(u'|').toStdString();
    EXPECT_TRUE(frm->statusText().isEmpty());
}

// The modem's answers to the number: the window's last line is the text of
// their code, it closes itself, and the refresh ends without a connection.
TEST_F(ModemRefresh, BusyNoCarrierAndNoDialToneEndTheDialWithTheirTexts)
{
    const struct {
        const char *answer, *text;
    } cases[] = {{"BUSY", "Линия занята."},
                 {"NO CARRIER", "Удалённый компьютер не отвечает."},
                 {"NO DIALTONE", "Нет гудка в линии."}};
    startMainWindow();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        SimulatedModem modem(QString::fromLatin1(c.answer));
        StandInPppd pppd;
        account(modem.device());
        const platform::ServicesOverride modemDial(
            {.diallers = std::make_shared<StandInDiallers>(pppd.tools(), fake.connectivity())});
        const QStringList seen = refresh();
        EXPECT_EQ(seen.value(2), QStringLiteral("Ожидаем ответ провайдера"));
        EXPECT_EQ(seen.value(seen.size() - 1), QString::fromUtf8(c.text)) << seen.join(u'|').toStdString();
        EXPECT_FALSE(frm->childExists(QStringLiteral("Дозвон")));
        EXPECT_FALSE(frm->childExists(QStringLiteral("FTP")));
        EXPECT_EQ(frm->statusText(), QStringLiteral("Нет соединения с интернетом..."));
        EXPECT_TRUE(modem.commands().contains(QStringLiteral("ATDT8-800-100")));
    }
}

// pppd does not end on the hang-up: closing "Дозвон" reports it.
TEST_F(ModemRefresh, ARefusedHangUpIsReported)
{
    SimulatedModem modem(QStringLiteral("CONNECT 33600"));
    StandInPppd pppd(QStringLiteral("ignoreterm"));
    account(modem.device());
    const platform::ServicesOverride modemDial(
        {.diallers = std::make_shared<StandInDiallers>(pppd.tools(), fake.connectivity())});
    startMainWindow();
    QPointer<exchange_windows::TDialFrm> dial = exchange_windows::OpenDialUpWindow(*frm);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines(dial).contains(QStringLiteral("Подключено")); }, 10000));
    dial->closeWindow();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dial.isNull());
    ASSERT_FALSE(fake.messages().errors().isEmpty());
    EXPECT_TRUE(fake.messages().errors().last().startsWith(
        QStringLiteral("RAS Error code: 635.\n\"Соединение не разорвано: pppd")))
        << fake.messages().errors().last().toStdString();
    EXPECT_TRUE(platform::ModemDialUp(pppd.workFolder()).activeConnections().empty()) << "killed after all";
}

} // namespace
