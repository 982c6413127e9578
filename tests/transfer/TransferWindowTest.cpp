// The transfer window, the deletion window and the send and connection steps
// over a program folder with the real transfer library in it.
#include "TransferTestSupport.h"
#include "tests/support/WindowTestSupport.h"

#include "exchange/ExchangeFeedback.h"
#include "exchange/PackageZip.h"
#include "exchange_windows/DialUpWindow.h"
#include "exchange_windows/TransferActions.h"
#include "exchange_windows/uDeleteSend.h"
#include "exchange_windows/uDialFrm.h"
#include "exchange_windows/uFtpFrm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <random>

namespace {

using kx::testsupport::Column;
using kx::testsupport::createTable;
using kx::testsupport::FakeMainFrm;
using kx::testsupport::named;
using windows::WorkFolder;
using K = tables::FieldKind;

// Counts rebuildTableMenus calls, so a test can check that one fetch rebuilds the menus exactly
// once.
struct CountingMain : FakeMainFrm {
    void rebuildTableMenus() override { ++rebuilt; }
    int rebuilt = 0;
};

// Discards status text and messages, so that ZipFiles in package() runs without any window.
struct NoFeedback : exchange::ExchangeFeedback {
    void setStatusText(const QString &) override {}
    void showMessage(const QString &) override {}
};

class TransferWindow : public kx::testsupport::ProgramFolderFixture {
public:
    void SetUp() override
    {
        ProgramFolderFixture::SetUp();
        // Each folder path ends in '/', so folder(x) + "name.dbf" gives a full file path.
        const QString base = dir.path() + u'/';
        // The same folder names Installation uses, placed directly under the fixture's program
        // folder, where the library and KXOrder.ini are also put.
        const std::pair<WorkFolder, const char *> folders[] = {
            {WorkFolder::Price, "IN"},           {WorkFolder::Orders, "Out"},
            {WorkFolder::Invoices, "Invoice"},   {WorkFolder::References, "Reference"},
            {WorkFolder::Archive, "Archiv"},     {WorkFolder::Prescriptions, "Prescription"},
            {WorkFolder::Narcotics, "Outboundn"}};
        for (const auto &[which, name] : folders) {
            QDir().mkpath(base + QString::fromLatin1(name));
            main.folders[which] = base + QString::fromLatin1(name) + u'/';
        }
        QFile::copy(QStringLiteral(KX_TRANSFER_LIBRARY), base + QStringLiteral("libKXOrder.so"));
        const config::IniFile ini(base + QStringLiteral("KXOrder.ini"));
        // Nothing is expected to answer on port 1 of the loopback address, so a test that keeps
        // this URL gets a fetch that fails. The 2 s connect time-out keeps that failure short.
        // Tests that need a server overwrite the URL in the same INI.
        ini.writeString(QStringLiteral("Server"), QStringLiteral("URL"), QStringLiteral("ftp://127.0.0.1:1/"));
        ini.writeInteger(QStringLiteral("Timeouts"), QStringLiteral("Connect"), 2);
        // The active customer may receive narcotics, so that folder stays.
        createTable(folder(WorkFolder::Narcotics) + "CustomerN.dbf", {{"ID", K::Integer}, {"Value1", K::Integer}},
                    {{{"ID", 5}, {"Value1", 1}}});
        // The ID 5 here matches the single CustomerN.dbf record created just above.
        settings().writeInteger(QStringLiteral("ЗАКАЗ"), QStringLiteral("ActiveCustomerID"), 5);
    }
    // An unmapped folder gives an empty string.
    QString folder(WorkFolder which) const { return main.folders.value(which); }

    // A package of one small table in the folder.
    void package(WorkFolder which, const QString &table)
    {
        QTemporaryDir work;
        createTable(work.filePath(table), {{"Name", K::String}}, {{{"Name", QStringLiteral("x")}}});
        const QString zip = exchange::ZipFiles(work.filePath(table), 8, QString(), -1, feedback);
        ASSERT_TRUE(QFile::rename(zip, folder(which) + QFileInfo(table).completeBaseName() + ".zip"));
    }

    // Waits up to 20 s for transferDone and returns the window either way; a timeout is only
    // recorded as a failed expectation.
    exchange_windows::TFtpFrm *runTransfer(bool fetch, bool invoices)
    {
        auto *w = exchange_windows::OpenTransferWindow(main, fetch, invoices);
        QSignalSpy done(w, &exchange_windows::TFtpFrm::transferDone);
        EXPECT_TRUE(done.wait(20000));
        return w;
    }

