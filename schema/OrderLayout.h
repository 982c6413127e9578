#pragma once

#include "tables/FieldDef.h"

// The order template (order.dbf) as the distributor delivers it with the
// program: the demo and the benchmarks create it with this layout.
namespace schema::order {

constexpr int kTemplateLevel = 4;
tables::FieldSpecs templateFields();

} // namespace schema::order
