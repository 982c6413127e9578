/*
 * Carries out Remote's operations over libcurl, with one easy handle for each request. handle
 * builds that handle with the address, credentials, time-outs and default callbacks; each
 * operation adjusts it, and perform runs it and turns a failure into a TransferFailure. The free
 * callbacks connect libcurl's C interface to Qt buffers, to the AtomicFile of a download and to
 * the progress lines, and they catch exceptions so that none passes through libcurl. For SFTP,
 * judgeHostKey decides on the server's key and leaves a refused key in refusedKey_ for perform's
 * error text. Listed names are kept with their raw bytes in wireNames_, so the server sees a name
 * in its own bytes only after a list on this object.
 */
#include "CurlRemote.h"

#include "ProgressLines.h"
#include "TransferControl.h"
#include "TransferFailure.h"

#include "codepages/CodePage.h"
#include "files/AtomicFile.h"

#include <QFile>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <exception>

namespace transfer {

namespace {

// 4 MiB (4 << 20 = 4,194,304 bytes), the most of a folder listing that appendListing keeps.
constexpr qint64 kMaxListing = qint64(4) << 20;

// Header callback: keeps only the last non-empty line, trimmed, which perform adds to its error
// text as the server's answer. It returns the full size so that libcurl never treats a header as
// failed.
size_t keepAnswer(char *data, size_t size, size_t count, void *user)
{
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    if (!line.isEmpty())
        *static_cast<QByteArray *>(user) = line;
    return size * count;
}

size_t appendListing(char *data, size_t size, size_t count, void *user)
{
    auto *out = static_cast<QByteArray *>(user);
    const size_t bytes = size * count;
    // Returning fewer bytes than given makes libcurl fail the request with a write error, so a
    // listing over kMaxListing ends the request instead of arriving cut.
    if (out->size() + qint64(bytes) > kMaxListing)
        return 0; // a listing this long is not a distributor's folder
    out->append(data, qsizetype(bytes));
    return bytes;
}

// A download's bytes on their way into the local file; a failed write ends
// the transfer and is raised again once libcurl has returned.
struct DownloadTarget {
    // Not owned: it points at the caller's file for the duration of download.
    files::AtomicFile *file;
    qint64 written = 0;
    // Set by writeToFile when the file's write throws; download raises it in place of the libcurl
    // failure.
    std::exception_ptr failure;
};

// An exception cannot pass through libcurl's C frames. A throwing write is therefore stored and 0
// is returned, which libcurl takes as a write error that ends the transfer.
size_t writeToFile(char *data, size_t size, size_t count, void *user)
{
    auto *target = static_cast<DownloadTarget *>(user);
    const size_t bytes = size * count;
    try {
        target->file->write(data, qint64(bytes));
    } catch (...) {
        target->failure = std::current_exception();
        return 0;
    }
    target->written += qint64(bytes);
    return bytes;
}

// Default body sink set by handle: a request whose body is not wanted still has to accept all of
// it.
size_t discard(char *, size_t size, size_t count, void *) { return size * count; }

// libcurl calls it at least once a second in every state, also while nothing
// moves: a requested abort ends the request at once.
int onProgress(void *lines, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded)
{
    // A non-zero return makes libcurl end the transfer with its aborted-by-callback error.
    if (abortRequested())
        return 1;
    // lines is null for requests set up by handle alone (list, stat, commands), so only downloads
    // and uploads report progress. The larger counter is taken because only one direction moves.
    if (lines)
        static_cast<ProgressLines *>(lines)->moved(qint64(std::max(downloaded, uploaded)));
    return 0;
}

size_t readFromFile(char *data, size_t size, size_t count, void *user)
{
    const size_t room = size * count;
    const qint64 got = static_cast<QFile *>(user)->read(data, qint64(room));
    // A read of 0 at the end of the file ends the upload; a read error aborts it.
    return got < 0 ? CURL_READFUNC_ABORT : size_t(got);
}

int onHostKey(CURL *, const curl_khkey *, const curl_khkey *found, curl_khmatch match, void *remote)
{
    // The user pointer is the CurlRemote that handle set as CURLOPT_SSH_KEYDATA.
    return static_cast<CurlRemote *>(remote)->judgeHostKey(found, match);
}

} // namespace

CurlRemote::CurlRemote(const TransferSettings &settings, bool passive, InfoSink info)
    : settings_(settings), passive_(passive), info_(std::move(info))
{
    base_ = settings.url;
    if (base_.startsWith(QLatin1String("ftps://"), Qt::CaseInsensitive)) {
        // Explicit TLS: a plain FTP connection that must switch with AUTH TLS.
        explicitTls_ = true;
        base_ = QStringLiteral("ftp://") + base_.mid(7);
    }
    sftp_ = base_.startsWith(QLatin1String("sftp://"), Qt::CaseInsensitive);
    if (!sftp_ && !base_.startsWith(QLatin1String("ftp://"), Qt::CaseInsensitive))
        throw TransferFailure(QStringLiteral("Адрес сервера %1 не поддерживается").arg(settings.url));
}

CurlEasy CurlRemote::handle(const QString &folder, const QString &name, qint64 bytes)
{
    CurlEasy curl(curl_easy_init());
    if (!curl)
        throw TransferFailure(QStringLiteral("Не удалось начать обмен (libcurl)"));
    CURL *c = curl.get();
    // base_ and folder go as UTF-8, and only the name is percent-encoded, from the raw bytes the
    // server listed it with when known. An empty name leaves the URL ending at the folder.
    const QByteArray url = (base_ + folder).toUtf8() + wireName(name).toPercentEncoding();
    curl_easy_setopt(c, CURLOPT_URL, url.constData()); // libcurl copies strings
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp,sftp");
    curl_easy_setopt(c, CURLOPT_USERNAME, settings_.user.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, settings_.password.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(settings_.connectTimeoutSeconds));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(settings_.responseTimeoutSeconds));
    // The active-mode wait for the server's connection back uses the connect time-out, in
    // milliseconds.
    curl_easy_setopt(c, CURLOPT_ACCEPTTIMEOUT_MS, long(settings_.connectTimeoutSeconds) * 1000L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, long(settings_.minRate));
    // A transfer that stays below minRate bytes a second for stallTimeoutSeconds is ended.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(settings_.stallTimeoutSeconds));
    // A server that keeps just above the minimum rate still ends: the whole
    // request at the minimum rate, plus its answers.
    const qint64 deadline = settings_.connectTimeoutSeconds + 3 * qint64(settings_.responseTimeoutSeconds)
        + settings_.stallTimeoutSeconds + bytes / settings_.minRate;
    // Example: connect 30 s, response 60 s, stall 60 s and 10,000,000 bytes at a minRate of 1000
    // give 30 + 180 + 60 + 10000 = 10270 seconds for the whole request.
    curl_easy_setopt(c, CURLOPT_TIMEOUT, long(deadline));
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    // No progress lines by default; download and upload set their own.
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, nullptr);
    // "-" asks for active FTP on the default interface's address; null leaves libcurl in passive
    // mode.
    curl_easy_setopt(c, CURLOPT_FTPPORT, passive_ ? nullptr : "-");
    curl_easy_setopt(c, CURLOPT_FTP_USE_EPSV, 1L);
    if (explicitTls_)
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    if (!settings_.caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, settings_.caFile.toLocal8Bit().constData());
    if (sftp_) {
        // Without a known-hosts file libcurl would take any server's key.
        curl_easy_setopt(c, CURLOPT_SSH_KNOWNHOSTS, QFile::encodeName(settings_.knownHostsFile).constData());
        curl_easy_setopt(c, CURLOPT_SSH_KEYFUNCTION, onHostKey);
        curl_easy_setopt(c, CURLOPT_SSH_KEYDATA, this);
    }
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, keepAnswer);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &lastAnswer_);
    // Cleared for each new handle so that perform can tell whether libcurl wrote a message for
    // this request.
    error_[0] = 0;
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_);
    return curl;
}

