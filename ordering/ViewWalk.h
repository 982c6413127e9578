#pragma once

#include "tables/Table.h"
#include "tables/TableGuards.h"

namespace ordering {

// Calls `visit(recno)` for every row in view, in view order, with the
// table's fields reading that row; the cursor does not move.
template <typename Visit> void forEachRowInView(tables::Table &table, Visit &&visit)
{
    table.forEachVisible([&](std::uint32_t recno) { visit(recno); });
}

// Calls `change()` on each record of `rows` (`recnoOf(row)` names it) with the
// view's filter off, since the order's view hides rows without a quantity;
// `change(row)` says whether it posted. Controls stay suspended and the cursor
// comes back to where it was. Returns how many rows were posted.
template <typename Rows, typename RecnoOf, typename Change>
int changeRowsOutsideTheView(tables::Table &table, const Rows &rows, RecnoOf &&recnoOf, Change &&change)
{
    table.checkBrowseMode();
    tables::ControlsSuspended suspended(table);
    const tables::Bookmark saved = table.bookmark();
    const bool filtered = table.isFiltered();
    table.setFiltered(false);
    int count = 0;
    for (const auto &row : rows)
        if (table.gotoBookmark(recnoOf(row)) && change(row))
            ++count;
    table.setFiltered(filtered);
    if (!table.gotoBookmark(saved))
        table.first();
    return count;
}

} // namespace ordering
