// The transfer library through its C exports, against a real FTP server.
#include "TransferTestSupport.h"

#include "config/SettingsKeys.h"
#include "exchange/ExchangeError.h"
#include "exchange/TransferLibrary.h"
#include "tests/support/CaseNames.h"
#include "tests/support/SmallDisk.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>

#include <future>

namespace {

using namespace transfer_test;
using kx::testsupport::SmallDisk;
using kx::testsupport::operator""_KiB;

// One row of the parameterised suite. name labels the instance through byName, ftp chooses a
// served root over a plain local folder, passive is handed to every get and put call, and tls asks
// SetUp for an FTPS server. tls defaults to false, so the three-field rows stay plain FTP or
// local.
struct Mode {
    const char *name;
    bool ftp;
    bool passive;
    bool tls = false;
};

// Each test gets a fresh Installation, which provides a program folder and a server root. For FTP
// modes it also gets a server that serves inst.root, so packages the tests write there are what
// the library sees, and what the library deletes or uploads is checked on that same disk.
class TransferLibraryTest : public ::testing::TestWithParam<Mode> {
protected:
    // The tls branch comes first because the TLS row also has ftp set to true; in the other order
    // the else-if on ftp would start a plain FTP server for it.
    void SetUp() override
    {
        if (GetParam().tls) {
            // An empty caFile means the certificate could not be made on this machine. The test is
            // then skipped, not failed, with the install hint.
            const TestCertificate certificate = makeCertificate(inst.dir.path());
            if (certificate.caFile.isEmpty())
                GTEST_SKIP() << "NOT TESTED: FTPS needs python3-openssl and openssl (scripts/install-deps.sh)";
            server = std::make_unique<FtpServer>(inst.root, QStringList{"--tls-cert", certificate.serverFile});
            // A port of zero or less means the server process never started. An ASSERT in SetUp
            // stops the test body from running against nothing.
            ASSERT_GT(server->port(), 0) << "the FTPS server did not start";
            inst.useServer(server->tlsUrl());
            // Without this CAFile setting the library would not trust the generated authority; the
            // standalone TLS test below relies on that to fail. Settings go to KXOrder.ini, while
            // refresh results are read back from KXOrders.ini, one letter apart.
            config::IniFile(inst.program + "KXOrder.ini").writeString("Server", "CAFile", certificate.caFile);
        } else if (GetParam().ftp) {
            server = std::make_unique<FtpServer>(inst.root);
            ASSERT_GT(server->port(), 0) << "the FTP server did not start";
            inst.useServer(server->url());
        } else {
            // In the local mode no server object exists and server stays null; the library works
            // on inst.root as a folder.
            inst.useLocalRoot();
        }
    }

    // Builds a new TransferLibrary for each call, loading it from inst.library(). Every line the
    // library reports is appended to the fixture's lines, so output from several calls
    // accumulates. ids selects sub-customers, and invoices switches to the invoices refresh.
    bool fetch(const QList<int> &ids, bool invoices)
    {
        exchange::TransferLibrary library(inst.library());
        return library.getFiles([this](const QString &l) { lines << l; }, ids, invoices, GetParam().passive);
    }
    // Sends whatever packages lie in the program's Out folder, with the same logging and passive
    // choice as fetch.
    bool upload()
    {
        exchange::TransferLibrary library(inst.library());
        return library.putFiles([this](const QString &l) { lines << l; }, GetParam().passive);
    }
    // Used only to print the whole log when an expectation fails.
    QString joined() const { return lines.join(u'\n'); }

