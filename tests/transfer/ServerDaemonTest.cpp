// The transfer library through its exports against the servers distributors
// run: vsftpd (FTP passive and active, explicit TLS) and OpenSSH's sshd with
// internal-sftp, each started on 127.0.0.1 for the test.
#include "ServerDaemons.h"

#include "config/ProgramFiles.h"
#include "exchange/TransferLibrary.h"
#include "platform/fake/FakePlatform.h"
#include "settings_windows/TransferServerDialog.h"
#include "tests/support/CaseNames.h"

#include <QScopeGuard>
#include <QSignalSpy>

namespace {

using namespace transfer_test;

// An installation whose KXOrder.ini logs in the test account.
struct DaemonInstallation : Installation {
    // Points the installation at the daemon's URL, then replaces the user and the password of the
    // Server section with the system test account. The password goes in scrambled by
    // storedPasswordForm, as the program reads it.
    void useDaemon(const QString &url) const
    {
        useServer(url);
        const config::IniFile ini(program + QStringLiteral("KXOrder.ini"));
        ini.writeString(QStringLiteral("Server"), QStringLiteral("User"), kSystemUser);
        ini.writeString(QStringLiteral("Server"), QStringLiteral("Password"),
                        config::storedPasswordForm(kSystemPassword));
    }
    // Rewrites only the stored password and keeps the URL and the user; the login tests use it to
    // make the daemon refuse.
    void setPassword(const QString &password) const
    {
        config::IniFile(program + QStringLiteral("KXOrder.ini"))
            .writeString(QStringLiteral("Server"), QStringLiteral("Password"), config::storedPasswordForm(password));
    }
    // Files written by the test belong to root, and the daemon logs in as the test account, so
    // ownership passes to that account before every call. Each line the library reports is
    // appended to `lines`.
    bool fetch(bool passive = true)
    {
        handToServerUser(dir.path(), root);
        exchange::TransferLibrary library(this->library());
        return library.getFiles([this](const QString &l) { lines << l; }, {17}, false, passive);
    }
    // Hands the files over before each call, as fetch does.
    bool upload(bool passive = true)
    {
        handToServerUser(dir.path(), root);
        exchange::TransferLibrary library(this->library());
        return library.putFiles([this](const QString &l) { lines << l; }, passive);
    }
    std::string said() const { return lines.join(u'\n').toStdString(); }

    // Lines add up over calls until a test clears them.
    QStringList lines;
};

// `name` is what byName turns into the instance's name.
struct FtpMode {
    const char *name;
    bool passive;
    bool tls;
};

class VsftpdTest : public ::testing::TestWithParam<FtpMode> {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_DAEMON(kVsftpd);
        QString url = QStringLiteral("ftp://127.0.0.1:%1/");
        // TLS modes need a CA made by openssl in the test folder, where an empty caFile means
        // openssl failed, and the ftps scheme.
        if (GetParam().tls) {
            certificate = makeCertificate(inst.dir.path());
            ASSERT_FALSE(certificate.caFile.isEmpty()) << "openssl could not make the test certificate";
            url = QStringLiteral("ftps://127.0.0.1:%1/");
        }
        // With an empty certificate path the configuration gets no ssl lines, so the plain modes
        // run without TLS.
        server = startVsftpd(inst.dir.path(), inst.root, certificate.serverFile);
        ASSERT_TRUE(server && server->ready()) << "vsftpd did not start";
        inst.useDaemon(url.arg(server->port()));
        // CAFile is written after useDaemon; without it the library refuses the certificate, as
        // VsftpdTls shows.
        if (GetParam().tls)
            config::IniFile(inst.program + "KXOrder.ini").writeString("Server", "CAFile", certificate.caFile);
    }

    DaemonInstallation inst;
    TestCertificate certificate;
    std::unique_ptr<Daemon> server;
};