    CountingMain main;
    NoFeedback feedback;
};

// Prepared packages in three folders and a fetch that fails. The checks: price.dbf keeps its old
// bytes and the price folder is left with only its two tables, the other packages are unpacked,
// the menus are rebuilt once, and the InfoBox lines contain "Ошибка".
TEST_F(TransferWindow, AFetchThatFailsKeepsThePriceTablesAndUnpacksEverythingElse)
{
    createTable(folder(WorkFolder::Price) + "price.dbf", {{"Name", K::String}}, {{{"Name", QStringLiteral("old")}}});
    createTable(folder(WorkFolder::Price) + "PriceN.dbf", {{"Name", K::String}}, {});
    const QByteArray price = kx::testsupport::fileBytes(folder(WorkFolder::Price) + "price.dbf");
    package(WorkFolder::Price, "price.dbf");
    package(WorkFolder::References, "Firms.dbf");
    package(WorkFolder::Archive, "Archiv.dbf"); // SubCustomer.dbf is absent: the single id -1
    // Opened first, so that the transfer window's closing has a dial-up window whose countdown it
    // can start, as checked at the end.
    exchange_windows::TDialFrm *dial = exchange_windows::OpenDialUpWindow(main);

    exchange_windows::TFtpFrm *w = runTransfer(true, false);
    EXPECT_TRUE(fake.messages().errors().isEmpty()) << fake.messages().errors().join(u'|').toStdString();
    EXPECT_EQ(kx::testsupport::fileBytes(folder(WorkFolder::Price) + "price.dbf"), price);
    EXPECT_EQ(QDir(folder(WorkFolder::Price)).entryList(QDir::Files, QDir::Name),
              QStringList({"PriceN.dbf", "price.dbf"}));
    EXPECT_TRUE(QFile::exists(folder(WorkFolder::References) + "Firms.dbf"));
    EXPECT_TRUE(QFile::exists(folder(WorkFolder::Archive) + "Archiv.dbf"));
    EXPECT_EQ(main.rebuilt, 1);
    QStringList lines;
    // Collects every InfoBox line, so the failure message can show all of them.
    for (int i = 0; i < kx::testsupport::named<QListWidget>(w, "InfoBox")->count(); ++i)
        lines << kx::testsupport::named<QListWidget>(w, "InfoBox")->item(i)->text();
    EXPECT_TRUE(lines.join(u'\n').contains(QStringLiteral("Ошибка"))) << lines.join(u'\n').toStdString();

    // Its closing starts the dial-up window's hang-up countdown.
    EXPECT_TRUE(w->closeTimer().isActive());
    // The transfer window's close timer has to fire and remove the "FTP" child before the dial-up
    // timer is looked at.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !main.childExists(QStringLiteral("FTP")); }, 5000));
    EXPECT_TRUE(dial->closeTimer().isActive());
    EXPECT_EQ(dial->closeTimer().interval(), exchange_windows::TDialFrm::kHangUpCountdownMs);
}

// The server is a local folder reached by a file URL that QUrl::fromLocalFile builds. The
// two-record price package replaces price.dbf, Other.dbf keeps its exact bytes, no zip is left
// locally, and the package is gone from the server.
TEST_F(TransferWindow, ANewPriceListReplacesItsTableAndTheOtherTablesComeBack)
{
    const QString server = dir.path() + "/server/";
    QDir().mkpath(server + "price");
    config::IniFile(dir.filePath("KXOrder.ini")).writeString("Server", "URL", QUrl::fromLocalFile(server).toString());
    createTable(folder(WorkFolder::Price) + "price.dbf", {{"Name", K::String}}, {{{"Name", QStringLiteral("old")}}});
    createTable(folder(WorkFolder::Price) + "Other.dbf", {{"Name", K::String}}, {{{"Name", QStringLiteral("o")}}});
    const QByteArray other = kx::testsupport::fileBytes(folder(WorkFolder::Price) + "Other.dbf");
    QTemporaryDir work;
    createTable(work.filePath("price.dbf"), {{"Name", K::String}},
                {{{"Name", QStringLiteral("new")}}, {{"Name", QStringLiteral("newer")}}});
    ASSERT_TRUE(QFile::rename(exchange::ZipFiles(work.filePath("price.dbf"), 8, QString(), -1, feedback),
                              server + "price/price.zip"));

    runTransfer(true, false);
    EXPECT_TRUE(fake.messages().errors().isEmpty()) << fake.messages().errors().join(u'|').toStdString();
    EXPECT_EQ(QDir(folder(WorkFolder::Price)).entryList(QDir::Files, QDir::Name),
              QStringList({"Other.dbf", "price.dbf"}));
    EXPECT_EQ(kx::testsupport::fileBytes(folder(WorkFolder::Price) + "Other.dbf"), other);
    tables::Table price(folder(WorkFolder::Price) + "price.dbf");
    price.open();
    EXPECT_EQ(price.recordCount(), 2u);
    EXPECT_FALSE(QFile::exists(server + "price/price.zip"));
}

// The server runs with --silent and a 2 s response limit. The test waits until the transfer is
// running and has written a line, then declines the close question. The window must stay, set the
// status line, and, when hidden and shown again, start no second transfer: transferDone fires
// exactly once, and after it the close timer runs.
TEST_F(TransferWindow, WhileTheLibraryWaitsTheWindowAnswersButCannotBeClosedOrRunAgain)
{
    transfer_test::FtpServer silent(dir.path(), {"--silent"});
    ASSERT_GT(silent.port(), 0);
    const config::IniFile ini(dir.filePath("KXOrder.ini"));
    ini.writeString("Server", "URL", silent.url());
    ini.writeInteger("Timeouts", "Response", 2);
    auto *w = exchange_windows::OpenTransferWindow(main, true, false);
    QSignalSpy done(w, &exchange_windows::TFtpFrm::transferDone);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return w->transferRunning() && kx::testsupport::named<QListWidget>(w, "InfoBox")->count() > 0; }, 5000));
    fake.messages().answers = {false}; // "Прервать обмен?" - no
    w->closeWindow();
    QTest::qWait(50);
    EXPECT_TRUE(main.childExists(QStringLiteral("FTP")));
    EXPECT_EQ(main.status, QStringLiteral("Дождитесь окончания обмена"));
    w->hide();
    w->show(); // shown again: Mode 2, no second transfer
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(done.count(), 1);
    EXPECT_TRUE(w->closeTimer().isActive());
}

