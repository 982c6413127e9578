/*
 * Adds each chosen quantity to its record's Zak. changeRowsOutsideTheView gets each row's record
 * number and an edit step, and that step returns whether the row counts as changed.
 */
#include "AddQuantities.h"
#include "schema/PriceFields.h"

#include "NumberText.h"
#include "ViewWalk.h"

#include "tables/Table.h"

namespace ordering {

int AddQuantities(tables::Table &table, const std::vector<AddedQuantity> &added)
{
    return changeRowsOutsideTheView(
        table, added, [](const AddedQuantity &row) { return row.recno; },
        [&](const AddedQuantity &row) {
            // A zero or negative quantity changes nothing and is not counted.
            if (row.quantity <= 0)
                return false;
            // When the table has no CodePst field, findField gives an invalid field, so the drug
            // is not checked, just as with drug 0.
            if (const tables::Field code = table.findField(schema::price::kCodePst);
                row.drug != 0 && code.isValid() && code.asInteger() != row.drug)
                return false;
            const double was = numberOrZero(table.field(schema::price::kZak));
            table.edit();
            table.field(schema::price::kZak).setFloat(was + row.quantity);
            table.post();
            return true;
        });
}

} // namespace ordering
