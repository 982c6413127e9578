#include "Transfers.h"

#include "PackageCheck.h"
#include "TransferFailure.h"
#include "TransferSettings.h"

#include "config/IniFile.h"
#include "config/SettingsKeys.h"
#include "files/AtomicFile.h"
#include "files/FileWriteError.h"
#include "files/TemporaryFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace transfer {

namespace {

// More packages than this in one folder is not the distributor's doing.
constexpr int kMaxPackagesPerFolder = 200;

struct Job {
    QString remoteFolder;
    QString localFolder;
    bool price = false;
    QString invoicesOf = {}; // the sub-customer id of an invoices folder
};

struct Arrived {
    QString remoteFolder;
    QString name;
};

QList<Job> jobsFor(const TransferSettings &s, const QList<int> &ids, bool invoices)
{
    QList<Job> jobs;
    if (invoices) {
        for (int id : ids)
            jobs.append({s.remoteInvoices + QString::number(id) + u'/', s.invoicesFolder, false, QString::number(id)});
        return jobs;
    }
    jobs.append({s.remotePrice, s.priceFolder, true});
    jobs.append({s.remoteReferences, s.referencesFolder});
    jobs.append({s.remotePrescriptions, s.prescriptionsFolder});
    jobs.append({s.remoteNarcotics, s.narcoticsFolder});
    if (ids == QList<int>{-1})
        jobs.append({s.remoteArchive, s.archiveFolder});
    jobs.append({s.remoteProgram, s.programFolder});
    return jobs;
}

// The local name of a package. The sub-customers' invoices share one folder:
// a name taken already in this fetch, or lying there still, gets the id in
// front, so that no invoice replaces another.
QString localNameFor(const Job &job, const QString &name, const QStringList &claimed)
{
    if (job.invoicesOf.isEmpty())
        return name;
    auto taken = [&](const QString &candidate) {
        return claimed.contains(candidate, Qt::CaseInsensitive) || QFileInfo::exists(job.localFolder + candidate);
    };
    QString candidate = name;
    for (int n = 1; taken(candidate); ++n)
        candidate =
            n == 1 ? job.invoicesOf + u'_' + name : QStringLiteral("%1_%2_%3").arg(job.invoicesOf).arg(n).arg(name);
    return candidate;
}

// Takes one package into its working folder under `localName`; false when
// the server's copy is not whole yet (the distributor is still writing it,
// or the server announces a size it does not send), and then nothing is
// kept locally.
bool fetchOne(Remote &remote, const Job &job, const QString &name, const QString &localName, const InfoSink &info)
{
    const RemoteFile before = remote.stat(job.remoteFolder, name);
    if (!before.exists())
        throw TransferFailure(QStringLiteral("Ошибка: файл %1 исчез с сервера").arg(name));
    if (before.size > kMaxDownloadSize)
        throw TransferFailure(QStringLiteral("Ошибка: файл %1 слишком велик (%2 байт)").arg(name).arg(before.size));
    QDir().mkpath(job.localFolder);
    const QString target = job.localFolder + localName;
    try {
        // Written whole beside the target and put in its place only once checked.
        files::AtomicFile file(target);
        const qint64 got = remote.download(job.remoteFolder, name, file, before.size);
        file.flush();
        const RemoteFile after = remote.stat(job.remoteFolder, name);
        if (got != before.size || after != before || !isWholePackage(file.temporaryPath())) {
            info(QStringLiteral("Файл %1 поставщик ещё записывает (получено %2 байт, на сервере %3): он остаётся "
                                "на сервере до следующего получения")
                     .arg(name)
                     .arg(got)
                     .arg(after.size));
            return false;
        }
        file.commit();
    } catch (const files::FileWriteError &e) {
        throw TransferFailure(QStringLiteral("Ошибка: ") + e.userMessage());
    }
    if (localName == name)
        info(QStringLiteral("Получен %1 (%2 байт)").arg(name).arg(before.size));
    else
        info(QStringLiteral("Получен %1 (%2 байт) как %3").arg(name).arg(before.size).arg(localName));
    return true;
}

// One line for a folder however many names a server lists that we refuse.
void reportRefusedNames(const QString &folder, const QStringList &refused, const InfoSink &info)
{
    if (refused.isEmpty())
        return;
    constexpr int kNamed = 5;
    QString named = refused.mid(0, kNamed).join(QStringLiteral(", "));
    if (refused.size() > kNamed)
        named += QStringLiteral(", …");
    info(QStringLiteral("В папке %1 пропущено файлов с недопустимыми именами: %2 (%3)")
             .arg(folder)
             .arg(refused.size())
             .arg(named));
}

} // namespace

bool fetchPackages(Remote &remote, const TransferSettings &settings, const QList<int> &ids, bool invoices,
                   const InfoSink &info)
{
    QList<Arrived> arrived;
    QStringList claimed; // local names of this fetch, for the shared invoices folder
    bool priceArrived = false;
    try {
        for (const Job &job : jobsFor(settings, ids, invoices)) {
            // What a killed fetch was writing is no package and goes.
            files::removeStaleTemporariesIn(job.localFolder);
            int taken = 0;
            QStringList refused;
            for (const QString &name : remote.list(job.remoteFolder)) {
                if (!name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
                    continue;
                if (!acceptableName(name)) {
                    refused << name;
                    continue;
                }
                if (++taken > kMaxPackagesPerFolder) {
                    info(QStringLiteral("В папке %1 слишком много файлов, остальные в следующий раз")
                             .arg(job.remoteFolder));
                    break;
                }
                const QString localName = localNameFor(job, name, claimed);
                if (!fetchOne(remote, job, name, localName, info))
                    continue;
                claimed << localName;
                arrived.append({job.remoteFolder, name});
                priceArrived = priceArrived || job.price;
            }
            reportRefusedNames(job.remoteFolder, refused, info);
        }
    } catch (const TransferFailure &failure) {
        info(failure.message());
        info(QStringLiteral("Получение прервано"));
        return false;
    }
    // Only now: a fetch that failed leaves everything on the server for the next one.
    for (const Arrived &a : arrived) {
        try {
            remote.remove(a.remoteFolder, a.name);
        } catch (const TransferFailure &failure) {
            info(failure.message());
        }
    }
    if (priceArrived)
        config::IniFile(settings.programSettingsFile)
            .writeDateTime(config::keys::kFtp, config::keys::kLastRefresh, QDateTime::currentDateTime());
    info(arrived.isEmpty() ? QStringLiteral("Новых файлов нет")
                           : QStringLiteral("Получено файлов: %1").arg(arrived.size()));
    return true;
}

} // namespace transfer
