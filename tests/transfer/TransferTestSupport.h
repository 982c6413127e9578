/*
 * Starts a throwaway FTP server over a folder, makes a self-signed certificate, writes plain files
 * and one-entry ZIP packages, and lays out a temporary program folder with the transfer library
 * beside it. An Installation is built first; then useServer or useLocalRoot points its KXOrder.ini
 * at an FtpServer's url or at its own server root. The server process and all folders go away with
 * the objects that own them. kUser and kPassword appear both on the server's command line and in
 * the INI, so the library logs in with what the server accepts.
 */
#pragma once

// A real FTP server on 127.0.0.1 and a program folder with the transfer
// library beside it, for the transfer tests.
#include "config/IniFile.h"
#include "config/PasswordScrambler.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

namespace transfer_test {

inline const QString kUser = QStringLiteral("apteka");
inline const QString kPassword = QStringLiteral("se;cr=et");

// The pyftpdlib server of ftp_server.py over `root`, killed when it goes.
class FtpServer {
public:
    // Runs the script with the shared credentials plus any extra arguments, then reads the first
    // line the server prints on stdout as its port. If the server doesn't start within 5 s, prints
    // nothing within 10 s, or prints something that isn't a number, port() stays 0, which the
    // tests check with ASSERT_GT before going on.
    explicit FtpServer(const QString &root, const QStringList &extra = {})
    {
        process_.setProgram(QStringLiteral(KX_SYSTEM_PYTHON));
        process_.setArguments(QStringList{QStringLiteral(KX_FTP_SERVER_SCRIPT), QStringLiteral("--root"), root,
                                          QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword,
                                          QStringLiteral("--lifetime"), QStringLiteral("60")}
                              + extra);
        // Only stderr is forwarded to the test's own stderr; stdout stays readable here for the
        // port line.
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        if (process_.waitForStarted(5000) && process_.waitForReadyRead(10000))
            port_ = process_.readLine().trimmed().toInt();
    }
    ~FtpServer()
    {
        // Killed and then waited for, so the process has ended before the QProcess object is
        // destroyed.
        process_.kill();
        process_.waitForFinished(5000);
    }
    int port() const { return port_; }
    QString tlsUrl() const { return QStringLiteral("ftps://127.0.0.1:%1/").arg(port_); }
    QString url() const { return QStringLiteral("ftp://127.0.0.1:%1/").arg(port_); }

private:
    QProcess process_;
    int port_ = 0;
};

// A self-signed certificate for 127.0.0.1 (key and certificate in one file
// for the server, the certificate alone for the client); empty when the
// tools for it are missing.
struct TestCertificate {
    QString serverFile, caFile;
};
inline TestCertificate makeCertificate(const QString &folder)
{
    QProcess check;
    check.start(QStringLiteral(KX_SYSTEM_PYTHON), {QStringLiteral("-c"), QStringLiteral("import OpenSSL")});
    if (!check.waitForFinished(10000) || check.exitCode() != 0)
        return {};
    const QString key = folder + QStringLiteral("/key.pem"), cert = folder + QStringLiteral("/cert.pem");
    QProcess openssl;
    // -nodes leaves the key unencrypted, and the IP subjectAltName lets a client match the
    // certificate against 127.0.0.1.
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                   "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        return {};
    QFile both(folder + QStringLiteral("/server.pem"));
    if (!both.open(QIODevice::WriteOnly))
        return {};
    QFile k(key), c(cert);
    if (!k.open(QIODevice::ReadOnly) || !c.open(QIODevice::ReadOnly))
        return {};
    both.write(k.readAll() + c.readAll());
    return {both.fileName(), cert};
}

// Creates the missing parent folders and truncates any old file. It returns true only when the
// file opened and every byte was written; a failed mkpath shows up as a failed open.
inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A missing file and an empty file both give an empty array.
inline QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A ZIP package of one stored entry: the library takes only packages whose
// central directory reads.
inline QByteArray packageBytes(const QByteArray &content, const char *entry = "data.dbf")
{
    // Built in a temporary folder because libzip writes to a path. The bytes are read back before
    // the folder is removed at return.
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("p.zip")));
    int error = 0;
    zip_t *archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return {};
    // With freep 0 libzip does not own the buffer, so content must stay valid until zip_close
    // reads it, which happens before this function returns. After a successful zip_file_add the
    // archive owns the source; on failure the source and the archive are freed here.
    zip_source_t *source = zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
    const zip_int64_t index = source ? zip_file_add(archive, entry, source, ZIP_FL_OVERWRITE) : -1;
    if (index < 0) {
        zip_source_free(source);
        zip_discard(archive);
        return {};
    }
    // The entry is stored without compression; the result isn't checked.
    zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    // zip_close writes the file and frees the archive on success; on failure the archive is still
    // open and has to be discarded.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return {};
    }
    return bytesOf(dir.filePath(QStringLiteral("p.zip")));
}

// False when either packing or writing fails; the entry is named data.dbf.
inline bool writePackage(const QString &path, const QByteArray &content)
{
    const QByteArray bytes = packageBytes(content);
    return !bytes.isEmpty() && writeBytes(path, bytes);
}

// A program folder holding libKXOrder.so and its KXOrder.ini, the working
// folders under it at their defaults, and a server root with the
// distributor's folders.
struct Installation {
    // dir is the first field, so the temporary folder exists before the body builds paths on it.
    // program and root end in '/', so names are appended directly.
    Installation()
    {
        program = dir.path() + QStringLiteral("/program/");
        root = dir.path() + QStringLiteral("/server/");
        for (const char *sub : {"IN", "Out", "Invoice", "Reference", "Archiv", "Prescription", "Outboundn"})
            QDir().mkpath(program + QString::fromLatin1(sub));
        for (const char *sub :
             {"price", "reference", "prescription", "narcotics", "invoice", "archive", "program", "incoming"})
            QDir().mkpath(root + QString::fromLatin1(sub));
        // The copy's result isn't checked; if it fails, the folder simply has no library.
        QFile::copy(QStringLiteral(KX_TRANSFER_LIBRARY), program + QStringLiteral("libKXOrder.so"));
    }

    // Short limits: a test that waits for one waits seconds, not minutes.
    void useServer(const QString &url, int responseSeconds = 5) const
    {
        // Writes the address, the user, the password in its stored form, and the Connect, Response
        // and Stall time-outs in seconds.
        const config::IniFile ini(program + QStringLiteral("KXOrder.ini"));
        ini.writeString(QStringLiteral("Server"), QStringLiteral("URL"), url);
        ini.writeString(QStringLiteral("Server"), QStringLiteral("User"), kUser);
        ini.writeString(QStringLiteral("Server"), QStringLiteral("Password"), config::storedPasswordForm(kPassword));
        ini.writeInteger(QStringLiteral("Timeouts"), QStringLiteral("Connect"), 3);
        ini.writeInteger(QStringLiteral("Timeouts"), QStringLiteral("Response"), responseSeconds);
        ini.writeInteger(QStringLiteral("Timeouts"), QStringLiteral("Stall"), 5);
    }
    void useLocalRoot() const { useServer(QStringLiteral("file://") + root); }
    // The copied libKXOrder.so, named without its lib prefix and .so suffix.
    QString library() const { return program + QStringLiteral("KXOrder"); }

    QTemporaryDir dir;
    QString program;
    QString root;
};

} // namespace transfer_test
