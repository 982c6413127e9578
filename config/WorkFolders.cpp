/*
 * Maps each of the seven working folders to a default subfolder and a settings key in section
 * Path. It builds the folder set either from defaults under the program folder or from a settings
 * file. Every path goes through set, which stores it through withTrailingSeparator. createMissing
 * then makes any missing folder, one level deep.
 */
#include "WorkFolders.h"

#include "IniFile.h"
#include "ProgramFiles.h"
#include "SettingsKeys.h"

#include <QDir>
#include <QFileInfo>

namespace config {

namespace {

QString defaultSubfolder(WorkFolder which)
{
    switch (which) {
    case WorkFolder::Price: return QStringLiteral("IN");
    case WorkFolder::Orders: return QStringLiteral("Out");
    case WorkFolder::Invoices: return QStringLiteral("Invoice");
    case WorkFolder::References: return QStringLiteral("Reference");
    case WorkFolder::Archive: return QStringLiteral("Archiv");
    case WorkFolder::Prescriptions: return QStringLiteral("Prescription");
    case WorkFolder::Narcotics: return QStringLiteral("Outboundn");
    }
    // Reached only for a value outside the enum, which then gets an empty name.
    return {};
}

} // namespace

const std::array<WorkFolder, WorkFolders::kCount> &WorkFolders::all()
{
    static const std::array<WorkFolder, kCount> folders = {
        WorkFolder::Price,   WorkFolder::Orders,        WorkFolder::Invoices, WorkFolder::References,
        WorkFolder::Archive, WorkFolder::Prescriptions, WorkFolder::Narcotics};
    return folders;
}

QString WorkFolders::settingsKey(WorkFolder which)
{
    switch (which) {
    case WorkFolder::Price: return keys::kPrice;
    case WorkFolder::Orders: return keys::kOrder;
    case WorkFolder::Invoices: return keys::kInvoice;
    case WorkFolder::References: return keys::kReference;
    case WorkFolder::Archive: return keys::kArchiv;
    case WorkFolder::Prescriptions: return keys::kPrescription;
    case WorkFolder::Narcotics: return keys::kOutboundn;
    }
    return {};
}

void WorkFolders::set(WorkFolder which, const QString &path) { paths_[index(which)] = withTrailingSeparator(path); }

WorkFolders WorkFolders::defaults(const QString &programFolder)
{
    const QString base = withTrailingSeparator(programFolder);
    WorkFolders folders;
    for (WorkFolder which : all())
        folders.set(which, base + defaultSubfolder(which) + u'/');
    return folders;
}

WorkFolders WorkFolders::fromSettings(const config::IniFile &settings, const QString &programFolder)
{
    const WorkFolders fallback = defaults(programFolder);
    // The price folder decides everything: an absent key reads as the default price folder. If the
    // result is empty or not an existing directory, every stored path is ignored.
    const QString price = withTrailingSeparator(
        settings.readString(keys::kPath, settingsKey(WorkFolder::Price), fallback[WorkFolder::Price]));
    if (price.isEmpty() || !QFileInfo(price).isDir())
        return fallback;
    WorkFolders folders;
    folders.set(WorkFolder::Price, price);
    for (WorkFolder which : all())
        if (which != WorkFolder::Price) {
            // An empty stored folder would address files relative to wherever
            // the program was started; the default is used instead.
            const QString stored = settings.readString(keys::kPath, settingsKey(which));
            folders.set(which, stored.isEmpty() ? fallback[which] : stored);
        }
    return folders;
}

void WorkFolders::createMissing() const
{
    for (const QString &path : paths_) {
        // Empty slots and existing paths are skipped. A failed mkdir is ignored.
        if (path.isEmpty() || QFileInfo::exists(path))
            continue;
        // QDir::mkdir creates the last level only.
        QDir().mkdir(path);
    }
}

} // namespace config