// Closed during the call and confirmed: the call ends at once, not by its
// time-outs, and the window goes; the server keeps everything.
TEST_F(TransferWindow, ClosedDuringTheCallItAsksAndBreaksTheExchangeOffAtOnce)
{
    const QString server = dir.path() + "/server/";
    QDir().mkpath(server + "price");
    QDir().mkpath(server + "incoming");
    const QByteArray price = transfer_test::packageBytes(QByteArray(5000, 'p'));
    ASSERT_TRUE(transfer_test::writeBytes(server + "price/price.zip", price));
    transfer_test::FtpServer trickle(server, {"--rate", "3"});
    ASSERT_GT(trickle.port(), 0);
    const config::IniFile ini(dir.filePath("KXOrder.ini"));
    ini.writeString("Server", "URL", trickle.url());
    ini.writeInteger("Timeouts", "Stall", 60);
    ini.writeInteger("Timeouts", "MinRate", 1);
    ini.writeString("Server", "User", transfer_test::kUser);
    ini.writeString("Server", "Password", config::storedPasswordForm(transfer_test::kPassword));
    settings().writeBool("FTP", "Passive", true);
    auto *w = exchange_windows::OpenTransferWindow(main, true, false);
    QPointer<exchange_windows::TFtpFrm> window(w);
    QSignalSpy done(w, &exchange_windows::TFtpFrm::transferDone);
    QStringList lines;
    QObject::connect(w, &exchange_windows::TFtpFrm::lineArrived, [&](const QString &l) { lines << l; });
    // The wait also ends if the window disappears early, so the next assertion can report the
    // lines of a call that ended on its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window || (w->transferRunning() && !lines.isEmpty()); }, 5000));
    ASSERT_TRUE(window) << "the call ended by itself: " << lines.join(u'|').toStdString();
    QTest::qWait(500);
    fake.messages().answers = {true};
    QElapsedTimer clock;
    clock.start();
    // The clock measures from the confirmed close to the window's deletion. It must stay under 5
    // s, well below the 60 s stall limit, so the call was broken off rather than timed out.
    w->closeWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 5000)) << "the window stayed";
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(done.count(), 1);
    ASSERT_FALSE(fake.messages().shown.empty());
    EXPECT_EQ(fake.messages().shown.front().text, QStringLiteral("Прервать обмен?"));
    EXPECT_TRUE(lines.contains("Обмен прерван пользователем")) << lines.join(u'|').toStdString();
    EXPECT_EQ(transfer_test::bytesOf(server + "price/price.zip"), price);
    // QDir::Hidden is needed for the dot-prefixed ".*.kx*" names to be listed at all. Neither a
    // zip nor such a file may be left in the price folder.
    EXPECT_TRUE(QDir(folder(WorkFolder::Price)).entryList({"*.zip", ".*.kx*"}, QDir::Files | QDir::Hidden).isEmpty());
}

