#include "ClearQuantities.h"
#include "schema/PriceFields.h"

#include "ViewWalk.h"

#include "tables/Table.h"
#include "tables/TableGuards.h"

namespace ordering {

int ClearQuantities(tables::Table &table, std::vector<ClearedQuantity> *cleared)
{
    table.checkBrowseMode();
    tables::ControlsSuspended suspended(table);
    const tables::Bookmark saved = table.bookmark();
    // The rows in view are taken once, before any of them can leave it. A
    // row whose quantity is empty already is left alone: there is nothing to
    // clear, and a whole price list is mostly such rows.
    std::vector<std::uint32_t> rows;
    const tables::Field zak = table.field(schema::price::kZak);
    forEachRowInView(table, [&](std::uint32_t recno) {
        if (!zak.isNull())
            rows.push_back(recno);
    });
    int count = 0;
    for (std::uint32_t recno : rows) {
        if (!table.gotoBookmark(recno))
            continue;
        const QVariant was = zak.value();
        table.edit();
        table.field(schema::price::kZak).clear();
        table.post();
        if (cleared)
            cleared->push_back({recno, was});
        ++count;
    }
    if (!table.gotoBookmark(saved))
        table.first();
    return count;
}

int RestoreQuantities(tables::Table &table, const std::vector<ClearedQuantity> &cleared)
{
    // The rows left the order's view when they were cleared.
    return changeRowsOutsideTheView(
        table, cleared, [](const ClearedQuantity &row) { return row.recno; },
        [&](const ClearedQuantity &row) {
            if (!table.field(schema::price::kZak).isNull())
                return false;
            table.edit();
            table.field(schema::price::kZak).setValue(row.zak);
            table.post();
            return true;
        });
}

} // namespace ordering
