/*
 * Lists and ends the pppd links found through the pppd record in the work folder, and merges them
 * with NetworkManager's links behind one DialUpConnections interface. ModemDialUp reads the record
 * on every call and removes it once pppdRuns reports that process gone, so a record outlives only
 * a running pppd. SystemDialUp owns both sources and routes each hang-up by the id prefix that
 * ModemDialUp gives its own connections.
 */
#include "ModemDialUp.h"

#include "Dialler.h"
#include "PlatformError.h"
#include "PppdRecord.h"

#include <QThread>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <signal.h>

namespace platform {

const QString ModemDialUp::kIdPrefix = QStringLiteral("pppd:");

ModemDialUp::ModemDialUp(QString workFolder) : folder_(std::move(workFolder)) {}

// There is at most one connection, named and identified by the recorded pid; for pid 1234 the id
// is "pppd:1234".
std::vector<DialUpConnection> ModemDialUp::activeConnections()
{
    const std::optional<PppdRecord> record = readPppdRecord(folder_);
    if (!record)
        return {};
    if (!pppdRuns(*record)) {
        removePppdRecord(folder_); // that pppd is gone: its link is down
        return {};
    }
    return {{QStringLiteral("Модем (pppd, процесс %1)").arg(record->pid), kIdPrefix + QString::number(record->pid)}};
}

void ModemDialUp::hangUp(const DialUpConnection &connection, int waitSeconds)
{
    const std::optional<PppdRecord> record = readPppdRecord(folder_);
    // The id must match the current record, so an id listed before another pppd took its place
    // ends nothing.
    if (!record || kIdPrefix + QString::number(record->pid) != connection.id || !pppdRuns(*record))
        return; // down already
    // ESRCH means the process ended between the check and the signal, so the wait below finds it
    // gone and it is not an error.
    if (::kill(pid_t(record->pid), SIGTERM) != 0 && errno != ESRCH)
        throw PlatformError(rasErrorMessage(dialerror::kUnknown,
                                            QStringLiteral("Соединение не разорвано: pppd (процесс %1) не "
                                                           "принимает сигнал завершения (%2)")
                                                .arg(record->pid)
                                                .arg(QString::fromLocal8Bit(std::strerror(errno)))));
    // Polls every 100 ms for at least one second: waitSeconds 0 or 3 gives 10 or 30 checks, about
    // 1 s or 3 s.
    for (int i = 0; i < 10 * std::max(waitSeconds, 1); ++i) {
        if (!pppdRuns(*record)) {
            removePppdRecord(folder_);
            return;
        }
        QThread::msleep(100);
    }
    throw PlatformError(
        rasErrorMessage(dialerror::kUnknown,
                        QStringLiteral("Соединение не разорвано: pppd (процесс %1) не завершился за %2 с")
                            .arg(record->pid)
                            .arg(std::max(waitSeconds, 1))));
}

SystemDialUp::SystemDialUp(std::unique_ptr<DialUpConnections> networkManager, std::unique_ptr<DialUpConnections> modem)
    : networkManager_(std::move(networkManager)), modem_(std::move(modem))
{
}

std::vector<DialUpConnection> SystemDialUp::activeConnections()
{
    // Modem links come first, followed by NetworkManager's.
    std::vector<DialUpConnection> all = modem_->activeConnections();
    for (DialUpConnection &c : networkManager_->activeConnections())
        all.push_back(std::move(c));
    return all;
}

void SystemDialUp::hangUp(const DialUpConnection &connection, int waitSeconds)
{
    // Any id without the prefix, such as a NetworkManager object path, goes to networkManager_.
    if (connection.id.startsWith(ModemDialUp::kIdPrefix))
        modem_->hangUp(connection, waitSeconds);
    else
        networkManager_->hangUp(connection, waitSeconds);
}

} // namespace platform