// Closed while the arrived packages are unpacked: the unpacking stops, the
// file the package would replace stays as it was, the package stays for the
// next time, and the window says so in Russian and goes.
TEST_F(TransferWindow, ClosedDuringTheUnpackItStopsItAndKeepsThePackage)
{
    const QString server = dir.path() + "/server/";
    QDir().mkpath(server + "price");
    // 48 MiB of letters from a fixed seed, so every run packs the same content. The package is
    // stored uncompressed and stays that large.
    QByteArray big(48 << 20, Qt::Uninitialized); // long enough to unpack that the abort comes first
    std::mt19937 letters(3);
    for (char &c : big)
        c = char('a' + letters() % 26);
    const QByteArray package = transfer_test::packageBytes(big, "big.dat");
    ASSERT_TRUE(transfer_test::writeBytes(server + "price/price.zip", package));
    ASSERT_TRUE(transfer_test::writeBytes(folder(WorkFolder::Price) + "big.dat", "previous"));
    config::IniFile(dir.filePath("KXOrder.ini")).writeString("Server", "URL", "file://" + server);
    fake.messages().answers = {true}; // "Прервать обмен?" - yes
    auto *w = exchange_windows::OpenTransferWindow(main, true, false);
    QPointer<exchange_windows::TFtpFrm> window(w);
    // The lambda is connected with w as its context, so it is disconnected when the window is
    // deleted. It closes the window on the first line that starts with "Получено файлов".
    QObject::connect(w, &exchange_windows::TFtpFrm::lineArrived, w, [w](const QString &line) {
        if (line.startsWith(QStringLiteral("Получено файлов")))
            w->closeWindow(); // the library is done, the unpacking begins
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 30000)) << "the window stayed";
    // The unpacking was cut off before it replaced big.dat, and the fetched price.zip stays in the
    // price folder byte for byte. With QDir::Hidden in the listing, no hidden leftover file may be
    // there either.
    EXPECT_EQ(transfer_test::bytesOf(folder(WorkFolder::Price) + "big.dat"), "previous");
    EXPECT_EQ(transfer_test::bytesOf(folder(WorkFolder::Price) + "price.zip"), package);
    EXPECT_EQ(QDir(folder(WorkFolder::Price)).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"big.dat", "price.zip"}));
    QStringList shown;
    for (const auto &message : fake.messages().shown)
        shown << message.text;
    // Exactly one shown message, not zero and not a repeat, mentions "прервана пользователем".
    EXPECT_TRUE(shown.filter(QStringLiteral("прервана пользователем")).size() == 1) << shown.join(u'|').toStdString();
}

// With the library removed, a send reports one error that names the missing file's path, leaves
// Z12_1.dbf unpacked, and does not start the close timer.
TEST_F(TransferWindow, MissingLibraryIsReportedAndNothingIsPacked)
{
    QFile::remove(dir.filePath("libKXOrder.so"));
    createTable(folder(WorkFolder::Orders) + "Z12_1.dbf", {{"Name", K::String}}, {});
    exchange_windows::TFtpFrm *w = runTransfer(false, false);
    ASSERT_EQ(fake.messages().errors().size(), 1);
    EXPECT_TRUE(fake.messages().errors().first().contains(dir.filePath("libKXOrder.so")))
        << fake.messages().errors().first().toStdString();
    EXPECT_TRUE(QFile::exists(folder(WorkFolder::Orders) + "Z12_1.dbf"));
    EXPECT_FALSE(w->closeTimer().isActive()) << "the window stays open";
}