CURLcode CurlRemote::perform(CURL *curl, const QString &what, bool missingIsError)
{
    // Checked before the request and again after a failure, so that a request ended by
    // onProgress's abort is reported as the abort and not as a libcurl error.
    throwIfAborted();
    // Cleared so that the answer quoted on failure comes from this request only.
    lastAnswer_.clear();
    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK)
        return code;
    throwIfAborted();
    // A refused SFTP key comes before libcurl's own error text, because its message tells the user
    // what to do about the key.
    if (!refusedKey_.blob.isEmpty())
        throw TransferFailure(refusedKeyText());
    // list and stat pass false, so a missing or forbidden name or folder yields the code, which
    // they turn into an empty result.
    if (!missingIsError && (code == CURLE_REMOTE_FILE_NOT_FOUND || code == CURLE_REMOTE_ACCESS_DENIED))
        return code;
    QString text =
        QStringLiteral("Ошибка: %1 - %2").arg(what, QString::fromUtf8(error_[0] ? error_ : curl_easy_strerror(code)));
    if (!lastAnswer_.isEmpty())
        text += QStringLiteral("; ответ сервера: ") + QString::fromUtf8(lastAnswer_);
    throw TransferFailure(text);
}

int CurlRemote::judgeHostKey(const curl_khkey *found, curl_khmatch match)
{
    // A key already in the known_hosts file passes with no further check.
    if (match == CURLKHMATCH_OK)
        return CURLKHSTAT_FINE;
    HostKey key;
    if (found)
        key.blob = found->len > 0 ? QByteArray(found->key, qsizetype(found->len)) : QByteArray::fromBase64(found->key);
    // Only a missing key can be trusted this way. A mismatched key is always rejected, whatever
    // fingerprint was trusted.
    if (match == CURLKHMATCH_MISSING && !trustedFingerprint_.isEmpty() && key.fingerprint() == trustedFingerprint_) {
        try {
            const QUrl url(base_);
            // A URL without a port is entered for port 22, which knownHostName writes as the bare
            // host.
            addKnownHost(settings_.knownHostsFile, url.host(), url.port(22), key);
            return CURLKHSTAT_FINE;
        } catch (const TransferFailure &failure) {
            // The key is still rejected, and refusedKeyText then reports the file error instead of
            // the key.
            keyFileError_ = failure.message();
        }
    }
    // Kept for perform, which throws refusedKeyText while this blob is not empty, and for
    // unknownKey.
    refusedKey_ = key;
    refusedMatch_ = match;
    return CURLKHSTAT_REJECT;
}

