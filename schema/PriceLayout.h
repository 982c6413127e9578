#pragma once

#include "tables/FieldDef.h"

// The layout of a price list as the distributor sends it, which the demo
// and the table tool's generator create their lists with.
namespace schema::price {

constexpr int kLevel = 4;

// IDRow, Name, Firm, Cntr, CodePst, Qnt, Price1 to Price`priceColumns`,
// ConstA, ConstB, NewFlg, GDATE and Zak.
tables::FieldSpecs fields(int priceColumns);

// Zak as the order window adds it to a list without it.
tables::FieldSpec orderedQuantityField();

} // namespace schema::price