// For each case the orders folder is emptied and then prepared, and any question is answered No. A
// text file alone asks nothing. A leftover Z12_7.zip alone is counted as one order. After either
// case no zip remains and no "FTP" window opens. The check after the loop sees the second case's
// folder, where Z12_7.dbf has come back out of the package.
TEST_F(TransferWindow, SendCountsOnlyPreparedFilesAndRestoresALeftPackage)
{
    const struct Case {
        const char *name;
        std::function<void(TransferWindow &)> prepare;
        QString question; // empty: nothing is asked
    } cases[] = {
        {"neither .dbf nor .zip",
         [](TransferWindow &t) {
             ASSERT_TRUE(transfer_test::writeBytes(t.folder(WorkFolder::Orders) + "note.txt", "x"));
         },
         {}},
        {"only the package of a failed upload", [](TransferWindow &t) { t.package(WorkFolder::Orders, "Z12_7.dbf"); },
         QStringLiteral("Заявок (1 шт.)\n\rОтправить?")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder(WorkFolder::Orders)).removeRecursively();
        QDir().mkpath(folder(WorkFolder::Orders));
        c.prepare(*this);
        fake.messages().shown.clear();
        fake.messages().answers = {false};
        exchange_windows::acnSendExecute(main);
        QStringList questions;
        for (const auto &m : fake.messages().shown)
            if (m.kind == platform::fake::ShownMessage::Kind::Question)
                questions << m.text;
        EXPECT_EQ(questions, c.question.isEmpty() ? QStringList() : QStringList{c.question});
        EXPECT_TRUE(QDir(folder(WorkFolder::Orders)).entryList({"*.zip"}, QDir::Files).isEmpty());
        EXPECT_FALSE(main.childExists(QStringLiteral("FTP")));
    }
    EXPECT_TRUE(QFile::exists(folder(WorkFolder::Orders) + "Z12_7.dbf"));
}

// The Modem settings make the step dial. The scripted dial fails while the connectivity check
// stays false, so the step ends with the status line and neither the "Дозвон" nor the "FTP" window
// remains.
TEST_F(TransferWindow, NoConnectionAndAFailedDialEndWithTheStatusLine)
{
    settings().writeString(QStringLiteral("Modem"), QStringLiteral("Phone"), QStringLiteral("1"));
    settings().writeString(QStringLiteral("Modem"), QStringLiteral("UserName"), QStringLiteral("u"));
    settings().writeString(QStringLiteral("Modem"), QStringLiteral("Password"), QStringLiteral("p"));
    fake.connectivity().connected = false;
    fake.diallers().script = {{.state = 1, .error = 678, .delayMs = 10}};
    exchange_windows::acnRefreshInvExecute(main);
    EXPECT_EQ(main.status, QStringLiteral("Нет соединения с интернетом..."));
    EXPECT_FALSE(main.childExists(QStringLiteral("FTP")));
    EXPECT_FALSE(main.childExists(QStringLiteral("Дозвон")));
}

// From the connection wait to the end of the transfer window the program
// must not open a window over the tables the transfer replaces.
TEST_F(TransferWindow, ATransferIsUnderwayFromTheConnectionWaitToTheEndOfItsWindow)
{
    settings().writeString(QStringLiteral("Modem"), QStringLiteral("Phone"), QStringLiteral("1"));
    settings().writeString(QStringLiteral("Modem"), QStringLiteral("UserName"), QStringLiteral("u"));
    settings().writeString(QStringLiteral("Modem"), QStringLiteral("Password"), QStringLiteral("p"));
    fake.connectivity().connected = false;
    fake.diallers().script = {{.state = 1, .error = 0, .delayMs = 10}}; // dialling, no answer yet
    EXPECT_FALSE(exchange_windows::transferUnderway(main));
    bool duringWait = false;
    QTimer::singleShot(700, [&] {
        duringWait = exchange_windows::transferUnderway(main);
        fake.connectivity().connected = true;
    });
    exchange_windows::TFtpFrm *w = exchange_windows::connectAndOpenTransfer(main, true, false);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(duringWait);
    EXPECT_TRUE(exchange_windows::transferUnderway(main));
    QSignalSpy done(w, &exchange_windows::TFtpFrm::transferDone);
    ASSERT_TRUE(done.wait(20000));
    EXPECT_TRUE(exchange_windows::transferUnderway(main)) << "until the window has closed";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !main.childExists(QStringLiteral("FTP")); }, 5000));
    EXPECT_FALSE(exchange_windows::transferUnderway(main));
}

