#include "AddQuantities.h"
#include "schema/PriceFields.h"

#include "NumberText.h"

#include "tables/Table.h"
#include "tables/TableGuards.h"

namespace ordering {

int AddQuantities(tables::Table &table, const std::vector<AddedQuantity> &added)
{
    table.checkBrowseMode();
    tables::ControlsSuspended suspended(table);
    const tables::Bookmark saved = table.bookmark();
    // The order's view shows only rows with a quantity: the new ones are hidden until they have one.
    const bool filtered = table.isFiltered();
    table.setFiltered(false);
    int count = 0;
    for (const AddedQuantity &row : added) {
        if (row.quantity <= 0 || !table.gotoBookmark(row.recno))
            continue;
        if (const tables::Field code = table.findField(u"CodePst");
            row.drug != 0 && code.isValid() && code.asInteger() != row.drug)
            continue;
        const double was = numberOrZero(table.field(schema::price::kZak));
        table.edit();
        table.field(schema::price::kZak).setFloat(was + row.quantity);
        table.post();
        ++count;
    }
    table.setFiltered(filtered);
    if (!table.gotoBookmark(saved))
        table.first();
    return count;
}

} // namespace ordering
