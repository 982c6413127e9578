/*
 * Lists the order template's fields in file order with their kinds and widths. Qnt keeps three
 * decimals and Price two.
 */
#include "OrderLayout.h"

#include "OrderFields.h"

namespace schema::order {

tables::FieldSpecs templateFields()
{
    using K = tables::FieldKind;
    return {{kNumZ, K::Integer, 9},   {kDateZ, K::Date},        {kCodePst, K::Integer, 10}, {kPayID, K::Integer, 9},
            {kDate, K::Date},         {kPodr, K::String, 60},   {kQnt, K::Float, 12, 3},    {kPrice, K::Float, 12, 2},
            {kPodrCD, K::Integer, 9}, {kComment, K::String, 50}};
}

} // namespace schema::order
