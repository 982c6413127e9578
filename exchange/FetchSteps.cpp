/*
 * Runs the steps after a fetch in a fixed order. The price tables are set aside as ".old" before
 * their packages are unpacked, then the other folders are unpacked, the narcotics cleaned up and
 * the carrying refresh run. restoreOldTables runs after success and failure alike.
 */
#include "FetchSteps.h"

#include "FolderScan.h"
#include "IncomingRefresh.h"
#include "Narcotics.h"
#include "OldTables.h"
#include "PackageUnzip.h"

namespace exchange {

CarryReport processFetched(const ExchangeFolders &folders, bool fetched, const QList<int> &ids, int activeCustomerId,
                           const QString &propertiesFile, ExchangeFeedback &feedback, const PriceWatch *watch)
{
    // Only when the first id is -1 is the archive unpacked, before anything else.
    if (!ids.isEmpty() && ids.first() == -1)
        unpackFolder(folders.archive, feedback);
    CarryReport report;
    if (!fetched)
        removeFilesByExt(folders.price, QStringLiteral(".zip"), feedback);
    else
        report = renameTablesToOld(folders.price, propertiesFile, feedback);
    try {
        if (fetched)
            unpackFolder(folders.price, feedback);
        unpackFolder(folders.references, feedback);
        unpackFolder(folders.prescriptions, feedback);
        unpackFolder(folders.narcotics, feedback);
        ClearNarcotics(folders.narcotics, activeCustomerId, feedback);
        unpackFolder(folders.invoices, feedback);
        unpackFolder(folders.program, feedback);
        report.append(RefreshIncomingTables(folders.price, propertiesFile, feedback, watch));
    } catch (...) {
        restoreOldTables(folders.price, feedback);
        throw;
    }
    restoreOldTables(folders.price, feedback);
    return report;
}

} // namespace exchange