TEST_P(VsftpdTest, FetchAndUploadsWork)
{
    const QByteArray price = packageBytes(QByteArray(300000, 'p'));
    ASSERT_TRUE(writeBytes(inst.root + "price/price.zip", price));
    ASSERT_TRUE(inst.fetch(GetParam().passive)) << inst.said();
    EXPECT_EQ(bytesOf(inst.program + "IN/price.zip"), price);
    // A fetched price is removed from the server.
    EXPECT_FALSE(QFile::exists(inst.root + "price/price.zip"));
    // In active mode with TLS the fetch must still return true, and the library must report that
    // active mode is impossible.
    if (GetParam().tls && !GetParam().passive) {
        EXPECT_TRUE(inst.lines.join('\n').contains("Активный режим с FTPS невозможен")) << inst.said();
    }

    // With TLS ten in a row: none may be reported failed.
    const int uploads = GetParam().tls ? 10 : 2;
    // Each package is one byte longer than the one before, so no two uploads carry the same bytes;
    // the local package is removed after every upload.
    for (int i = 0; i < uploads; ++i) {
        const QByteArray package = packageBytes(QByteArray(20000 + i, 'z'));
        ASSERT_TRUE(writeBytes(inst.program + "Out/Z17_.zip", package));
        ASSERT_TRUE(inst.upload(GetParam().passive)) << "upload " << i << ": " << inst.said();
        EXPECT_FALSE(QFile::exists(inst.program + "Out/Z17_.zip"));
    }
    // incoming must hold exactly one file per upload and no ".part" left behind by an upload
    // reported as done.
    const QStringList sent = QDir(inst.root + "incoming").entryList(QDir::Files);
    EXPECT_EQ(sent.size(), uploads) << sent.join(' ').toStdString();
    EXPECT_TRUE(sent.filter(".part").isEmpty()) << sent.join(' ').toStdString();
}

// Four instances: plain or TLS, each passive and active.
INSTANTIATE_TEST_SUITE_P(Modes, VsftpdTest,
                         ::testing::Values(FtpMode{"passive", true, false}, FtpMode{"active", false, false},
                                           FtpMode{"tlsPassive", true, true}, FtpMode{"tlsActive", false, true}),
                         kx::testsupport::byName);

// The server's login is slow to refuse (PAM's delay): one mode stands for all.
TEST(VsftpdLogin, AWrongPasswordEndsWithFalseAndLosesNothing)
{
    SKIP_WITHOUT_DAEMON(kVsftpd);
    DaemonInstallation inst;
    auto server = startVsftpd(inst.dir.path(), inst.root);
    ASSERT_TRUE(server && server->ready());
    inst.useDaemon(QStringLiteral("ftp://127.0.0.1:%1/").arg(server->port()));
    // Only the password is wrong; the URL and the user still point at the running daemon.
    inst.setPassword(QStringLiteral("wrong"));
    const QByteArray package = packageBytes("z");
    ASSERT_TRUE(writeBytes(inst.program + "Out/Z17_.zip", package));
    ASSERT_TRUE(writePackage(inst.root + "price/price.zip", "p"));
    // Both directions fail, yet the local package, the remote price and an empty incoming show
    // that nothing was moved or lost.
    EXPECT_FALSE(inst.upload());
    EXPECT_FALSE(inst.fetch());
    EXPECT_EQ(bytesOf(inst.program + "Out/Z17_.zip"), package);
    EXPECT_TRUE(QFile::exists(inst.root + "price/price.zip"));
    EXPECT_TRUE(QDir(inst.root + "incoming").entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(inst.lines.join('\n').contains("Ошибка")) << inst.said();
}

TEST(VsftpdTls, AnUntrustedCertificateIsRefusedAndAStoppedServerEndsTheCall)
{
    SKIP_WITHOUT_DAEMON(kVsftpd);
    DaemonInstallation inst;
    const TestCertificate certificate = makeCertificate(inst.dir.path());
    ASSERT_FALSE(certificate.caFile.isEmpty());
    auto server = startVsftpd(inst.dir.path(), inst.root, certificate.serverFile);
    ASSERT_TRUE(server && server->ready());
    inst.useDaemon(QStringLiteral("ftps://127.0.0.1:%1/").arg(server->port())); // no CAFile
    const QByteArray package = packageBytes("z");
    ASSERT_TRUE(writeBytes(inst.program + "Out/Z17_.zip", package));
    // With no CAFile the self-made certificate is not trusted, so the upload fails before anything
    // reaches incoming.
    EXPECT_FALSE(inst.upload());
    EXPECT_TRUE(QDir(inst.root + "incoming").entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(inst.lines.join('\n').contains("Ошибка")) << inst.said();

    // Destroying the Daemon kills vsftpd; the upload that follows, now with the right CA, finds no
    // one on the port and must return false and keep the package.
    server.reset();
    inst.lines.clear();
    config::IniFile(inst.program + "KXOrder.ini").writeString("Server", "CAFile", certificate.caFile);
    EXPECT_FALSE(inst.upload());
    EXPECT_EQ(bytesOf(inst.program + "Out/Z17_.zip"), package);
    EXPECT_TRUE(inst.lines.join('\n').contains("Ошибка")) << inst.said();
}

// sshd with a host key made for the test.
class SshdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_DAEMON(kSshd);
        server = startSshd(inst.dir.path());
        ASSERT_TRUE(server && server->ready()) << "sshd did not start";
        // root is an absolute path, so it follows the port directly and the URL names the served
        // folder.
        inst.useDaemon(QStringLiteral("sftp://127.0.0.1:%1%2").arg(server->port()).arg(inst.root));
        // hostKey keeps the "type base64" part of the public key, the first two fields of the .pub
        // file.
        hostKey = QString::fromLatin1(bytesOf(inst.dir.path() + "/ssh_host_ed25519_key.pub")).section(u' ', 0, 1);
        QProcess keygen;
        keygen.start("ssh-keygen", {"-l", "-E", "sha256", "-f", inst.dir.path() + "/ssh_host_ed25519_key.pub"});
        ASSERT_TRUE(keygen.waitForFinished(10000));
        // ssh-keygen -l prints the key's size first and its "SHA256:..." fingerprint second, so
        // field 1 is the fingerprint.
        fingerprint = QString::fromLatin1(keygen.readAllStandardOutput()).section(u' ', 1, 1);
        ASSERT_TRUE(fingerprint.startsWith("SHA256:"));
    }
    // A host on a port other than 22 is written "[host]:port key" in known_hosts.
    QString knownHostLine() const { return QStringLiteral("[127.0.0.1]:%1 %2\n").arg(server->port()).arg(hostKey); }
    QString log() const { return QString::fromUtf8(bytesOf(inst.dir.path() + "/sshd.log")); }

    DaemonInstallation inst;
    std::unique_ptr<Daemon> server;
    QString hostKey, fingerprint;
};

