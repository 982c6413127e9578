#pragma once

#include <QDate>
#include <QSet>
#include <QString>

namespace exchange {

// The drugs (ArchivPos.Drug) of the orders archived in `archiveFolder` on
// `since` or later (Archiv.DateZ). An archive that is missing or cannot be
// read gives none: it only narrows what a refresh watches.
QSet<qint64> recentlyOrderedDrugs(const QString &archiveFolder, const QDate &since);

} // namespace exchange
