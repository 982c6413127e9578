#pragma once

// vsftpd and OpenSSH's sshd, each started for one test on a free port of
// 127.0.0.1 with its configuration in the test's folder and stopped with it.
// Both log in a system account made for the tests ("kxorders-test"), so they
// run only as root (CI, the development containers); elsewhere the tests skip.
#include "TransferTestSupport.h"

#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace transfer_test {

inline const QString kSystemUser = QStringLiteral("kxorders-test");
inline const QString kSystemPassword = QStringLiteral("Kx-orders-7est");
inline const QString kVsftpd = QStringLiteral("/usr/sbin/vsftpd");
inline const QString kSshd = QStringLiteral("/usr/sbin/sshd");

inline bool run(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForStarted(5000))
        return false;
    p.write(input);
    p.closeWriteChannel();
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The test account with its password; why it cannot be had, empty when it is there.
inline QString systemUserProblem()
{
    if (geteuid() != 0)
        return QStringLiteral("the servers log in a system account that only root can make");
    // ctest runs the tests side by side: useradd and chpasswd lock /etc/shadow.
    QLockFile lock(QDir::tempPath() + QStringLiteral("/kxorders-test-user.lock"));
    if (!lock.tryLock(60000))
        return QStringLiteral("the lock of the test account stayed taken");
    const QString home = QStringLiteral("/var/lib/") + kSystemUser;
    if (!run(QStringLiteral("getent"), {QStringLiteral("passwd"), kSystemUser})
        && !run(QStringLiteral("useradd"),
                {"--system", "--home-dir", home, "--shell", "/usr/sbin/nologin", kSystemUser})
        && !run(QStringLiteral("getent"), {QStringLiteral("passwd"), kSystemUser}))
        return QStringLiteral("useradd %1 failed").arg(kSystemUser);
    QDir().mkpath(home); // vsftpd changes into the home folder before its local_root
    if (!run(QStringLiteral("chpasswd"), {}, (kSystemUser + u':' + kSystemPassword + u'\n').toUtf8()))
        return QStringLiteral("chpasswd %1 failed").arg(kSystemUser);
    return {};
}

// Why `program` cannot serve the test, empty when it can.
inline QString daemonProblem(const QString &program)
{
    if (!QFileInfo(program).isExecutable())
        return program + QStringLiteral(" is not installed (scripts/install-deps.sh)");
    return systemUserProblem();
}

// Skips the test with the reason, or fails it where KX_REQUIRE_SERVERS is set (CI).
#define SKIP_WITHOUT_DAEMON(program)                                                                                   \
    do {                                                                                                               \
        const QString whyNot_ = transfer_test::daemonProblem(program);                                                 \
        if (!whyNot_.isEmpty()) {                                                                                      \
            if (qEnvironmentVariableIsSet("KX_REQUIRE_SERVERS"))                                                       \
                FAIL() << "server required but not available: " << whyNot_.toStdString();                              \
            GTEST_SKIP() << "NOT TESTED against a real server: " << whyNot_.toStdString();                             \
        }                                                                                                              \
    } while (false)

inline int freePort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && getsockname(s, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(s);
    return port;
}

inline bool accepts(int port)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(quint16(port));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    close(s);
    return ok;
}

// The server's folders belong to the test account, as a distributor's would
// to its own; called after the test has written them.
inline void handToServerUser(const QString &testFolder, const QString &root)
{
    QFile::setPermissions(testFolder, QFile::permissions(testFolder) | QFile::ReadOther | QFile::ExeOther);
    run(QStringLiteral("chown"), {QStringLiteral("-R"), kSystemUser, root});
}

