/*
 * Builds the field layouts of the archive's order table and its position table. Each field has a
 * name, a kind, a width and, for floats, its decimals.
 */
#include "ArchiveLayout.h"

namespace schema::archive {

using K = tables::FieldKind;

tables::FieldSpecs headerFields()
{
    return {{kIDRow, K::Integer, 10}, {kNumZ, K::Integer, 10}, {kDateZ, K::Date},      {kSumma, K::Float, 14, 2},
            {kPodr, K::String, 60},   {kYear, K::Integer, 4},  {kMonth, K::Integer, 2}};
}

tables::FieldSpecs positionFields()
{
    // Parent has the same width, 10, as the header's IDRow it refers to.
    return {{kIDRow, K::Integer, 10},  {kParent, K::Integer, 10}, {kDrug, K::Integer, 10}, {kQnt, K::Float, 12, 3},
            {kPrice, K::Float, 12, 2}, {kName, K::String, 80},    {kFirm, K::String, 40},  {kCntr, K::String, 20}};
}

} // namespace schema::archive
