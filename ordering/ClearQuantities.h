#pragma once

#include <QVariant>

#include <cstdint>
#include <vector>

namespace tables {
class Table;
}

namespace ordering {

// A quantity as it was before it was cleared.
struct ClearedQuantity {
    std::uint32_t recno = 0;
    QVariant zak;
};

// Empties Zak on every row in view, each row once: a cleared row that leaves
// the view (filter "Zak<>0") neither skips nor repeats another. Every row with
// a quantity (0 included) is edited and posted, so the totals follow through
// the table's events; rows already empty are not touched. The cursor goes
// back to the row it was on, or to the first row. Returns the number of rows
// cleared; `cleared` (when given) receives what each held.
int ClearQuantities(tables::Table &table, std::vector<ClearedQuantity> *cleared = nullptr);

// Gives cleared quantities back, each to its record while that record's
// quantity is still empty (one typed since stays), also to records the
// view's filter hides. Returns the number of rows given back.
int RestoreQuantities(tables::Table &table, const std::vector<ClearedQuantity> &cleared);

} // namespace ordering
