#pragma once

#include "CarryReport.h"

#include <QString>

namespace exchange {

class ExchangeFeedback;

// A ".old" copy beside its table was left by an interrupted refresh: the
// refresh is finished (CarryMode::FillEmpty, so values entered since stay)
// and the copy goes. A refresh that cannot be finished (an engine or
// settings error) keeps its copy aside under a dated name (keepOldAside),
// says so in a message naming it, and does not stop the others: a later
// fetch must not fail on the same copy again. Run at program start, before
// any window opens a table, and before every fetch.
CarryReport finishInterruptedRefreshes(const QString &priceFolder, const QString &propertiesFile,
                                       ExchangeFeedback &feedback);

// Before a fetch: every ".dbf" table of the price folder becomes ".old". A
// ".old" already beside a table is first carried from
// (finishInterruptedRefreshes), never overwritten. A table that cannot be renamed stays and is named
// in the status line. Returns what the finished refreshes report.
CarryReport renameTablesToOld(const QString &priceFolder, const QString &propertiesFile, ExchangeFeedback &feedback);

// Program start: interrupted refreshes finished, then the tables of which
// only the ".old" copy is left put back in service.
CarryReport recoverPriceFolder(const QString &priceFolder, const QString &propertiesFile, ExchangeFeedback &feedback);

// Moves a ".old" copy out of the refresh's way: base name + "_" + date and
// time + ".old.bak" beside it, which no loop of the exchange takes up.
// Returns the new path; ExchangeError when it cannot be renamed.
QString keepOldAside(const QString &oldPath);

// After the refresh: every ".old" left (no new copy arrived) becomes ".dbf"
// again; one whose ".dbf" exists stays and is named in the status line.
void restoreOldTables(const QString &priceFolder, ExchangeFeedback &feedback);

} // namespace exchange