// "Накладные" replaces tables as "Обновить" does: the other windows close
// first, and when one will not, nothing starts.
TEST_F(TransferWindow, TheInvoicesRefreshClosesTheOtherWindowsFirst)
{
    // Ignores every close, so the refresh cannot close all the other windows.
    struct Stubborn : QWidget {
        void closeEvent(QCloseEvent *event) override { event->ignore(); }
    };
    auto *stubborn = new Stubborn;
    stubborn->setWindowTitle(QStringLiteral("Накладная"));
    main.showChild(stubborn);
    auto *other = new QWidget;
    other->setWindowTitle(QStringLiteral("Справочник"));
    main.showChild(other);
    QPointer<QWidget> otherAlive(other);
    exchange_windows::acnRefreshInvExecute(main);
    // Delivers pending deferred deletions, so a window deleted as a result of its close is really
    // gone before the QPointer is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(otherAlive.isNull());
    EXPECT_FALSE(main.childExists(QStringLiteral("FTP")));
    EXPECT_EQ(main.status, QStringLiteral("Обновление не начато: закройте открытые окна"));

    // Once every other window is gone and the connectivity check reports a connection, the same
    // action opens the transfer window, found under main.area by its name "FtpFrm".
    main.area.closeAllSubWindows();
    delete stubborn;
    fake.connectivity().connected = true;
    exchange_windows::acnRefreshInvExecute(main);
    EXPECT_TRUE(main.childExists(QStringLiteral("FTP")));
    QSignalSpy done(named<exchange_windows::TFtpFrm>(&main.area, "FtpFrm"), &exchange_windows::TFtpFrm::transferDone);
    EXPECT_TRUE(done.wait(20000));
}

// Values the new price list has no record for are shown in one message with
// the path of the full list, not only in a status line that the next lines replace.
TEST_F(TransferWindow, ValuesTheRefreshCouldNotCarryAreListedInOneMessage)
{
    const QString server = dir.path() + "/server/";
    QDir().mkpath(server + "price");
    config::IniFile(dir.filePath("KXOrder.ini")).writeString("Server", "URL", QUrl::fromLocalFile(server).toString());
    properties().writeString("price.dbf", "IDRow", "IDRow;1;Код;N;Y;Y;0");
    properties().writeString("price.dbf", "Name", "Name;2;Наименование;Y;Y;N;0");
    properties().writeString("price.dbf", "Zak", "Zak;3;Заказ;Y;N;N;0");
    const std::vector<Column> columns = {{"IDRow", K::Integer}, {"Name", K::String}, {"Zak", K::Float}};
    createTable(folder(WorkFolder::Price) + "price.dbf", columns,
                {{{"IDRow", 1}, {"Name", QStringLiteral("Аспирин")}, {"Zak", 2}},
                 {{"IDRow", 2}, {"Name", QStringLiteral("Бинт")}, {"Zak", 5}}});
    QTemporaryDir work;
    createTable(work.filePath("price.dbf"), columns, {{{"IDRow", 1}, {"Name", QStringLiteral("Аспирин")}}});
    ASSERT_TRUE(QFile::rename(exchange::ZipFiles(work.filePath("price.dbf"), 8, QString(), -1, feedback),
                              server + "price/price.zip"));

    runTransfer(true, false);
    EXPECT_TRUE(fake.messages().errors().isEmpty()) << fake.messages().errors().join(u'|').toStdString();
    QStringList dropped;
    for (const auto &m : fake.messages().shown)
        if (m.text.contains(QStringLiteral("не нашлось записей")))
            dropped << m.text;
    ASSERT_EQ(dropped.size(), 1) << fake.messages().texts().join(u'|').toStdString();
    EXPECT_TRUE(dropped[0].contains(QStringLiteral("Бинт (ключ 2): "))) << dropped[0].toStdString();
    EXPECT_TRUE(dropped[0].contains(folder(WorkFolder::Price) + QStringLiteral("price_перенос.txt")))
        << dropped[0].toStdString();
}