// A daemon in the foreground, killed when it goes.
class Daemon {
public:
    Daemon(const QString &program, const QStringList &arguments, int port) : port_(port)
    {
        process_.setProgram(program);
        process_.setArguments(arguments);
        // Not our output: a daemon left behind by a crashed test must not hold it open.
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.setStandardErrorFile(QProcess::nullDevice());
        process_.start();
        if (!process_.waitForStarted(5000))
            return;
        for (int i = 0; i < 100 && !ready_; ++i) {
            ready_ = accepts(port_);
            if (!ready_)
                QThread::msleep(50);
        }
    }
    ~Daemon()
    {
        process_.kill();
        process_.waitForFinished(5000);
    }
    Daemon(const Daemon &) = delete;
    Daemon &operator=(const Daemon &) = delete;
    bool ready() const { return ready_; }
    int port() const { return port_; }

private:
    QProcess process_;
    int port_;
    bool ready_ = false;
};

// A new ed25519 key pair; the public key's "type base64" part, empty on failure.
inline QString newPublicKey(const QString &file)
{
    if (!run(QStringLiteral("ssh-keygen"), {"-q", "-t", "ed25519", "-N", "", "-C", "kx-test", "-f", file}))
        return {};
    return QString::fromLatin1(bytesOf(file + QStringLiteral(".pub"))).section(u' ', 0, 1);
}

inline bool writeText(const QString &path, const QString &text) { return writeBytes(path, text.toUtf8()); }

// vsftpd serving `root`: FTP with passive and active mode, with explicit TLS
// when `certificate` (key and certificate in one file) is given.
inline std::unique_ptr<Daemon> startVsftpd(const QString &folder, const QString &root, const QString &certificate = {})
{
    const int port = freePort();
    const QString empty = folder + QStringLiteral("/vsftpd-empty");
    QDir().mkpath(empty);
    QString config = QStringLiteral("listen=YES\nlisten_address=127.0.0.1\nlisten_port=%1\nbackground=NO\n"
                                    "anonymous_enable=NO\nlocal_enable=YES\nwrite_enable=YES\nlocal_umask=022\n"
                                    "local_root=%2\npasv_enable=YES\npasv_address=127.0.0.1\nport_enable=YES\n"
                                    "connect_from_port_20=NO\nseccomp_sandbox=NO\nisolate=NO\nisolate_network=NO\n"
                                    "secure_chroot_dir=%3\npam_service_name=kxorders-test\nxferlog_enable=NO\n"
                                    "delay_failed_login=0\n")
                         .arg(port)
                         .arg(root, empty);
    if (!certificate.isEmpty())
        config += QStringLiteral("ssl_enable=YES\nrsa_cert_file=%1\nrsa_private_key_file=%1\n"
                                 "force_local_logins_ssl=YES\nforce_local_data_ssl=YES\n")
                      .arg(certificate);
    const QString file = folder + QStringLiteral("/vsftpd.conf");
    if (!writeText(file, config))
        return {};
    return std::make_unique<Daemon>(kVsftpd, QStringList{file}, port);
}

// sshd with internal-sftp and password login of the test account; its host
// key is made into `folder`/ssh_host_ed25519_key, its log is `folder`/sshd.log.
inline std::unique_ptr<Daemon> startSshd(const QString &folder)
{
    const int port = freePort();
    const QString key = folder + QStringLiteral("/ssh_host_ed25519_key");
    if (!QFile::exists(key) && newPublicKey(key).isEmpty())
        return {};
    QDir().mkpath(QStringLiteral("/run/sshd")); // its privilege separation folder
    const QString config = QStringLiteral("ListenAddress 127.0.0.1\nPort %1\nHostKey %2\nPidFile none\nUsePAM no\n"
                                          "PasswordAuthentication yes\nKbdInteractiveAuthentication no\n"
                                          "PubkeyAuthentication no\nPermitRootLogin no\nAllowUsers %3\n"
                                          "StrictModes no\nSubsystem sftp internal-sftp\nForceCommand internal-sftp\n")
                               .arg(port)
                               .arg(key, kSystemUser);
    const QString file = folder + QStringLiteral("/sshd_config");
    if (!writeText(file, config))
        return {};
    return std::make_unique<Daemon>(kSshd, QStringList{"-D", "-f", file, "-E", folder + QStringLiteral("/sshd.log")},
                                    port);
}

} // namespace transfer_test
