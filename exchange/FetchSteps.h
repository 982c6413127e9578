#pragma once

#include "CarryReport.h"
#include "PriceChanges.h"

#include <QList>
#include <QString>

namespace exchange {

class ExchangeFeedback;

// The folders a transfer touches: the seven working folders and the program
// folder, each ending with '/'.
struct ExchangeFolders {
    QString price, orders, invoices, references, archive, prescriptions, narcotics, program;
};

// What follows the library's fetch, up to the table menus: the archive folder
// unpacked for the single id -1; with `fetched` the price tables renamed to
// ".old" and the price packages unpacked, otherwise the price packages
// deleted unopened; the other folders unpacked, the narcotics cleaned up, the
// entered values carried into the new tables. The previous tables of which
// no new copy arrived are put back also when a step fails, so the previous
// price list stays in service; the failure then goes on to the caller.
// Returns what the refresh could not carry (an interrupted refresh finished
// first included). With a watch, the refresh of the price list notes its
// changes (RefreshIncomingTables).
CarryReport processFetched(const ExchangeFolders &folders, bool fetched, const QList<int> &ids, int activeCustomerId,
                           const QString &propertiesFile, ExchangeFeedback &feedback,
                           const PriceWatch *watch = nullptr);

} // namespace exchange
