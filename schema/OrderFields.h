#pragma once

#include <QString>

// The fields of the order template (order.dbf) that the re-creation of an
// order from the archive writes by name; the template may hold more.
namespace schema::order {

inline const QString kNumZ = QStringLiteral("NumZ");
inline const QString kDateZ = QStringLiteral("DateZ");
inline const QString kCodePst = QStringLiteral("CodePst");
inline const QString kPayID = QStringLiteral("PayID");
inline const QString kDate = QStringLiteral("Date");
inline const QString kPodr = QStringLiteral("Podr");
inline const QString kQnt = QStringLiteral("Qnt");
inline const QString kPrice = QStringLiteral("Price");
inline const QString kPodrCD = QStringLiteral("PodrCD");
inline const QString kComment = QStringLiteral("Comment");

} // namespace schema::order