    Installation inst;
    std::unique_ptr<FtpServer> server;
    QStringList lines;
};

TEST_P(TransferLibraryTest, FetchTakesEveryKindIntoItsFolderAndEmptiesTheServer)
{
    // The 70000-byte payload makes price.zip big enough to cross the data connection in more than
    // one piece; the other packages are a byte or so.
    const QByteArray price = packageBytes(QByteArray(70000, 'p'));
    const QByteArray reference = packageBytes("r"), narcotics = packageBytes("n");
    ASSERT_TRUE(writeBytes(inst.root + "price/price.zip", price));
    ASSERT_TRUE(writeBytes(inst.root + "reference/ref.zip", reference));
    ASSERT_TRUE(writeBytes(inst.root + "narcotics/n.zip", narcotics));
    // archive and invoice packages are set up to prove that this ordinary refresh for id 17 leaves
    // them on the server.
    ASSERT_TRUE(writePackage(inst.root + "archive/a.zip", "a"));
    ASSERT_TRUE(writePackage(inst.root + "invoice/17/inv.zip", "i"));
    // A non-.zip file in a package folder is neither fetched nor deleted (checked below).
    ASSERT_TRUE(writeBytes(inst.root + "price/readme.txt", "not a package"));

    ASSERT_TRUE(fetch({17}, false)) << joined().toStdString();
    EXPECT_EQ(bytesOf(inst.program + "IN/price.zip"), price);
    EXPECT_EQ(bytesOf(inst.program + "Reference/ref.zip"), reference);
    // Narcotics packages land in Outboundn, not in IN.
    EXPECT_EQ(bytesOf(inst.program + "Outboundn/n.zip"), narcotics);
    EXPECT_FALSE(QFile::exists(inst.program + "Archiv/a.zip")) << "archive only for the single id -1";
    EXPECT_FALSE(QFile::exists(inst.program + "Invoice/inv.zip")) << "invoices only for the invoices refresh";
    EXPECT_FALSE(QFile::exists(inst.root + "price/price.zip"));
    EXPECT_TRUE(QFile::exists(inst.root + "price/readme.txt"));
    EXPECT_TRUE(QFile::exists(inst.root + "archive/a.zip"));
    // Listing hidden files too shows the download left no temporary file beside price.zip.
    EXPECT_EQ(QDir(inst.program + "IN").entryList(QDir::Files | QDir::Hidden), QStringList{"price.zip"});
    // LastRefresh is written because a price package arrived; the next test shows its absence when
    // none came.
    EXPECT_TRUE(config::IniFile(inst.program + "KXOrders.ini").valueExists("FTP", "LastRefresh"));
    // The receipt line carries the package's byte count, here price.size().
    EXPECT_TRUE(joined().contains(QStringLiteral("Получен price.zip (%1 байт)").arg(price.size())))
        << joined().toStdString();
}

// Only the id list made of -1 alone adds the archive folder; with no price package, LastRefresh
// stays unset.
TEST_P(TransferLibraryTest, SingleIdMinusOneAlsoTakesTheArchive)
{
    const QByteArray archive = packageBytes("a");
    ASSERT_TRUE(writeBytes(inst.root + "archive/a.zip", archive));
    ASSERT_TRUE(fetch({-1}, false)) << joined().toStdString();
    EXPECT_EQ(bytesOf(inst.program + "Archiv/a.zip"), archive);
    EXPECT_FALSE(config::IniFile(inst.program + "KXOrders.ini").valueExists("FTP", "LastRefresh"))
        << "no price list came";
}

// With invoices set, only invoice/17 and invoice/18 are taken. The price package stays on the
// server and IN stays empty, so the invoices refresh fetches nothing else; invoice/19 is not
// listed and stays too.
TEST_P(TransferLibraryTest, InvoicesRefreshTakesOnlyTheListedSubCustomersInvoices)
{
    ASSERT_TRUE(writePackage(inst.root + "price/price.zip", "p"));
    ASSERT_TRUE(writePackage(inst.root + "invoice/17/a.zip", "17"));
    ASSERT_TRUE(writePackage(inst.root + "invoice/18/b.zip", "18"));
    ASSERT_TRUE(writePackage(inst.root + "invoice/19/c.zip", "19"));
    ASSERT_TRUE(fetch({17, 18}, true)) << joined().toStdString();
    EXPECT_EQ(QDir(inst.program + "Invoice").entryList(QDir::Files), QStringList({"a.zip", "b.zip"}));
    EXPECT_TRUE(QDir(inst.program + "IN").entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QFile::exists(inst.root + "price/price.zip"));
    EXPECT_TRUE(QFile::exists(inst.root + "invoice/19/c.zip"));
}

// Clashing names in Invoice get the sub-customer id and an underscore in front. 17's inv.zip keeps
// its name because it comes first. 18's inv.zip becomes 18_inv.zip, and 19's old.zip becomes
// 19_old.zip because an old.zip already waits there. 20's INV.zip clashes with inv.zip only when
// case is ignored and still becomes 20_INV.zip.
TEST_P(TransferLibraryTest, SameNamedInvoicesOfTwoSubCustomersBothArrive)
{
    const QByteArray first = packageBytes("17"), second = packageBytes("18 other"), third = packageBytes("19");
    const QByteArray fourth = packageBytes("20"), waiting = packageBytes("not unpacked yet");
    ASSERT_TRUE(writeBytes(inst.root + "invoice/17/inv.zip", first));
    ASSERT_TRUE(writeBytes(inst.root + "invoice/18/inv.zip", second));
    ASSERT_TRUE(writeBytes(inst.root + "invoice/19/old.zip", third));
    ASSERT_TRUE(writeBytes(inst.root + "invoice/20/INV.zip", fourth));
    ASSERT_TRUE(writeBytes(inst.program + "Invoice/old.zip", waiting));
    ASSERT_TRUE(fetch({17, 18, 19, 20}, true)) << joined().toStdString();
    EXPECT_EQ(bytesOf(inst.program + "Invoice/inv.zip"), first);
    EXPECT_EQ(bytesOf(inst.program + "Invoice/18_inv.zip"), second);
    EXPECT_EQ(bytesOf(inst.program + "Invoice/19_old.zip"), third);
    EXPECT_EQ(bytesOf(inst.program + "Invoice/20_INV.zip"), fourth) << "the unpack does not tell letter case apart";
    EXPECT_EQ(bytesOf(inst.program + "Invoice/old.zip"), waiting);
    // Five files: the four arrivals plus the waiting old.zip, which is untouched; counting hidden
    // ones rules out leftovers.
    EXPECT_EQ(QDir(inst.program + "Invoice").entryList(QDir::Files | QDir::Hidden).size(), 5);
    for (const char *taken : {"invoice/17/inv.zip", "invoice/18/inv.zip", "invoice/19/old.zip", "invoice/20/INV.zip"})
        EXPECT_FALSE(QFile::exists(inst.root + taken)) << taken;
}

// A package cut to half its length (whole.size()/2 bytes) is detected as still being written. It
// is neither kept locally nor deleted on the server, yet the fetch as a whole returns true and
// reference still arrives.
TEST_P(TransferLibraryTest, APackageCutShortOnTheServerIsLeftThereAndNotKept)
{
    const QByteArray whole = packageBytes(QByteArray(5000, 'c'));
    ASSERT_TRUE(writeBytes(inst.root + "price/price.zip", whole.left(whole.size() / 2)));
    ASSERT_TRUE(writePackage(inst.root + "reference/ref.zip", "r"));
    ASSERT_TRUE(fetch({17}, false)) << joined().toStdString();
    EXPECT_FALSE(QFile::exists(inst.program + "IN/price.zip"));
    EXPECT_TRUE(QDir(inst.program + "IN").entryList(QDir::Files | QDir::Hidden).isEmpty()) << "no partial file";
    EXPECT_EQ(bytesOf(inst.root + "price/price.zip"), whole.left(whole.size() / 2)) << "left for the next fetch";
    EXPECT_TRUE(QFile::exists(inst.program + "Reference/ref.zip"));
    // The reference package, fetched whole, is deleted on the server in the same call, so skipping
    // one package does not hold back the others.
    EXPECT_FALSE(QFile::exists(inst.root + "reference/ref.zip")) << "a package taken is deleted on the server";
    EXPECT_TRUE(joined().contains("price.zip поставщик ещё записывает")) << joined().toStdString();
}

TEST_P(TransferLibraryTest, NamesAServerShouldNotSendAreLeftThere)
{
    // A leading dot, a space and a leading dash: none of these names is fetched.
    for (const char *name : {".hidden.zip", "with space.zip", "-dash.zip"})
        ASSERT_TRUE(writeBytes(inst.root + "price/" + name, "x"));
    ASSERT_TRUE(fetch({17}, false)) << joined().toStdString();
    EXPECT_TRUE(QDir(inst.program + "IN").entryList(QDir::Files | QDir::Hidden).isEmpty());
    // All three stay on the server; none is deleted.
    EXPECT_EQ(QDir(inst.root + "price").entryList(QDir::Files | QDir::Hidden).size(), 3);
    // One line for the folder; a local root does not list the hidden one at all.
    const QStringList refused = lines.filter("пропущено файлов с недопустимыми именами");
    ASSERT_EQ(refused.size(), 1) << joined().toStdString();
    // The single line for the price folder names at least the spaced name, which both listing
    // kinds report.
    EXPECT_TRUE(refused.first().contains("with space.zip")) << joined().toStdString();
}

// Cyrillic names survive the whole round trip: written on the server, fetched under the same name,
// then deleted there.
TEST_P(TransferLibraryTest, PackagesNamedInCyrillicArrive)
{
    const QByteArray price = packageBytes("p");
    ASSERT_TRUE(writeBytes(inst.root + "price/Прайс_ёж.zip", price));
    ASSERT_TRUE(fetch({17}, false)) << joined().toStdString();
    EXPECT_EQ(bytesOf(inst.program + "IN/Прайс_ёж.zip"), price);
    EXPECT_FALSE(QFile::exists(inst.root + "price/Прайс_ёж.zip")) << joined().toStdString();
}

// The package appears in incoming under its own name and is the only file there, so any temporary
// name used while storing has been renamed away. The local copy is deleted only after that.
TEST_P(TransferLibraryTest, UploadRenamesOnTheServerThenDeletesTheLocalPackage)
{
    const QByteArray package(50000, 'z');
    ASSERT_TRUE(writeBytes(inst.program + "Out/Z17_.zip", package));
    ASSERT_TRUE(upload()) << joined().toStdString();
    EXPECT_EQ(bytesOf(inst.root + "incoming/Z17_.zip"), package);
    EXPECT_EQ(QDir(inst.root + "incoming").entryList(QDir::Files), QStringList{"Z17_.zip"});
    EXPECT_FALSE(QFile::exists(inst.program + "Out/Z17_.zip"));
}

// An earlier Z17_.zip still on the server is neither overwritten nor does it block the upload. The
// new bytes land beside it under a second name, which the test does not assume.
TEST_P(TransferLibraryTest, UploadNeverReplacesAPackageNotCollectedYet)
{
    ASSERT_TRUE(writeBytes(inst.root + "incoming/Z17_.zip", "earlier"));
    ASSERT_TRUE(writeBytes(inst.program + "Out/Z17_.zip", "later"));
    ASSERT_TRUE(upload()) << joined().toStdString();
    EXPECT_EQ(bytesOf(inst.root + "incoming/Z17_.zip"), "earlier");
    const QStringList names = QDir(inst.root + "incoming").entryList(QDir::Files);
    ASSERT_EQ(names.size(), 2) << names.join(' ').toStdString();
    // Picks whichever of the two sorted names is not Z17_.zip and reads the later package from it.
    EXPECT_EQ(bytesOf(inst.root + "incoming/" + names.at(names.at(0) == "Z17_.zip" ? 1 : 0)), "later");
}

// byName names each instance from Mode::name; the local row carries passive true only because the
// field has no default.
INSTANTIATE_TEST_SUITE_P(Modes, TransferLibraryTest,
                         ::testing::Values(Mode{"passive", true, true}, Mode{"active", true, false},
                                           Mode{"tlsPassive", true, true, true}, Mode{"fileRoot", false, true}),
                         kx::testsupport::byName);

// A server that refuses part of the upload: the package stays for the next send.
struct Refusal {
    // Label for the instance name.
    const char *name;
    // Passed unchanged to the server as --incoming-perm, the permissions of its incoming folder.
    const char *incomingPerm;
    // When true, incoming must also hold no file under any name after the refusal.
    bool partialRemoved;
};

class UploadRefusalTest : public ::testing::TestWithParam<Refusal> {};

// putFiles returns false, the local package stays byte for byte, and the server's 550 reply
// reaches the log, so a refusal at either step leaves the package for the next send.
TEST_P(UploadRefusalTest, KeepsThePackageAndLeavesNoPartialFile)
{
    Installation inst;
    FtpServer server(inst.root, {"--incoming-perm", GetParam().incomingPerm});
    ASSERT_GT(server.port(), 0);
    inst.useServer(server.url());
    const QByteArray package(20000, 'q');
    ASSERT_TRUE(writeBytes(inst.program + "Out/Z17_.zip", package));
    QStringList lines;
    exchange::TransferLibrary library(inst.library());
    EXPECT_FALSE(library.putFiles([&](const QString &l) { lines << l; }, true));
    EXPECT_EQ(bytesOf(inst.program + "Out/Z17_.zip"), package);
    EXPECT_TRUE(lines.join('\n').contains("ответ сервера: 550")) << lines.join('\n').toStdString();
    EXPECT_TRUE(QDir(inst.root + "incoming").entryList({"Z17_.zip"}, QDir::Files).isEmpty());
    // Both rows set this, so both refusals must leave incoming completely empty.
    if (GetParam().partialRemoved) {
        EXPECT_TRUE(QDir(inst.root + "incoming").entryList(QDir::Files).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Server, UploadRefusalTest,
                         ::testing::Values(Refusal{"storeRefused", "elr", true},
                                           Refusal{"renameRefused", "elradw", true}),
                         kx::testsupport::byName);

// The program killed after the server renamed the package and before the
// local delete: the next upload sends nothing twice and reports success.
TEST(TransferLibraryUpload, AnUploadKilledAfterTheServersRenameIsNotSentAgain)
{
    // A 30000-byte package is uploaded by a separate process that is killed while the server
    // stalls right after its rename.
    Installation inst;
    const QByteArray package = packageBytes(QByteArray(30000, 'k'));
    ASSERT_TRUE(writeBytes(inst.program + "Out/Z17_.zip", package));
    {
        FtpServer stalling(inst.root, {"--stall-after-rename", "30"});
        ASSERT_GT(stalling.port(), 0);
        // The second argument of useServer is the response time in seconds, as the timeouts test
        // names it.
        inst.useServer(stalling.url(), 30);
        // KX_TRANSFER_CALL runs the upload in a child process, because only a separate process can
        // be killed in the middle of the call without taking the test with it.
        QProcess call;
        call.start(QStringLiteral(KX_TRANSFER_CALL), {inst.library()});
        ASSERT_TRUE(call.waitForStarted(5000));
        QElapsedTimer clock;
        clock.start();
        // Polls every 20 ms, for up to 20 s, for the renamed package to appear in the served
        // folder.
        while (!QFile::exists(inst.root + "incoming/Z17_.zip") && clock.elapsed() < 20000)
            QThread::msleep(20);
        ASSERT_TRUE(QFile::exists(inst.root + "incoming/Z17_.zip")) << "the server never renamed it";
        // The kill lands during the server's stall, after the rename and before the library could
        // delete its local copy.
        call.kill();
        call.waitForFinished(5000);
    }
    // The local package survives, so the second upload starts in the state this test is about.
    ASSERT_EQ(bytesOf(inst.program + "Out/Z17_.zip"), package) << "killed before its delete";

    // A normal server now; the library must recognise from what the killed call left in Out that
    // the package already arrived.
    FtpServer server(inst.root);
    ASSERT_GT(server.port(), 0);
    inst.useServer(server.url());
    QStringList lines;
    exchange::TransferLibrary library(inst.library());
    EXPECT_TRUE(library.putFiles([&](const QString &l) { lines << l; }, true)) << lines.join('\n').toStdString();
    EXPECT_EQ(QDir(inst.root + "incoming").entryList(QDir::Files), QStringList{"Z17_.zip"});
    EXPECT_EQ(bytesOf(inst.root + "incoming/Z17_.zip"), package);
    // Out must be empty even of hidden files, so whatever recorded the first send is removed
    // together with the package.
    EXPECT_TRUE(QDir(inst.program + "Out").entryList(QDir::Files | QDir::Hidden).isEmpty())
        << "the package and its record are gone";
    EXPECT_TRUE(lines.join('\n').contains("повторно не отправляется")) << lines.join('\n').toStdString();
}

// A server that answers 426 after it received every byte: the size on the
// server shows the package whole, and it is taken as sent.
TEST(TransferLibraryUpload, AnErrorAnsweredAfterTheWholeUploadIsJudgedByTheSizeOnTheServer)
{
    // The server answers 426 to the store although it received all 40000 payload bytes. putFiles
    // still returns true and deletes the local package, and the log says the server got it whole.
    Installation inst;
    FtpServer server(inst.root, {"--426-after-store"});
    ASSERT_GT(server.port(), 0);
    inst.useServer(server.url());
    const QByteArray package = packageBytes(QByteArray(40000, 's'));
    ASSERT_TRUE(writeBytes(inst.program + "Out/Z17_.zip", package));
    QStringList lines;
    exchange::TransferLibrary library(inst.library());
    EXPECT_TRUE(library.putFiles([&](const QString &l) { lines << l; }, true)) << lines.join('\n').toStdString();
    EXPECT_EQ(bytesOf(inst.root + "incoming/Z17_.zip"), package);
    EXPECT_FALSE(QFile::exists(inst.program + "Out/Z17_.zip"));
    EXPECT_TRUE(lines.join('\n').contains("получил целиком")) << lines.join('\n').toStdString();
}

TEST(TransferLibraryFetch, AFetchThatFailsHalfWayLeavesEveryPackageOnTheServer)
{
    Installation inst;
    // The reference folder cannot be read, so the fetch fails after the price folder may already
    // have been handled.
    FtpServer server(inst.root, {"--unreadable", "reference"});
    ASSERT_GT(server.port(), 0);
    inst.useServer(server.url());
    ASSERT_TRUE(writePackage(inst.root + "price/price.zip", "p"));
    ASSERT_TRUE(writePackage(inst.root + "reference/ref.zip", "r"));
    QStringList lines;
    exchange::TransferLibrary library(inst.library());
    // The whole call returns false.
    EXPECT_FALSE(library.getFiles([&](const QString &l) { lines << l; }, {17}, false, true));
    // Even price.zip stays on the server: a failing fetch deletes nothing there, and it writes no
    // LastRefresh.
    EXPECT_TRUE(QFile::exists(inst.root + "price/price.zip")) << "taken again by the next fetch";
    EXPECT_TRUE(QFile::exists(inst.root + "reference/ref.zip"));
    EXPECT_TRUE(QDir(inst.program + "Reference").entryList(QDir::Files | QDir::Hidden).isEmpty()) << "no partial file";
    EXPECT_FALSE(config::IniFile(inst.program + "KXOrders.ini").valueExists("FTP", "LastRefresh"));
}

// The program killed in the middle of a download: what it was writing is no
// package, the server keeps its copy, and the next fetch takes the rest away
// even when the distributor has withdrawn that package meanwhile.
TEST(TransferLibraryFetch, ADownloadKilledHalfWayLeavesNothingAfterTheNextFetch)
{
    // 5000 bytes served at a rate of 300 keep the child's download going long enough to kill it
    // with some bytes written.
    Installation inst;
    ASSERT_TRUE(writePackage(inst.root + "price/price.zip", QByteArray(5000, 'k')));
    {
        FtpServer trickling(inst.root, {"--rate", "300"});
        ASSERT_GT(trickling.port(), 0);
        inst.useServer(trickling.url(), 30);
        QProcess call;
        call.start(QStringLiteral(KX_TRANSFER_CALL), {inst.library(), "get"});
        ASSERT_TRUE(call.waitForStarted(5000));
        QElapsedTimer clock;
        clock.start();
        const QDir in(inst.program + "IN");
        // Waits up to 20 s for the download's first file to appear in IN, then gives it 1.5 s more
        // before the kill.
        while (in.entryList(QDir::Files | QDir::Hidden).isEmpty() && clock.elapsed() < 20000)
            QThread::msleep(20);
        QThread::msleep(1500); // some bytes in
        call.kill();
        call.waitForFinished(5000);
        const QStringList left = in.entryList(QDir::Files | QDir::Hidden);
        // Exactly one file is left, with a leading dot and no .zip listing, so a download in
        // progress is never under a name that is picked up as a package.
        ASSERT_EQ(left.size(), 1) << "the killed download's file: " << left.join(' ').toStdString();
        EXPECT_TRUE(left.front().startsWith('.')) << "hidden, never taken as a package";
        EXPECT_TRUE(in.entryList({"*.zip", "*.ZIP"}, QDir::Files).isEmpty());
    }
    EXPECT_TRUE(QFile::exists(inst.root + "price/price.zip")) << "the server keeps it";

    // Withdrawing price.zip means the next fetch cannot overwrite the leftover; IN ends empty
    // anyway, so the leftover hidden file is cleared by the next fetch itself.
    ASSERT_TRUE(QFile::remove(inst.root + "price/price.zip"));
    ASSERT_TRUE(writePackage(inst.root + "reference/ref.zip", "r"));
    FtpServer server(inst.root);
    ASSERT_GT(server.port(), 0);
    inst.useServer(server.url());
    QStringList lines;
    exchange::TransferLibrary library(inst.library());
    EXPECT_TRUE(library.getFiles([&](const QString &l) { lines << l; }, {17}, false, true))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(QDir(inst.program + "IN").entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(QFile::exists(inst.program + "Reference/ref.zip"));
}

// A download that fills the disk: the fetch fails naming the file in Russian,
// no half package is left, and the server keeps every package.
TEST(TransferLibraryFetch, AFullDiskEndsTheFetchNamingTheFileAndTheServerKeepsIt)
{
    // The same case runs over FTP and then over a local root. GTEST_SKIP inside the loop ends the
    // whole test, so an unmountable disk skips both passes.
    for (const bool local : {false, true}) {
        SmallDisk disk(256_KiB);
        if (!disk.mounted())
            GTEST_SKIP() << disk.skipReason();
        Installation inst;
        ASSERT_TRUE(QDir(inst.program + "IN").removeRecursively());
        // IN is replaced by a link into a 256 KiB filesystem, so only downloads into IN can fill
        // it.
        ASSERT_TRUE(QFile::link(disk.folder(), inst.program + "IN"));
        QByteArray noise(600_KiB, Qt::Uninitialized);
        QRandomGenerator random(7);
        // 600 KiB of seeded random words (614400 bytes, 153600 quint32) so the package built from
        // them stays above 300 KiB, as the next assert checks.
        random.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
        const QByteArray price = packageBytes(noise);
        ASSERT_GT(price.size(), 300_KiB) << "the package must not fit";
        ASSERT_TRUE(writeBytes(inst.root + "price/price.zip", price));
        ASSERT_TRUE(writePackage(inst.root + "reference/ref.zip", "r"));
        // Declared inside the loop, so each pass starts and stops its own server; it stays null in
        // the local pass.
        std::unique_ptr<FtpServer> server;
        if (local) {
            inst.useLocalRoot();
        } else {
            server = std::make_unique<FtpServer>(inst.root);
            ASSERT_GT(server->port(), 0);
            inst.useServer(server->url());
        }
        QStringList lines;
        exchange::TransferLibrary library(inst.library());
        EXPECT_FALSE(library.getFiles([&](const QString &l) { lines << l; }, {17}, false, true));
        const QString said = lines.join('\n');
        // The error names the full local path of the file being written.
        EXPECT_TRUE(said.contains(QStringLiteral("На диске нет места: ") + inst.program + "IN/price.zip"))
            << local << said.toStdString();
        // The small disk ends empty, hidden files included, so the partial download was removed.
        EXPECT_TRUE(QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << local;
        EXPECT_EQ(bytesOf(inst.root + "price/price.zip"), price) << local;
        EXPECT_TRUE(QFile::exists(inst.root + "reference/ref.zip")) << local;
    }
}

// An upload into a server folder on a full disk (a `file:` server): the
// send fails naming the file, the server folder holds nothing of it, and the
// local package, the only copy of the orders, stays for the next send.
TEST(TransferLibraryUpload, AFullServerDiskKeepsThePackageAndLeavesNothingThere)
{
    // The upload's target is inst.root/incoming, replaced by a link to a 256 KiB filesystem and
    // served as a local root. The 600 KiB of seeded random bytes cannot fit.
    SmallDisk disk(256_KiB);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason();
    Installation inst;
    ASSERT_TRUE(QDir(inst.root + "incoming").removeRecursively());
    ASSERT_TRUE(QFile::link(disk.folder(), inst.root + "incoming"));
    inst.useLocalRoot();
    QByteArray package(600_KiB, Qt::Uninitialized);
    QRandomGenerator(11).fillRange(reinterpret_cast<quint32 *>(package.data()), package.size() / 4);
    ASSERT_TRUE(writeBytes(inst.program + "Out/Z17_.zip", package));
    QStringList lines;
    exchange::TransferLibrary library(inst.library());
    EXPECT_FALSE(library.putFiles([&](const QString &l) { lines << l; }, true));
    const QString said = lines.join('\n');
    // The message names the server-side path, not the local one.
    EXPECT_TRUE(said.contains(QStringLiteral("На диске нет места: ") + inst.root + "incoming/Z17_.zip"))
        << said.toStdString();
    EXPECT_EQ(QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden), QStringList()) << said.toStdString();
    // The only copy of the orders survives for the next send.
    EXPECT_EQ(bytesOf(inst.program + "Out/Z17_.zip"), package);
}

// A server that hands out a package the distributor is still writing, or
// announces a size it does not send: nothing cut short is kept, and the
// server keeps its copy for the next fetch.
TEST(TransferLibraryHostile, APackageStillBeingWrittenIsNeverKeptCutShort)
{
    // Two servers that misreport price.zip; each case gets its own Installation and server.
    const struct {
        const char *name;
        QStringList options;
    } cases[] = {{"growing", {"--growing", "price.zip"}}, {"lying size", {"--lying-size", "price.zip=10"}}};
    for (const auto &c : cases) {
        Installation inst;
        FtpServer server(inst.root, c.options);
        ASSERT_GT(server.port(), 0);
        inst.useServer(server.url());
        const QByteArray price = packageBytes(QByteArray(5000, 'g'));
        ASSERT_TRUE(writeBytes(inst.root + "price/price.zip", price));
        ASSERT_TRUE(writePackage(inst.root + "reference/ref.zip", "r"));
        QStringList lines;
        exchange::TransferLibrary library(inst.library());
        // Unlike a failed transfer, a package judged still in progress does not fail the call.
        EXPECT_TRUE(library.getFiles([&](const QString &l) { lines << l; }, {17}, false, true)) << c.name;
        EXPECT_TRUE(QDir(inst.program + "IN").entryList(QDir::Files | QDir::Hidden).isEmpty()) << c.name;
        // startsWith rather than equality, since the growing case may have appended to the
        // server's copy.
        EXPECT_TRUE(bytesOf(inst.root + "price/price.zip").startsWith(price)) << c.name;
        // The honest reference package still arrives alongside the refused one.
        EXPECT_TRUE(QFile::exists(inst.program + "Reference/ref.zip")) << c.name;
        EXPECT_TRUE(lines.join('\n').contains("price.zip поставщик ещё записывает"))
            << c.name << lines.join('\n').toStdString();
    }
}

TEST(TransferLibraryTimeouts, DeadAndSilentServersEndTheCallWithFalse)
{
    constexpr int deadPort = 1; // tcpmux: nothing listens there

    Installation inst;
    FtpServer silent(inst.root, {"--silent"});
    ASSERT_GT(silent.port(), 0);
    const struct {
        const char *name;
        QString url;
    } cases[] = {{"dead", QStringLiteral("ftp://127.0.0.1:%1/").arg(deadPort)}, {"silent", silent.url()}};
    for (const auto &c : cases) {
        constexpr int kResponseSeconds = 1;
        // With a 1-second response time both calls must return false well inside 8 s and log an
        // error line.
        inst.useServer(c.url, kResponseSeconds);
        QStringList lines;
        QElapsedTimer clock;
        clock.start();
        exchange::TransferLibrary library(inst.library());
        EXPECT_FALSE(library.getFiles([&](const QString &l) { lines << l; }, {17}, false, true)) << c.name;
        EXPECT_LT(clock.elapsed(), 8000) << c.name;
        EXPECT_TRUE(lines.join('\n').contains("Ошибка")) << c.name << lines.join('\n').toStdString();
    }
}

// A file over 1 MB shows its progress, a line a second at most.
TEST(TransferLibraryProgress, AFileOverAMegabyteShowsItsProgress)
{
    Installation inst;
    // About 1.6 MB at a rate of 700000 keeps the download running for a few seconds, long enough
    // for progress lines.
    FtpServer server(inst.root, {"--rate", "700000"});
    ASSERT_GT(server.port(), 0);
    inst.useServer(server.url());
    const QByteArray price = packageBytes(QByteArray(1600000, 'm'));
    ASSERT_TRUE(writeBytes(inst.root + "price/price.zip", price));
    QStringList lines;
    QElapsedTimer clock;
    clock.start();
    exchange::TransferLibrary library(inst.library());
    ASSERT_TRUE(library.getFiles([&](const QString &l) { lines << l; }, {17}, false, true))
        << lines.join('\n').toStdString();
    const QStringList progress =
        lines.filter(QRegularExpression("^Получение price.zip: \\d+ из \\d+ байт \\(\\d+%\\)$"));
    EXPECT_GE(progress.size(), 1) << lines.join('\n').toStdString();
    // At most one line per started second: with 2400 ms elapsed, 2400/1000+1 allows 3.
    EXPECT_LE(progress.size(), clock.elapsed() / 1000 + 1) << lines.join('\n').toStdString();
    // The total in each line is the package's full size.
    EXPECT_TRUE(progress.first().contains(QStringLiteral(" из %1 байт").arg(price.size())))
        << progress.first().toStdString();
}

// A listing with names a server should not send: each is refused (never
// fetched by its last part), all counted in one line naming the first few.
// A Windows server lists Cyrillic names in its own code page: they arrive.
TEST(TransferLibraryListing, NamesWithAPathAreRefusedAndCyrillicNamesArriveFromAWindowsServer)
{
    // Three path-like names plus 20 under evil/ make 23. The listing names them over the cp1251
    // server; none exists in price/.
    QStringList hostile = {"../x.zip", "sub/x.zip", "..\\x.zip"};
    for (int i = 0; i < 20; ++i)
        hostile << QStringLiteral("evil/%1.zip").arg(i);
    Installation inst;
    FtpServer server(inst.root, {"--cp1251", "--extra-names", hostile.join('|')});
    ASSERT_GT(server.port(), 0);
    inst.useServer(server.url());
    // x.zip is real; ../x.zip ends in the same last part, so fetching by last part would download
    // it twice.
    const QByteArray x = packageBytes("x"), cyrillic = packageBytes("c");
    ASSERT_TRUE(writeBytes(inst.root + "price/x.zip", x));
    ASSERT_TRUE(writeBytes(inst.root + "price/Прайс.zip", cyrillic));
    QStringList lines;
    exchange::TransferLibrary library(inst.library());
    ASSERT_TRUE(library.getFiles([&](const QString &l) { lines << l; }, {17}, false, true))
        << lines.join('\n').toStdString();
    EXPECT_EQ(QDir(inst.program + "IN").entryList(QDir::Files | QDir::Hidden), QStringList({"x.zip", "Прайс.zip"}));
    EXPECT_EQ(bytesOf(inst.program + "IN/Прайс.zip"), cyrillic);
    EXPECT_FALSE(QFile::exists(inst.root + "price/Прайс.zip"));
    // Exactly one receipt for x.zip proves no hostile name was fetched as its last part.
    EXPECT_EQ(lines.filter("Получен x.zip").size(), 1) << lines.join('\n').toStdString();
    const QStringList refused = lines.filter("недопустимыми именами");
    ASSERT_EQ(refused.size(), 1) << lines.join('\n').toStdString();
    // One line for all 23: the count, the first five names, then an ellipsis.
    EXPECT_TRUE(refused.first().contains(": 23 (../x.zip, sub/x.zip, ..\\x.zip, evil/0.zip, evil/1.zip, …)"))
        << refused.first().toStdString();
}

// A server that sends 3 bytes a second: the minimum rate ends the call after
// the stall time ([Timeouts] Stall and MinRate, kept short here), and an
// abort ends it at once; either way nothing is kept and the server keeps its copy.
class TricklingServerTest : public ::testing::Test {
protected:
    // At 3 bytes a second the 5000-byte package would take roughly half an hour, so each test must
    // end the call by a limit or by an abort.
    void SetUp() override
    {
        server = std::make_unique<FtpServer>(inst.root, QStringList{"--rate", "3"});
        ASSERT_GT(server->port(), 0);
        inst.useServer(server->url());
        ASSERT_TRUE(writePackage(inst.root + "price/price.zip", QByteArray(5000, 't')));
    }
    // Writes the [Timeouts] Stall and MinRate settings; each test calls it before constructing its
    // TransferLibrary.
    void setLimits(int stallSeconds, int minRate) const
    {
        const config::IniFile ini(inst.program + "KXOrder.ini");
        ini.writeInteger("Timeouts", "Stall", stallSeconds);
        ini.writeInteger("Timeouts", "MinRate", minRate);
    }
    // The three outcomes both ways of ending must share: IN empty, the server's copy kept, and no
    // LastRefresh.
    void expectNothingKept() const
    {
        EXPECT_TRUE(QDir(inst.program + "IN").entryList(QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_TRUE(QFile::exists(inst.root + "price/price.zip"));
        EXPECT_FALSE(config::IniFile(inst.program + "KXOrders.ini").valueExists("FTP", "LastRefresh"));
    }

    Installation inst;
    std::unique_ptr<FtpServer> server;
    QStringList lines;
};

TEST_F(TricklingServerTest, TheMinimumRateEndsTheCall)
{
    // 3 bytes a second is under 1024, so after 2 s of that the call ends; 10 s leaves margin for
    // setup.
    setLimits(2, 1024);
    QElapsedTimer clock;
    clock.start();
    exchange::TransferLibrary library(inst.library());
    EXPECT_FALSE(library.getFiles([&](const QString &l) { lines << l; }, {17}, false, true));
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(lines.join('\n').contains("Operation too slow")) << lines.join('\n').toStdString();
    expectNothingKept();
}

TEST_F(TricklingServerTest, AnAbortEndsTheCallAtOnce)
{
    // 3 bytes a second stays above 1 and 60 s is longer than the test waits, so only the abort can
    // end this call.
    setLimits(60, 1);
    exchange::TransferLibrary library(inst.library());
    ASSERT_TRUE(library.canAbort());
    QElapsedTimer clock;
    clock.start();
    // getFiles runs on another thread so that this thread can call abort while it is still
    // transferring.
    auto call = std::async(std::launch::async,
                           [&] { return library.getFiles([&](const QString &l) { lines << l; }, {17}, false, true); });
    // Still running after 1.5 s shows the limits did not end it first.
    ASSERT_EQ(call.wait_for(std::chrono::milliseconds(1500)), std::future_status::timeout) << "ended by itself";
    library.abort();
    // The abort must end the call within 3 s.
    ASSERT_EQ(call.wait_for(std::chrono::seconds(3)), std::future_status::ready) << "still running after the abort";
    EXPECT_FALSE(call.get());
    EXPECT_TRUE(lines.join('\n').contains("Обмен прерван пользователем")) << lines.join('\n').toStdString();
    expectNothingKept();
    // An aborted transfer window starts nothing more.
    EXPECT_FALSE(library.getFiles([&](const QString &l) { lines << l; }, {17}, false, true));
}

TEST(TransferLibraryLoading, MissingLibraryOrExportIsAnErrorNamingTheFile)
{
    // The empty temporary folder holds no library.
    QTemporaryDir dir;
    try {
        exchange::TransferLibrary library(dir.path() + "/KXOrder");
        ADD_FAILURE() << "loaded a library that is not there";
    } catch (const exchange::ExchangeError &error) {
        // The error names the file actually sought, with lib and .so added around the given name.
        EXPECT_TRUE(error.message().contains(dir.path() + "/libKXOrder.so")) << error.what();
    }
    // A real library without the exports: nothing may be called.
    QFile::copy(KX_NO_EXPORT_LIBRARY, dir.path() + "/libKXOrder.so");
    // A real shared object that lacks the exports must be refused at construction, naming
    // InternalGetFTPFiles.
    try {
        exchange::TransferLibrary library(dir.path() + "/KXOrder");
        ADD_FAILURE() << "accepted a library without the exports";
    } catch (const exchange::ExchangeError &error) {
        EXPECT_TRUE(error.message().contains("InternalGetFTPFiles")) << error.what();
    }
}

// An installed program: the library in a folder of its own, both settings
// files in the folder the program names for it.
TEST(TransferLibraryInstalled, TheLibraryIsFoundInTheInstalledFolderAndWorksInTheProgramsFolder)
{
    Installation inst;
    inst.useLocalRoot();
    // Moves the library out of the program folder into an installed-style folder inside the
    // temporary tree.
    const QString installed = inst.dir.path() + "/usr/lib/kxorders";
    ASSERT_TRUE(QDir().mkpath(installed));
    ASSERT_TRUE(QFile::rename(inst.program + "libKXOrder.so", installed + "/libKXOrder.so"));
    const QString empty = inst.dir.path() + "/empty";
    struct Case {
        const char *name;
        QString programFolder, installedFolder, chosen;
    };
    // Both folders are tried for libKXOrder.so. When neither has it, or the installed folder is
    // empty, the program folder's name is returned so the load error names it.
    const Case cases[] = {
        {"only installed", inst.program, installed, installed + "/KXOrder"},
        {"neither: the program folder's name for the error", empty, empty, empty + "/KXOrder"},
        {"no installed folder", empty, QString(), empty + "/KXOrder"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(exchange::TransferLibrary::fileNameIn(c.programFolder, c.installedFolder), c.chosen) << c.name;
    QDir().mkpath(empty);
    QFile::copy(installed + "/libKXOrder.so", empty + "/libKXOrder.so");
    // A library in the program folder wins over the installed one.
    EXPECT_EQ(exchange::TransferLibrary::fileNameIn(empty, installed), empty + "/KXOrder") << "the program's own first";

    const QByteArray price = packageBytes("p");
    ASSERT_TRUE(writeBytes(inst.root + "price/price.zip", price));
    // The library, loaded from the installed folder, finds its settings through this variable; the
    // guard clears it however the test ends.
    qputenv(config::keys::kProgramFolderVariable, QFile::encodeName(inst.program));
    const auto unset = qScopeGuard([] { qunsetenv(config::keys::kProgramFolderVariable); });
    QStringList lines;
    exchange::TransferLibrary library(exchange::TransferLibrary::fileNameIn(inst.program, installed));
    ASSERT_TRUE(library.getFiles([&](const QString &l) { lines << l; }, {17}, false, true))
        << lines.join(u'\n').toStdString();
    EXPECT_EQ(bytesOf(inst.program + "IN/price.zip"), price);
}

} // namespace

namespace {

TEST(TransferLibraryTls, AServerCertificateNotTrustedEndsTheCallAndSendsNothing)
{
    Installation inst;
    const TestCertificate certificate = makeCertificate(inst.dir.path());
    if (certificate.caFile.isEmpty())
        GTEST_SKIP() << "NOT TESTED: FTPS needs python3-openssl and openssl (scripts/install-deps.sh)";
    FtpServer server(inst.root, {"--tls-cert", certificate.serverFile});
    ASSERT_GT(server.port(), 0);
    // Unlike the fixture's TLS mode, no CAFile is written, so the certificate is not trusted. The
    // upload fails before any byte reaches incoming, and the package stays.
    inst.useServer(server.tlsUrl()); // no CAFile: the system's authorities do not know it
    ASSERT_TRUE(writeBytes(inst.program + "Out/Z17_.zip", "z"));
    QStringList lines;
    exchange::TransferLibrary library(inst.library());
    EXPECT_FALSE(library.putFiles([&](const QString &l) { lines << l; }, true));
    EXPECT_TRUE(QFile::exists(inst.program + "Out/Z17_.zip"));
    EXPECT_TRUE(QDir(inst.root + "incoming").entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(lines.join('\n').contains("Ошибка")) << lines.join('\n').toStdString();
}

} // namespace

namespace {

// The settings dialog's server check may load the library while a transfer
// window holds it: one going must not unload it under the other.
TEST(TransferLibraryLoading, TwoLoadsAtOnceKeepTheLibraryForTheOther)
{
    Installation inst;
    inst.useLocalRoot();
    ASSERT_TRUE(writePackage(inst.root + "price/price.zip", "p"));
    exchange::TransferLibrary first(inst.library());
    {
        // The second object unloads explicitly and is then destroyed. The first must still call
        // into the library afterwards.
        exchange::TransferLibrary second(inst.library());
        second.unload();
    }
    QStringList lines;
    EXPECT_TRUE(first.getFiles([&](const QString &l) { lines << l; }, {17}, false, true))
        << lines.join('\n').toStdString();
}

} // namespace
