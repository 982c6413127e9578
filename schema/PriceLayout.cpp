/*
 * Builds a price list layout: fixed leading fields, a variable run of price columns, then fixed
 * trailing fields ending with Zak.
 */
#include "PriceLayout.h"

#include "PriceFields.h"

namespace schema::price {

using K = tables::FieldKind;

tables::FieldSpecs fields(int priceColumns)
{
    tables::FieldSpecs layout = {{kIDRow, K::Integer, 10}, {kName, K::String, 80},     {kFirm, K::String, 40},
                                 {kCntr, K::String, 20},   {kCodePst, K::Integer, 10}, {kQnt, K::Integer, 10}};
    // Example: priceColumns 3 yields Price1, Price2, Price3. Zero or a negative count yields none.
    for (int step = 1; step <= priceColumns; ++step)
        layout.push_back({priceColumn(step), K::Float, 12, 2});
    layout.push_back({kConstA, K::Float, 12, 4});
    layout.push_back({kConstB, K::Float, 12, 4});
    layout.push_back({kNewFlg, K::Integer, 1});
    layout.push_back({kGDate, K::Date});
    // The same spec that orderedQuantityField gives the order window, so both places agree on Zak.
    layout.push_back(orderedQuantityField());
    return layout;
}

tables::FieldSpec orderedQuantityField() { return {kZak, K::Float, 18, 8, 'N'}; }

} // namespace schema::price