// The library and the program find the working folders by one rule: what the
// library fetches into stored, non-default folders is what the program unpacks.
TEST_F(TransferWindow, TheLibraryWritesWhereTheProgramReadsForStoredFolders)
{
    const QString server = dir.path() + "/server/";
    QDir().mkpath(server + "reference");
    QDir().mkpath(server + "price");
    config::IniFile(dir.filePath("KXOrder.ini")).writeString("Server", "URL", QUrl::fromLocalFile(server).toString());
    const QString elsewhere = dir.path() + "/data/";
    for (const WorkFolder which : config::WorkFolders::all()) {
        const QString path = elsewhere + config::WorkFolders::settingsKey(which) + "_stored/";
        QDir().mkpath(path);
        settings().writeString(QStringLiteral("Path"), config::WorkFolders::settingsKey(which), path);
    }
    const config::WorkFolders read =
        config::WorkFolders::fromSettings(config::IniFile(config::settingsFileName()), dir.path());
    for (const WorkFolder which : config::WorkFolders::all())
        main.folders[which] = read[which];
    ASSERT_TRUE(main.folders[WorkFolder::References].startsWith(elsewhere));
    createTable(folder(WorkFolder::Narcotics) + "CustomerN.dbf", {{"ID", K::Integer}, {"Value1", K::Integer}},
                {{{"ID", 5}, {"Value1", 1}}});
    QTemporaryDir work;
    createTable(work.filePath("Firms.dbf"), {{"Name", K::String}}, {{{"Name", QStringLiteral("x")}}});
    ASSERT_TRUE(QFile::rename(exchange::ZipFiles(work.filePath("Firms.dbf"), 8, QString(), -1, feedback),
                              server + "reference/Firms.zip"));

    runTransfer(true, false);
    EXPECT_TRUE(fake.messages().errors().isEmpty()) << fake.messages().errors().join(u'|').toStdString();
    EXPECT_TRUE(QFile::exists(folder(WorkFolder::References) + "Firms.dbf"));
    EXPECT_FALSE(QFile::exists(server + "reference/Firms.zip"));
}

// A package the server confirmed, whose local delete was cut off: "Отправить"
// neither unpacks nor offers it again; the upload finds it on the server,
// deletes the local copy and says the orders were sent.
TEST_F(TransferWindow, APackageTheServerConfirmedIsNotOfferedOrSentAgain)
{
    const QString server = dir.path() + "/server/";
    QDir().mkpath(server + "incoming");
    config::IniFile(dir.filePath("KXOrder.ini")).writeString("Server", "URL", QUrl::fromLocalFile(server).toString());
    package(WorkFolder::Orders, "Z12_.dbf");
    const QString local = folder(WorkFolder::Orders) + "Z12_.zip";
    ASSERT_TRUE(QFile::copy(local, server + "incoming/Z12_.zip"));
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray sha = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
    ASSERT_TRUE(transfer_test::writeBytes(
        local + ".sent", "size=" + QByteArray::number(file.size()) + "\nsha256=" + sha + "\ntarget=Z12_.zip\n"));
    fake.connectivity().connected = true;
    exchange_windows::acnSendExecute(main);
    for (const auto &m : fake.messages().shown)
        EXPECT_NE(m.kind, platform::fake::ShownMessage::Kind::Question) << m.text.toStdString();
    ASSERT_TRUE(main.childExists(QStringLiteral("FTP")));
    QSignalSpy done(named<exchange_windows::TFtpFrm>(&main.area, "FtpFrm"), &exchange_windows::TFtpFrm::transferDone);
    ASSERT_TRUE(done.wait(20000));
    EXPECT_EQ(main.status, QStringLiteral("Заявки отправлены!"));
    EXPECT_TRUE(QDir(folder(WorkFolder::Orders)).entryList(QDir::Files).isEmpty())
        << QDir(folder(WorkFolder::Orders)).entryList(QDir::Files).join(u' ').toStdString();
    EXPECT_EQ(QDir(server + "incoming").entryList(QDir::Files), QStringList{"Z12_.zip"});
}

// A fresh installation without the server's settings: "Обновить" says where
// they are set up, dials nothing, and no unrelated error follows.
TEST_F(TransferWindow, WithoutTheServerSettingsNothingIsDialledAndTheUserIsToldWhere)
{
    QFile::remove(dir.filePath("KXOrder.ini"));
    exchange_windows::acnRefreshExecute(main);
    EXPECT_FALSE(main.childExists(QStringLiteral("Дозвон")));
    EXPECT_FALSE(main.childExists(QStringLiteral("FTP")));
    ASSERT_EQ(fake.messages().shown.size(), 1u) << fake.messages().texts().join(u'|').toStdString();
    EXPECT_TRUE(fake.messages().shown.front().text.contains(dir.filePath("KXOrder.ini")));
    EXPECT_TRUE(
        fake.messages().shown.front().text.contains(QStringLiteral("Настройки → Соединение → Сервер обмена...")));
    EXPECT_TRUE(fake.messages().errors().isEmpty());
}

