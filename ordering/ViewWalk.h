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
// comes back to where it was, the filter too when a change fails. Returns how
// many rows were posted.
template <typename Rows, typename RecnoOf, typename Change>
int changeRowsOutsideTheView(tables::Table &table, const Rows &rows, RecnoOf &&recnoOf, Change &&change)
{
    table.checkBrowseMode();
    tables::ControlsSuspended suspended(table);
    tables::ViewSetAside aside(table);
    int count = 0;
    for (const auto &row : rows)
        if (table.gotoBookmark(recnoOf(row)) && change(row))
            ++count;
    aside.restore();
    return count;
}

} // namespace ordering
