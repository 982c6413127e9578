#pragma once

#include "tables/Table.h"

namespace ordering {

// Calls `visit(recno)` for every row in view, in view order, with the
// table's fields reading that row; the cursor does not move.
template <typename Visit> void forEachRowInView(tables::Table &table, Visit &&visit)
{
    table.forEachVisible([&](std::uint32_t recno) { visit(recno); });
}

} // namespace ordering