// Three order tables: Z12_1 with 2 records, P12_1 with 1, and a lower-case p12_2 with none. The
// window is opened and shown before each test.
class DeleteSendWindow : public TransferWindow {
protected:
    void SetUp() override
    {
        TransferWindow::SetUp();
        createTable(folder(WorkFolder::Orders) + "Z12_1.dbf", {{"Name", K::String}},
                    {{{"Name", QStringLiteral("a")}}, {{"Name", QStringLiteral("b")}}});
        createTable(folder(WorkFolder::Orders) + "P12_1.dbf", {{"Name", K::String}, {"FIO", K::String}},
                    {{{"Name", QStringLiteral("a")}, {"FIO", QStringLiteral("b")}}});
        createTable(folder(WorkFolder::Orders) + "p12_2.dbf", {{"Name", K::String}, {"FIO", K::String}}, {});
        w = exchange_windows::OpenDeleteSendWindow(main);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    // Texts of column c for the top-level rows, in the order the window shows them.
    QStringList column(int c) const
    {
        QStringList out;
        for (int row = 0; row < w->LView->topLevelItemCount(); ++row)
            out << w->LView->topLevelItem(row)->text(c);
        return out;
    }
    // Space on the current item toggles its check box, so a second call on the same row undoes the
    // first.
    void checkRow(int row)
    {
        w->LView->setFocus();
        w->LView->setCurrentItem(w->LView->topLevelItem(row), 0);
        QTest::keyClick(w->LView, Qt::Key_Space);
    }
    exchange_windows::TDeleteSend *w = nullptr;
};

TEST_F(DeleteSendWindow, ListsThePreparedFilesWithTypeAndRecordCount)
{
    const QString out = folder(WorkFolder::Orders);
    // The window sorts without regard to case: "p12_2" comes before "Z12_1". QDir::Name in the
    // test below sorts by byte value and puts "Z12_1" first.
    EXPECT_EQ(column(0), QStringList({out + "P12_1.dbf", out + "p12_2.dbf", out + "Z12_1.dbf"}));
    // The type column reads "Рецепты" for P12_1 and "Заявка" for Z12_1, and stays empty for the
    // lower-case p12_2.
    EXPECT_EQ(column(1), QStringList({QStringLiteral("Рецепты"), QString(), QStringLiteral("Заявка")}));
    EXPECT_EQ(column(3), QStringList({"1", "0", "2"}));
    EXPECT_EQ(w->LView->headerItem()->text(3), QStringLiteral("Кол. позиций"));
}

// The cases run in order on the same window, so each starts from the files and checks the previous
// one left behind. Row 2 is Z12_1 in the window's order. The question is asked even with no box
// checked, and only a Yes with Z12_1 checked deletes it and shortens the list to two rows.
TEST_F(DeleteSendWindow, DeletesTheCheckedFilesAfterTheQuestionAndListsAgain)
{
    const QString out = folder(WorkFolder::Orders);
    const struct Case {
        const char *name;
        int checkedRow; // -1: none
        bool answer;
        QStringList left;
    } cases[] = {
        {"no box checked, Yes", -1, true, {"P12_1.dbf", "Z12_1.dbf", "p12_2.dbf"}},
        {"a box checked, No", 2, false, {"P12_1.dbf", "Z12_1.dbf", "p12_2.dbf"}},
        {"a box checked, Yes", 2, true, {"P12_1.dbf", "p12_2.dbf"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.checkedRow >= 0)
            checkRow(c.checkedRow);
        fake.messages().shown.clear();
        fake.messages().answers = {c.answer};
        QTest::mouseClick(w->btDel, Qt::LeftButton);
        ASSERT_EQ(fake.messages().shown.size(), 1u);
        EXPECT_EQ(fake.messages().shown.front().text, QStringLiteral("Удалить выбранные файлы?"));
        EXPECT_EQ(fake.messages().shown.front().title, QStringLiteral("Удаление файлов"));
        EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name), c.left);
        EXPECT_EQ(w->LView->topLevelItemCount(), c.left.size());
        if (!c.answer && c.checkedRow >= 0)
            checkRow(c.checkedRow); // undone for the next case
    }
    // Cancel has to remove the "Удаление" window within 2 s.
    QTest::mouseClick(w->btCancel, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main.childExists(QStringLiteral("Удаление")); }, 2000));
}

} // namespace
