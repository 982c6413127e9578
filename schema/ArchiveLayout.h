#pragma once

#include "tables/FieldDef.h"

#include <QString>

// Archiv.dbf (one record an order) and ArchivPos.dbf (one record a position,
// Parent = the order's IDRow): their field names, and the layout the demo and
// the benchmarks create them with.
namespace schema::archive {

inline const QString kIDRow = QStringLiteral("IDRow");
inline const QString kNumZ = QStringLiteral("NumZ");
inline const QString kDateZ = QStringLiteral("DateZ");
inline const QString kSumma = QStringLiteral("Summa");
inline const QString kPodr = QStringLiteral("Podr");
inline const QString kYear = QStringLiteral("Year");
inline const QString kMonth = QStringLiteral("Month");

inline const QString kParent = QStringLiteral("Parent");
inline const QString kDrug = QStringLiteral("Drug");
inline const QString kQnt = QStringLiteral("Qnt");
inline const QString kPrice = QStringLiteral("Price");
inline const QString kName = QStringLiteral("Name");
inline const QString kFirm = QStringLiteral("Firm");
inline const QString kCntr = QStringLiteral("Cntr");

// The index tags the archive window adds to ArchivPos.dbf: on kParent (an
// order's positions) and on kDrug (a drug's history).
inline const QString kDetailTag = QStringLiteral("Detail");
inline const QString kStatistTag = QStringLiteral("Statist");

// Level 4, written with the tables' default code page.
constexpr int kLevel = 4;
tables::FieldSpecs headerFields();
tables::FieldSpecs positionFields();

} // namespace schema::archive
