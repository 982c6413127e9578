/*
 * Builds a TransferSettings from two INI files in one folder. The library's own file supplies
 * server, account, remote folders and time-outs; the program's KXOrders.ini then supplies the
 * working folders through config::WorkFolders. The same file also finds that folder, from an
 * environment variable or from the loaded library's own path. Values are normalised as they are
 * read: folders get a trailing separator, remote folders lose leading slashes, and numbers are
 * clamped.
 */
#include "TransferSettings.h"

#include "TransferFailure.h"

#include "config/IniFile.h"
#include "config/PasswordScrambler.h"
#include "config/ProgramFiles.h"
#include "config/SettingsKeys.h"
#include "config/WorkFolders.h"

#include <QFileInfo>

#include <dlfcn.h>

namespace transfer {

namespace keys = config::keys;

namespace {

// INI section naming the remote folders.
const QString kRemote = QStringLiteral("Folders");
// INI section of the time-outs and MinRate.
const QString kTimeouts = QStringLiteral("Timeouts");
// Upper bound of every time-out: ten minutes.
constexpr int kMaxTimeoutSeconds = 600;
// MinRate ceiling: 1 MiB a second.
constexpr int kMaxMinRate = 1 << 20;

QString remoteFolder(const config::IniFile &ini, const QString &key, const QString &fallback)
{
    QString folder = ini.readString(kRemote, key, fallback).trimmed();
    // Leading slashes go, so the folder stays relative to the server root: " /price" becomes
    // "price/", "//a/b" becomes "a/b/".
    while (folder.startsWith(u'/'))
        folder.remove(0, 1);
    return config::withTrailingSeparator(folder);
}

int timeout(const config::IniFile &ini, const QString &key, int fallback)
{
    // Clamped into 1..600: 0 or a negative value becomes 1, and 900 becomes 600.
    return qBound(1, ini.readInteger(kTimeouts, key, fallback), kMaxTimeoutSeconds);
}

} // namespace

QString libraryFolder()
{
    Dl_info info{};
    // dladdr on one of the library's own functions names the shared object that holds it; the
    // result is empty when it cannot.
    if (dladdr(reinterpret_cast<void *>(&libraryFolder), &info) == 0 || info.dli_fname == nullptr)
        return {};
    return config::withTrailingSeparator(QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath());
}

QString settingsFolder()
{
    const QString named = qEnvironmentVariable(keys::kProgramFolderVariable);
    // A variable that is set but empty counts as unset.
    return named.isEmpty() ? libraryFolder() : config::withTrailingSeparator(named);
}

TransferSettings readTransferSettings(const QString &folder)
{
    const QString base = config::withTrailingSeparator(folder);
    const QString ownFile = base + kSettingsFileName;
    // Checked first, so a missing file is reported as its own error.
    if (!QFileInfo::exists(ownFile))
        throw TransferFailure(QStringLiteral("Не найден файл настроек обмена %1").arg(ownFile));
    const config::IniFile ini(ownFile);
    TransferSettings s;
    s.url = config::withTrailingSeparator(ini.readString(keys::kServer, keys::kServerUrl).trimmed());
    if (s.url.isEmpty())
        throw TransferFailure(QStringLiteral("В файле %1 не указан адрес сервера (Server/URL)").arg(ownFile));
    s.user = ini.readString(keys::kServer, keys::kServerUser);
    // The file stores the password scrambled; it is decoded here so the struct holds it plain.
    s.password = config::plainPasswordFromStored(ini.readString(keys::kServer, keys::kServerPassword));
    s.caFile = ini.readString(keys::kServer, QStringLiteral("CAFile"));
    s.knownHostsFile = ini.readString(keys::kServer, QStringLiteral("KnownHosts")).trimmed();
    // The default name, like any relative one, is resolved against the settings folder.
    if (s.knownHostsFile.isEmpty())
        s.knownHostsFile = QStringLiteral("known_hosts");
    if (QFileInfo(s.knownHostsFile).isRelative())
        s.knownHostsFile = base + s.knownHostsFile;
    // The fallback is the folder used when the key is absent, e.g. "price" becomes "price/".
    s.remotePrice = remoteFolder(ini, QStringLiteral("Price"), QStringLiteral("price"));
    s.remoteReferences = remoteFolder(ini, QStringLiteral("References"), QStringLiteral("reference"));
    s.remotePrescriptions = remoteFolder(ini, QStringLiteral("Prescriptions"), QStringLiteral("prescription"));
    s.remoteNarcotics = remoteFolder(ini, QStringLiteral("Narcotics"), QStringLiteral("narcotics"));
    s.remoteInvoices = remoteFolder(ini, QStringLiteral("Invoices"), QStringLiteral("invoice"));
    s.remoteArchive = remoteFolder(ini, QStringLiteral("Archive"), QStringLiteral("archive"));
    s.remoteProgram = remoteFolder(ini, QStringLiteral("Program"), QStringLiteral("program"));
    s.remoteIncoming = remoteFolder(ini, QStringLiteral("Incoming"), QStringLiteral("incoming"));
    // Each call passes the struct's default as the fallback, so missing keys keep 10, 20 and 30
    // seconds.
    s.connectTimeoutSeconds = timeout(ini, QStringLiteral("Connect"), s.connectTimeoutSeconds);
    s.responseTimeoutSeconds = timeout(ini, QStringLiteral("Response"), s.responseTimeoutSeconds);
    s.stallTimeoutSeconds = timeout(ini, QStringLiteral("Stall"), s.stallTimeoutSeconds);
    // Bytes a second, clamped to 1..1048576; a missing key keeps 1024.
    s.minRate = qBound(1, ini.readInteger(kTimeouts, QStringLiteral("MinRate"), s.minRate), kMaxMinRate);

    // The working folders by the program's own rule.
    s.programFolder = base;
    s.programSettingsFile = base + QStringLiteral("KXOrders.ini");
    // The working folders come from the program's own settings file, resolved against the same
    // base folder.
    const config::WorkFolders folders = config::WorkFolders::fromSettings(config::IniFile(s.programSettingsFile), base);
    using config::WorkFolder;
    s.priceFolder = folders[WorkFolder::Price];
    s.ordersFolder = folders[WorkFolder::Orders];
    s.invoicesFolder = folders[WorkFolder::Invoices];
    s.referencesFolder = folders[WorkFolder::References];
    s.archiveFolder = folders[WorkFolder::Archive];
    s.prescriptionsFolder = folders[WorkFolder::Prescriptions];
    s.narcoticsFolder = folders[WorkFolder::Narcotics];
    return s;
}

} // namespace transfer
