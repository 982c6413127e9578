#pragma once

#include <QString>

// Field names of the price lists (price.dbf, PriceN.dbf) and of the
// reference tables keyed the same way (SubCustomer.dbf, WorkScheme.dbf).
namespace schema::price {

// The record's key, the distributor's number for it.
inline const QString kIDRow = QStringLiteral("IDRow");
// The quantity the pharmacy orders, the one field the program writes.
inline const QString kZak = QStringLiteral("Zak");

} // namespace schema::price
