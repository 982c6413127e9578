#pragma once

// A Hayes modem simulated on a pseudo-terminal (hayes_modem.py) and the
// stand-in for pppd (pppd_standin.py), for the modem dial tests.
#include "platform/ModemDialler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kx::modemtest {

inline QString scriptPath(const char *name) { return QStringLiteral(KX_MODEM_TEST_DIR "/") + QLatin1String(name); }

// What the modem tests need and this machine lacks; empty when all is there.
inline QString missingTools()
{
    if (platform::systemModemTools().chat.isEmpty())
        return QStringLiteral("chat (package ppp) is not installed (scripts/install-deps.sh)");
    if (!QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable())
        return QStringLiteral("/usr/bin/python3 is not installed");
    return {};
}

// Skips the test with the reason, or fails it where KX_REQUIRE_DIALUP is set (CI).
#define KX_SKIP_WITHOUT_MODEM_TOOLS()                                                                                  \
    do {                                                                                                               \
        const QString whyNot_ = kx::modemtest::missingTools();                                                         \
        if (!whyNot_.isEmpty()) {                                                                                      \
            if (qEnvironmentVariableIsSet("KX_REQUIRE_DIALUP"))                                                        \
                FAIL() << "dial-up tools required but missing: " << whyNot_.toStdString();                             \
            GTEST_SKIP() << "NOT TESTED with the real chat: " << whyNot_.toStdString();                                \
        }                                                                                                              \
    } while (false)

// A modem answering ATD with `answer` ("CONNECT 33600", "BUSY", ...) or, for
// "silent", answering nothing at all; killed with the object.
class SimulatedModem {
public:
    explicit SimulatedModem(const QString &answer)
    {
        process_.start(scriptPath("hayes_modem.py"), {answer, dir_.filePath(QStringLiteral("commands.log"))});
        if (process_.waitForStarted(5000) && process_.waitForReadyRead(5000))
            device_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
    ~SimulatedModem()
    {
        process_.kill();
        process_.waitForFinished(2000);
    }
    SimulatedModem(const SimulatedModem &) = delete;
    SimulatedModem &operator=(const SimulatedModem &) = delete;

    QString device() const { return device_; }
    // Every command typed to the modem so far.
    QStringList commands() const
    {
        QFile log(dir_.filePath(QStringLiteral("commands.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                             : QStringList();
    }

private:
    QTemporaryDir dir_;
    QProcess process_;
    QString device_;
};

// The real chat with the stand-in for pppd: this machine has no /dev/ppp,
// so the link itself is not brought up; the stand-in runs chat on the port
// as pppd does and then reports the link up. Its mode and record file go
// through the environment (KX_STANDIN_MODE, KX_STANDIN_RECORD).
class StandInPppd {
public:
    explicit StandInPppd(const QString &mode = QStringLiteral("up"))
    {
        qputenv("KX_STANDIN_MODE", mode.toUtf8());
        qputenv("KX_STANDIN_RECORD", dir_.filePath(QStringLiteral("record.json")).toUtf8());
    }
    ~StandInPppd()
    {
        qunsetenv("KX_STANDIN_MODE");
        qunsetenv("KX_STANDIN_RECORD");
    }
    StandInPppd(const StandInPppd &) = delete;
    StandInPppd &operator=(const StandInPppd &) = delete;

    platform::ModemTools tools(int answerSeconds = 2) const
    {
        platform::ModemTools t = platform::systemModemTools();
        t.pppd = scriptPath("pppd_standin.py");
        t.answerSeconds = answerSeconds;
        t.connectSeconds = 5;
        t.workFolder = dir_.filePath(QStringLiteral("run"));
        return t;
    }
    QString workFolder() const { return dir_.filePath(QStringLiteral("run")); }
    // What the stand-in was started with: "args" and the options file's
    // text ("options") and permissions ("mode").
    QJsonObject record() const
    {
        QFile f(dir_.filePath(QStringLiteral("record.json")));
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }

private:
    QTemporaryDir dir_;
};

} // namespace kx::modemtest
