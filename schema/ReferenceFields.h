#pragma once

#include <QString>

// Field names of the distributor's reference tables beside the price list.

// SubCustomer.dbf: the consignees; the first record is the pharmacy itself.
namespace schema::subcustomer {
inline const QString kIDRow = QStringLiteral("IDRow");
inline const QString kName = QStringLiteral("Name");
// True for a consignee whose packages are fetched.
inline const QString kParentGet = QStringLiteral("ParentGet");
} // namespace schema::subcustomer

// WorkScheme.dbf: the markups, one a record.
namespace schema::markups {
inline const QString kIDRow = QStringLiteral("IDRow");
inline const QString kProcent = QStringLiteral("Procent");
} // namespace schema::markups

// CustomerN.dbf: which consignee may receive narcotics.
namespace schema::narcotics {
// A consignee's IDRow.
inline const QString kID = QStringLiteral("ID");
// 1: narcotics allowed.
inline const QString kValue1 = QStringLiteral("Value1");
} // namespace schema::narcotics