TEST_F(SshdTest, WithTheKeyInKnownHostsFetchAndUploadWork)
{
    // A line for another host comes first, so the library has to find the line of this host and
    // port rather than take the first.
    ASSERT_TRUE(writeText(inst.program + "known_hosts",
                          "otherhost ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIA\n" + knownHostLine()));
    const QByteArray price = packageBytes(QByteArray(100000, 'p'));
    ASSERT_TRUE(writeBytes(inst.root + "price/price.zip", price));
    ASSERT_TRUE(inst.fetch()) << inst.said();
    EXPECT_EQ(bytesOf(inst.program + "IN/price.zip"), price);
    EXPECT_FALSE(QFile::exists(inst.root + "price/price.zip"));
    const QByteArray package = packageBytes("z");
    ASSERT_TRUE(writeBytes(inst.program + "Out/Z17_.zip", package));
    ASSERT_TRUE(inst.upload()) << inst.said();
    EXPECT_EQ(bytesOf(inst.root + "incoming/Z17_.zip"), package);
    EXPECT_FALSE(QFile::exists(inst.program + "Out/Z17_.zip"));
}

TEST_F(SshdTest, AnUnknownOrChangedKeyFetchesAndSendsNothingAndSendsNoPassword)
{
    const struct {
        const char *name;
        QString knownHosts; // empty: no file
        const char *said;
    } cases[] = {
        {"no file", {}, "неизвестен"},
        {"other hosts only", "otherhost " + hostKey + "\n", "неизвестен"},
        {"changed key",
         QStringLiteral("[127.0.0.1]:%1 %2\n").arg(server->port()).arg(newPublicKey(inst.dir.path() + "/other_key")),
         "изменился"},
    };
    const QByteArray package = packageBytes("z");
    ASSERT_TRUE(writePackage(inst.root + "price/price.zip", "p"));
    ASSERT_TRUE(writeBytes(inst.program + "Out/Z17_.zip", package));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Removed before every case so that the "no file" case really has none.
        QFile::remove(inst.program + "known_hosts");
        if (!c.knownHosts.isEmpty()) {
            ASSERT_TRUE(writeText(inst.program + "known_hosts", c.knownHosts));
        }
        inst.lines.clear();
        EXPECT_FALSE(inst.fetch());
        EXPECT_FALSE(inst.upload());
        // Hidden files count too, so no partial download may be left in IN.
        EXPECT_TRUE(QDir(inst.program + "IN").entryList(QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_TRUE(QFile::exists(inst.root + "price/price.zip"));
        EXPECT_TRUE(QDir(inst.root + "incoming").entryList(QDir::Files).isEmpty());
        EXPECT_EQ(bytesOf(inst.program + "Out/Z17_.zip"), package);
        EXPECT_TRUE(inst.lines.join('\n').contains(c.said)) << inst.said();
        // Every refusal shows the server's fingerprint for the user to compare.
        EXPECT_TRUE(inst.lines.join('\n').contains(fingerprint)) << inst.said();
    }
    // The sshd log names no password, so the refusals came before any password login.
    EXPECT_FALSE(log().contains("password")) << log().toStdString();
}

TEST_F(SshdTest, TheServerCheckShowsAnUnknownKeyAndAddsItOnlyWhenConfirmed)
{
    const QString url = QStringLiteral("sftp://127.0.0.1:%1%2").arg(server->port()).arg(inst.root);
    handToServerUser(inst.dir.path(), inst.root);
    QStringList lines;
    const exchange::TransferLine line = [&](const QString &l) { lines << l; };
    auto library = std::make_unique<exchange::TransferLibrary>(inst.library());
    auto check = library->checkServer(line, url, kSystemUser, kSystemPassword, true);
    // Without a confirmed fingerprint the check stops at the unknown key, returns its fingerprint
    // and writes nothing.
    EXPECT_EQ(check.result, exchange::TransferLibrary::ServerCheck::UnknownKey) << lines.join('\n').toStdString();
    EXPECT_EQ(check.fingerprint, fingerprint);
    EXPECT_FALSE(QFile::exists(inst.program + "known_hosts"));

    // A fingerprint other than the server's still counts as unconfirmed.
    check = library->checkServer(line, url, kSystemUser, kSystemPassword, true, "SHA256:another");
    EXPECT_EQ(check.result, exchange::TransferLibrary::ServerCheck::UnknownKey) << "a key the user did not see";
    EXPECT_FALSE(QFile::exists(inst.program + "known_hosts"));

    // Only the server's own fingerprint connects, and then known_hosts holds exactly this host's
    // line.
    check = library->checkServer(line, url, kSystemUser, kSystemPassword, true, fingerprint);
    EXPECT_EQ(check.result, exchange::TransferLibrary::ServerCheck::Connected) << lines.join('\n').toStdString();
    EXPECT_EQ(QString::fromUtf8(bytesOf(inst.program + "known_hosts")), knownHostLine());

    library.reset(); // loaded once at a time, as the program does

    ASSERT_TRUE(writePackage(inst.root + "price/price.zip", "p"));
    // With the key now known, fetching from the server works.
    EXPECT_TRUE(inst.fetch()) << inst.said();
    EXPECT_TRUE(QFile::exists(inst.program + "IN/price.zip"));
    check =
        exchange::TransferLibrary(inst.library()).checkServer(line, url, kSystemUser, QStringLiteral("wrong"), true);
    // A wrong password with a known key gives Failed, not UnknownKey.
    EXPECT_EQ(check.result, exchange::TransferLibrary::ServerCheck::Failed);
}

// "Сервер обмена..." - "Проверить соединение": the fingerprint of an unknown
// key is shown, and the key written only when the user accepts it.
TEST_F(SshdTest, TheServerDialogShowsAnUnknownKeyAndAcceptsItOnlyWhenConfirmed)
{
    handToServerUser(inst.dir.path(), inst.root);
    platform::fake::FakePlatform fake;
    config::setProgramFolder(inst.program);
    const auto reset = qScopeGuard([] { config::setProgramFolder(QString()); });
    settings_windows::TransferServerDialog dialog(inst.program + "KXOrder.ini");
    QSignalSpy finished(&dialog, &settings_windows::TransferServerDialog::checkFinished);
    // The refusal runs first, so the missing known_hosts after it shows that refusing wrote
    // nothing.
    for (const bool accepted : {false, true}) {
        SCOPED_TRACE(accepted ? "accepted" : "refused");
        fake.messages().shown.clear();
        // The fake gives this as the answer to the question about the key.
        fake.messages().answers = {accepted};
        dialog.checkServer();
        ASSERT_TRUE(finished.wait(30000));
        ASSERT_FALSE(fake.messages().shown.empty());
        // The first message is the question, and it shows the server's fingerprint.
        EXPECT_EQ(fake.messages().shown.front().kind, platform::fake::ShownMessage::Kind::Question);
        EXPECT_TRUE(fake.messages().shown.front().text.contains(fingerprint))
            << fake.messages().shown.front().text.toStdString();
        EXPECT_EQ(QFile::exists(inst.program + "known_hosts"), accepted);
    }
    // After acceptance known_hosts holds exactly one line, for this host and port.
    EXPECT_EQ(QString::fromUtf8(bytesOf(inst.program + "known_hosts")), knownHostLine());
    EXPECT_TRUE(fake.messages().errors().isEmpty()) << fake.messages().errors().join(u'|').toStdString();
    // The accepted check goes on to connect, with no error shown.
    EXPECT_TRUE(fake.messages().texts().join(u'|').contains("Соединение установлено"))
        << fake.messages().texts().join(u'|').toStdString();
}

} // namespace