QString CurlRemote::refusedKeyText() const
{
    const QUrl url(base_);
    const QString host = knownHostName(url.host(), url.port(22));
    if (!keyFileError_.isEmpty())
        return keyFileError_;
    // A changed key and an unknown key get different instructions; each message names the
    // fingerprint seen and the known_hosts file.
    if (refusedMatch_ == CURLKHMATCH_MISMATCH)
        return QStringLiteral("Ошибка: ключ сервера %1 изменился (теперь %2, в %3 записан другой). Обмен не начат, "
                              "пароль не отправлен: узнайте у поставщика, менял ли он ключ сервера")
            .arg(host, refusedKey_.fingerprint(), settings_.knownHostsFile);
    return QStringLiteral("Ошибка: ключ сервера %1 неизвестен (%2). Обмен не начат, пароль не отправлен: сверьте "
                          "ключ с поставщиком и примите его в «Настройки» - «Сервер обмена...» - «Проверить "
                          "соединение» (он будет записан в %3)")
        .arg(host, refusedKey_.fingerprint(), settings_.knownHostsFile);
}

QStringList CurlRemote::list(const QString &folder)
{
    CurlEasy curl = handle(folder);
    QByteArray listing;
    // Names only, one per line, collected through appendListing into listing.
    curl_easy_setopt(curl.get(), CURLOPT_DIRLISTONLY, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, appendListing);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &listing);
    // A folder that is missing or denied lists as empty.
    if (perform(curl.get(), QStringLiteral("список ") + folder, false) != CURLE_OK)
        return {};
    // UTF-8 when the whole listing is, else a Windows server's Cyrillic code
    // page; the names go back to the server in the bytes it listed.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString decoded = utf8(listing);
    // A single invalid UTF-8 sequence anywhere makes the whole listing decode as code page 1251;
    // the decoded text itself is not used.
    const bool cp1251 = utf8.hasError();
    QStringList names;
    for (const QByteArray &line : listing.split('\n')) {
        // Trimming drops the carriage return of CRLF lines and any surrounding spaces.
        const QByteArray raw = line.trimmed();
        if (raw.isEmpty())
            continue;
        const QString name = cp1251 ? codepages::CodePage::byNumber(1251).decode(raw) : QString::fromUtf8(raw);
        // Later operations on the name send these exact bytes; when two raw names decode alike,
        // the last one listed is kept.
        wireNames_.insert(name, raw);
        names << name;
    }
    return names;
}

// A name this object never listed, such as one of our uploads, goes as UTF-8.
QByteArray CurlRemote::wireName(const QString &name) const { return wireNames_.value(name, name.toUtf8()); }

