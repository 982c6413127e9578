#pragma once

#include "Dialler.h"

#include <QProcess>
#include <QString>

#include <memory>

class QTemporaryFile;

namespace platform {

// The system's programs a modem dial runs, and its time-outs.
struct ModemTools {
    QString pppd; // empty: not installed
    QString chat;
    int answerSeconds = 5; // for the modem's "OK" to "AT"
    int connectSeconds = 60; // for "CONNECT" after the number is dialled
    QString workFolder; // the options and chat files and the record of pppd
};
// pppd and chat of the system (/usr/sbin on Debian) and the runtime folder.
ModemTools systemModemTools();

// Dials a serial or USB modem: pppd takes the port and runs chat on it, which
// dials "ATDT" and the number; pppd then authenticates with the user name and
// password and brings the link up. The account reaches pppd in an options
// file readable by the user alone, removed as soon as pppd has read it; no
// secret is ever on a command line. pppd's log lines become the dial's
// states, its exit status and the modem's answer the error code.
class ModemDialler : public Dialler {
    Q_OBJECT
public:
    explicit ModemDialler(QString device, ModemTools tools = systemModemTools());
    ~ModemDialler() override;

    void dial(const DialParameters &parameters) override;
    // Ends pppd (SIGTERM) and waits for it; one that does not end within
    // waitSeconds is killed and the hang-up raises PlatformError.
    void hangUp(int waitSeconds) override;
    bool lineUp() const override { return pppd_.state() != QProcess::NotRunning; }

    // The error code a dial ends with: pppd's exit status, the modem's
    // answer chat failed on, whether the number was dialled yet.
    static int errorForEnd(int pppdExit, const QString &modemAnswer, bool dialled);

private:
    void notifyLater(int state, int error);
    void readLog();
    void logLine(const QString &line);
    void ended(int exitCode, QProcess::ExitStatus status);
    void report(int state);
    void removeWorkFiles();

    QString device_;
    ModemTools tools_;
    QProcess pppd_;
    std::unique_ptr<QTemporaryFile> options_;
    std::unique_ptr<QTemporaryFile> script_;
    QByteArray pending_;
    QString modemAnswer_;
    int lastState_ = -1;
    bool dialled_ = false;
    bool connected_ = false;
    bool hangingUp_ = false;
};

} // namespace platform
