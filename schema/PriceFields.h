#pragma once

#include <QString>

// Field names of the price lists (price.dbf, PriceN.dbf).
namespace schema::price {

// The record's key, the distributor's number for it.
inline const QString kIDRow = QStringLiteral("IDRow");
// The quantity the pharmacy orders, the one field the program writes.
inline const QString kZak = QStringLiteral("Zak");

// The drug: its name (key of the index tag kNameTag), maker, country and the
// distributor's code for it.
inline const QString kName = QStringLiteral("Name");
inline const QString kFirm = QStringLiteral("Firm");
inline const QString kCntr = QStringLiteral("Cntr");
inline const QString kCodePst = QStringLiteral("CodePst");
// The quantity in stock.
inline const QString kQnt = QStringLiteral("Qnt");
// The shown markup is (price - ConstB) / ConstA.
inline const QString kConstA = QStringLiteral("ConstA");
inline const QString kConstB = QStringLiteral("ConstB");
// 1 for a new arrival.
inline const QString kNewFlg = QStringLiteral("NewFlg");
inline const QString kGDate = QStringLiteral("GDATE");

// One price column a markup step: "Price" and the step, Price1, Price2, ...
inline const QString kPricePrefix = QStringLiteral("Price");
inline QString priceColumn(int step) { return kPricePrefix + QString::number(step); }

// The production index's tag over kName.
inline const QString kNameTag = QStringLiteral("Name");

// The markup the order window shows, calculated and never stored.
inline const QString kExtra = QStringLiteral("Extra");

} // namespace schema::price
