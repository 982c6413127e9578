/*
 * Collects the drug codes of recently archived orders in two passes. The first pass reads the
 * archive headers for the orders dated on or after `since`. The second reads the positions for
 * rows whose parent is one of those orders. Both tables are found by name regardless of letter
 * case and opened read-only. A missing table, a missing column or a kx::Error while reading gives
 * an empty set.
 */
#include "RecentOrders.h"

#include "schema/Catalogue.h"
#include "tables/FieldCodec.h"
#include "tables/FileLookup.h"
#include "tables/Table.h"

#include "errors/KxError.h"

#include "schema/ArchiveLayout.h"

#include <QFileInfo>

namespace exchange {

namespace {

const tables::FieldDef *defOf(const tables::Table &table, const QString &name)
{
    // A field absent from the schema gives null, and the caller then returns what it has gathered
    // so far.
    const int i = table.schema().indexOf(name);
    return i < 0 ? nullptr : &table.schema().fields[size_t(i)];
}

} // namespace

QSet<qint64> recentlyOrderedDrugs(const QString &archiveFolder, const QDate &since)
{
    QSet<qint64> drugs;
    const QString headersPath = tables::findFileNoCase(archiveFolder, schema::kArchive);
    const QString positionsPath = tables::findFileNoCase(archiveFolder, schema::kArchivePositions);
    if (!QFileInfo::exists(headersPath) || !QFileInfo::exists(positionsPath))
        return drugs;
    try {
        tables::Table headers(headersPath);
        headers.setReadOnly(true);
        headers.open();
        const tables::FieldDef *id = defOf(headers, schema::archive::kIDRow);
        const tables::FieldDef *date = defOf(headers, schema::archive::kDateZ);
        if (!id || !date)
            return drugs;
        QSet<qint64> orders;
        headers.forEachVisible([&](std::uint32_t) {
            const char *record = headers.recordBuffer();
            if (tables::codec::asDate(*date, record) >= since)
                orders.insert(tables::codec::asInteger(*id, record));
        });
        // With no recent order, the positions table is never opened.
        if (orders.isEmpty())
            return drugs;
        tables::Table positions(positionsPath);
        positions.setReadOnly(true);
        positions.open();
        const tables::FieldDef *parent = defOf(positions, schema::archive::kParent);
        const tables::FieldDef *drug = defOf(positions, schema::archive::kDrug);
        if (!parent || !drug)
            return drugs;
        positions.forEachVisible([&](std::uint32_t) {
            const char *record = positions.recordBuffer();
            // Positions with a null drug are skipped, so no empty value is read as a code.
            if (orders.contains(tables::codec::asInteger(*parent, record)) && !tables::codec::isNull(*drug, record))
                drugs.insert(tables::codec::asInteger(*drug, record));
        });
    } catch (const kx::Error &) {
        // Codes gathered before the failure are dropped too: the result is all or nothing.
        return {};
    }
    return drugs;
}

} // namespace exchange
