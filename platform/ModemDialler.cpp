/*
 * Dials a modem by running pppd, which runs chat with a generated script and reads the account
 * from an owner-only options file. pppd's merged output is cut into lines that advance the dial
 * state in one direction only. Its exit code and chat's last failure answer become the error when
 * it ends. dial writes the work files and a pppd record. ended, or the destructor when the dial is
 * never hung up, deletes them again. hangUp sets a flag so its own SIGTERM is not reported as a
 * failure.
 */
#include "ModemDialler.h"

#include "ModemResults.h"
#include "PlatformError.h"
#include "PppdRecord.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>

#include <unistd.h>

namespace platform {

namespace {

// The sbin folders are searched before PATH, because they are often missing from an ordinary
// user's PATH.
const QStringList kSystemPrograms = {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")};

QString systemProgram(const QString &name)
{
    const QString found = QStandardPaths::findExecutable(name, kSystemPrograms);
    // Falls back to PATH, and yields an empty string when the program is nowhere, which dial
    // treats as a missing tool.
    return found.isEmpty() ? QStandardPaths::findExecutable(name) : found;
}

// One word of a /bin/sh command line.
QString shellWord(const QString &word)
{
    // Each single quote becomes '\'' (close, escaped quote, reopen), so it's becomes 'it'\''s' and
    // reaches the shell as one word.
    QString quoted = word;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

// A work file of the dial in the folder, readable by the user alone.
std::unique_ptr<QTemporaryFile> workFile(const QString &folder, const QString &pattern, const QByteArray &text)
{
    // The XXXXXX in the pattern is replaced by unique characters. The file stays on disk until the
    // returned object is destroyed.
    auto file = std::make_unique<QTemporaryFile>(QDir(folder).filePath(pattern));
    // Permissions are narrowed before the text is written, and the flush makes sure pppd finds all
    // of it.
    if (!file->open() || !file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file->write(text) != text.size() || !file->flush())
        throw PlatformError(rasErrorMessage(dialerror::kUnknown,
                                            QStringLiteral("Не удалось записать файл %1 (%2)")
                                                .arg(QDir::toNativeSeparators(file->fileName()), file->errorString())));
    file->close();
    return file;
}

} // namespace

ModemTools systemModemTools()
{
    return {.pppd = systemProgram(QStringLiteral("pppd")),
            .chat = systemProgram(QStringLiteral("chat")),
            .workFolder = modemWorkFolder()};
}

ModemDialler::ModemDialler(QString device, ModemTools tools) : device_(std::move(device)), tools_(std::move(tools))
{
    // Merged, so that output on either of pppd's channels reaches readLog.
    pppd_.setProcessChannelMode(QProcess::MergedChannels);
    connect(&pppd_, &QProcess::readyRead, this, &ModemDialler::readLog);
    connect(&pppd_, &QProcess::finished, this, &ModemDialler::ended);
}

ModemDialler::~ModemDialler()
{
    // Not hung up by the owner: the link must not outlive the program.
    if (pppd_.state() != QProcess::NotRunning) {
        // Disconnecting first keeps ended from running and emitting during destruction, so the
        // record is removed here instead.
        pppd_.disconnect(this);
        pppd_.terminate();
        if (!pppd_.waitForFinished(3000))
            pppd_.kill();
        pppd_.waitForFinished(1000);
        removePppdRecord(tools_.workFolder);
    }
}

int ModemDialler::errorForEnd(int pppdExit, const QString &modemAnswer, bool dialled)
{
    // A modem answer wins over the exit code: "Failed (BUSY)" gives kLineBusy whatever pppd
    // returned.
    if (const int answered = modem::errorForModemAnswer(modemAnswer); answered != 0)
        return answered;
    if (pppdExit == 8) // the dialogue timed out: a silent modem, or no CONNECT after the number
        return dialled ? dialerror::kNoAnswer : dialerror::kDeviceUnavailable;
    return modem::errorForPppdExit(pppdExit);
}

void ModemDialler::notifyLater(int state, int error)
{
    // The zero-delay timer delivers the signal from the event loop after dial has returned, so
    // callers connect and see it in order.
    QTimer::singleShot(0, this, [this, state, error] { emit notification(state, error); });
}

void ModemDialler::report(int state)
{
    // States only advance. A state at or below the last one is dropped, so repeated log lines emit
    // nothing.
    if (state <= lastState_)
        return;
    lastState_ = state;
    emit notification(state, 0);
}

void ModemDialler::dial(const DialParameters &parameters)
{
    // A running pppd is left alone, and no notification is sent.
    if (lineUp())
        return;
    if (tools_.pppd.isEmpty() || tools_.chat.isEmpty() || !QFileInfo::exists(device_)) {
        // No pppd, no chat or no port: the modem cannot be used.
        notifyLater(dialstate::kOpenPort, dialerror::kDeviceUnavailable);
        return;
    }
    // chatScript may throw for a bad character in the number, before any work file exists.
    const QString script = modem::chatScript(parameters.phoneNumber, tools_.answerSeconds, tools_.connectSeconds);
    QDir().mkpath(tools_.workFolder);
    script_ = workFile(tools_.workFolder, QStringLiteral("kxorders-chat-XXXXXX"), script.toUtf8());
    options_ = workFile(tools_.workFolder, QStringLiteral("kxorders-ppp-XXXXXX"),
                        (modem::pppdOption(QStringLiteral("user"), parameters.userName)
                         + modem::pppdOption(QStringLiteral("password"), parameters.password))
                            .toUtf8());
    // nodetach keeps pppd a child, so its output and exit code reach QProcess. chat's -v and -s
    // put the dialogue lines that logLine parses onto its output.
    QStringList arguments = {device_,
                             QStringLiteral("115200"),
                             QStringLiteral("file"),
                             options_->fileName(),
                             QStringLiteral("connect"),
                             shellWord(tools_.chat) + QStringLiteral(" -v -s -S -f ") + shellWord(script_->fileName()),
                             QStringLiteral("nodetach"),
                             QStringLiteral("modem"),
                             QStringLiteral("crtscts"),
                             QStringLiteral("noipdefault"),
                             QStringLiteral("defaultroute"),
                             QStringLiteral("usepeerdns"),
                             QStringLiteral("hide-password")};
    // Providers do not authenticate themselves to the caller; pppd takes
    // "noauth" from root, or from the administrator's peers file.
    if (QFileInfo::exists(QStringLiteral("/etc/ppp/peers/kxorders")))
        arguments << QStringLiteral("call") << QStringLiteral("kxorders");
    else if (geteuid() == 0)
        arguments << QStringLiteral("noauth");

    // Per-dial state is reset so an earlier dial's answer, flags or state cannot leak into this
    // one. lastState_ -1 lets the first report through.
    modemAnswer_.clear();
    pending_.clear();
    lastState_ = -1;
    dialled_ = connected_ = hangingUp_ = false;
    notifyLater(dialstate::kOpenPort, 0);
    pppd_.start(tools_.pppd, arguments);
    // When pppd does not start, the files are deleted and no record is written.
    if (!pppd_.waitForStarted()) {
        removeWorkFiles();
        notifyLater(dialstate::kOpenPort, dialerror::kDeviceUnavailable);
        return;
    }
    // The pid and options path let ModemDialUp find and end this pppd even if the program dies
    // without hanging up.
    writePppdRecord(tools_.workFolder, {pppd_.processId(), options_->fileName()});
}

void ModemDialler::readLog()
{
    // Bytes wait in pending_ until a newline arrives, so a line split across two reads is parsed
    // whole.
    pending_ += pppd_.readAll();
    qsizetype end = 0;
    while ((end = pending_.indexOf('\n')) >= 0) {
        logLine(QString::fromLocal8Bit(pending_.left(end)).trimmed());
        pending_.remove(0, end + 1);
    }
}

void ModemDialler::logLine(const QString &line)
{
    // A "send (" line means chat is already running, which happens only after pppd has read its
    // options, so the file holding the password is deleted early.
    if (line.startsWith(QLatin1String("send ("))) {
        // pppd parsed its options before it ran chat: the account is read.
        options_.reset();
        if (line.startsWith(QLatin1String("send (ATD"))) {
            dialled_ = true;
            report(dialstate::kConnectDevice);
        } else {
            report(dialstate::kPortOpened);
        }
    } else if (line.startsWith(QLatin1String("Failed ("))) {
        // "Failed (BUSY)" becomes "BUSY": mid(8) drops the prefix and chopped(1) the closing
        // bracket.
        modemAnswer_ = line.mid(8).chopped(1);
    } else if (line.startsWith(QLatin1String("Serial connection established"))) {
        script_.reset();
        report(dialstate::kAuthenticate);
    } else if (line.startsWith(QLatin1String("local  IP address"))
               || line.startsWith(QLatin1String("local IP address"))) {
        connected_ = true;
        report(dialstate::kConnected);
    }
}

void ModemDialler::ended(int exitCode, QProcess::ExitStatus status)
{
    // The last buffered output is parsed first, so a final "Failed (...)" line still counts.
    readLog();
    removeWorkFiles();
    removePppdRecord(tools_.workFolder);
    // The work files and record are removed in every case, but a hang-up the program asked for
    // emits no notification.
    if (hangingUp_)
        return;
    // A crash gives kRemoteDisconnected, as does exit 5 (a SIGTERM not sent by hangUp), which
    // errorForEnd maps to 0.
    int error =
        status == QProcess::NormalExit ? errorForEnd(exitCode, modemAnswer_, dialled_) : dialerror::kRemoteDisconnected;
    if (error == 0) // ended by someone else's signal
        error = dialerror::kRemoteDisconnected;
    emit notification(dialstate::kDisconnected, error);
}

void ModemDialler::hangUp(int waitSeconds)
{
    if (!lineUp())
        return;
    hangingUp_ = true;
    // The pid is taken before it ends, for the message below.
    const qint64 pid = pppd_.processId();
    pppd_.terminate();
    // waitForFinished runs ended synchronously, which cleans up while hangingUp_ suppresses the
    // notification. waitSeconds 0 still waits 1000 ms.
    if (pppd_.waitForFinished(std::max(waitSeconds, 1) * 1000))
        return;
    // The link must not stay up: pppd goes, and the port with it.
    pppd_.kill();
    // The call throws whether or not the kill worked; the message says which.
    const bool killed = pppd_.waitForFinished(1000);
    throw PlatformError(rasErrorMessage(
        dialerror::kUnknown,
        QStringLiteral("Соединение не разорвано: pppd (процесс %1) не завершился за %2 с%3")
            .arg(pid)
            .arg(std::max(waitSeconds, 1))
            .arg(killed ? QStringLiteral(" и остановлен принудительно") : QStringLiteral(" и не останавливается"))));
}

void ModemDialler::removeWorkFiles()
{
    // Destroying each temporary file deletes it from disk, and resetting an empty pointer does
    // nothing, so repeated calls are harmless.
    options_.reset();
    script_.reset();
}

} // namespace platform
