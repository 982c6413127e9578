#include "PriceLayout.h"

#include "PriceFields.h"

namespace schema::price {

using K = tables::FieldKind;

tables::FieldSpecs fields(int priceColumns)
{
    tables::FieldSpecs specs = {{kIDRow, K::Integer, 10}, {kName, K::String, 80},     {kFirm, K::String, 40},
                                {kCntr, K::String, 20},   {kCodePst, K::Integer, 10}, {kQnt, K::Integer, 10}};
    for (int step = 1; step <= priceColumns; ++step)
        specs.push_back({priceColumn(step), K::Float, 12, 2});
    specs.push_back({kConstA, K::Float, 12, 4});
    specs.push_back({kConstB, K::Float, 12, 4});
    specs.push_back({kNewFlg, K::Integer, 1});
    specs.push_back({kGDate, K::Date});
    specs.push_back(orderedQuantityField());
    return specs;
}

tables::FieldSpec orderedQuantityField() { return {kZak, K::Float, 18, 8, 'N'}; }

} // namespace schema::price