RemoteFile CurlRemote::stat(const QString &folder, const QString &name)
{
    CurlEasy curl = handle(folder, name);
    // No body is fetched; only the size and, with FILETIME, the modification time are requested.
    curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_FILETIME, 1L);
    if (perform(curl.get(), QStringLiteral("размер ") + name, false) != CURLE_OK)
        return {};
    curl_off_t length = -1, modified = -1;
    curl_easy_getinfo(curl.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    curl_easy_getinfo(curl.get(), CURLINFO_FILETIME_T, &modified);
    // Either value stays -1 when the server did not report it.
    return {qint64(length), qint64(modified)};
}

qint64 CurlRemote::download(const QString &folder, const QString &name, files::AtomicFile &into, qint64 expectedSize)
{
    // Declared before the handle and the progress lines, so it outlives the request that writes
    // into it.
    DownloadTarget target{&into, 0, {}};
    CurlEasy curl = handle(folder, name, expectedSize);
    ProgressLines lines(info_, QStringLiteral("Получение ") + name, expectedSize);
    // Downloads get progress lines, which onProgress feeds with the bytes received.
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &lines);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, writeToFile);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &target);
    curl_easy_setopt(curl.get(), CURLOPT_MAXFILESIZE_LARGE, curl_off_t(kMaxDownloadSize));
    // Read to the end of the data connection: libcurl would otherwise stop at
    // the size the server announced, and a file still being written would
    // arrive cut at that size.
    curl_easy_setopt(curl.get(), CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
    try {
        perform(curl.get(), QStringLiteral("получение ") + name);
    } catch (const TransferFailure &) {
        // A failed local write surfaces as the file's own exception rather than as libcurl's write
        // error.
        if (target.failure)
            std::rethrow_exception(target.failure);
        throw;
    }
    // The count of bytes actually written, which fetchOne compares with the size that stat
    // reported.
    return target.written;
}

void CurlRemote::upload(const QString &localPath, const QString &folder, const QString &name)
{
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly))
        throw TransferFailure(QStringLiteral("Не удалось открыть файл %1").arg(localPath));
    // The file is opened first so that its size can set the request's deadline and the progress
    // total; a file that cannot be opened throws before any connection.
    CurlEasy curl = handle(folder, name, file.size());
    ProgressLines lines(info_, QStringLiteral("Отправка ") + name, file.size());
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &lines);
    curl_easy_setopt(curl.get(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_READFUNCTION, readFromFile);
    curl_easy_setopt(curl.get(), CURLOPT_READDATA, &file);
    curl_easy_setopt(curl.get(), CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    perform(curl.get(), QStringLiteral("отправка ") + name);
}

QByteArray CurlRemote::sftpPath(const QString &folder, const QString &name) const
{
    return '"' + (QUrl(base_).path() + folder).toUtf8() + wireName(name) + '"';
}

void CurlRemote::command(const QString &folder, const QList<QByteArray> &commands, const QString &what)
{
    CurlEasy curl = handle(folder);
    CurlList list;
    for (const QByteArray &line : commands) {
        // curl_slist_append returns the list's head, or null on failure, in which case the old
        // list stays intact and still owned by list.
        curl_slist *longer = curl_slist_append(list.get(), line.constData());
        if (!longer)
            throw TransferFailure(QStringLiteral("Не удалось начать обмен (libcurl)"));
        (void)list.release();
        list.reset(longer);
    }
    // No transfer: the request only logs in, changes into the folder and runs the commands.
    curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 1L);
    // After the change into the folder, so that names are the folder's.
    curl_easy_setopt(curl.get(), CURLOPT_POSTQUOTE, list.get());
    // A failing command fails the request, so perform throws with the server's answer.
    perform(curl.get(), what);
}

void CurlRemote::rename(const QString &folder, const QString &from, const QString &to)
{
    const QString what = QStringLiteral("переименование ") + from;
    if (sftp_)
        command(folder, {"rename " + sftpPath(folder, from) + ' ' + sftpPath(folder, to)}, what);
    else
        command(folder, {"RNFR " + wireName(from), "RNTO " + wireName(to)}, what);
}

void CurlRemote::remove(const QString &folder, const QString &name)
{
    const QString what = QStringLiteral("удаление ") + name;
    if (sftp_)
        command(folder, {"rm " + sftpPath(folder, name)}, what);
    else
        command(folder, {"DELE " + wireName(name)}, what);
}

} // namespace transfer
