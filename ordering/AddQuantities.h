#pragma once

#include <cstdint>
#include <vector>

namespace tables {
class Table;
}

namespace ordering {

struct AddedQuantity {
    std::uint32_t recno = 0;
    double quantity = 0;
    // The drug (CodePst) the record held when the quantity was chosen; 0: not checked.
    std::int64_t drug = 0;
};

// Adds each quantity to Zak of its record, also where the view's filter hides
// the record, each through an edit and a post, so that the totals and the
// views follow through the table's events as after typing. The cursor goes
// back to where it was. A record that holds another drug now (the list was
// replaced meanwhile) is left alone. Returns the number of records changed.
int AddQuantities(tables::Table &table, const std::vector<AddedQuantity> &added);

} // namespace ordering
