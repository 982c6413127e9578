#pragma once

#include <QDate>
#include <QString>

namespace demo {

// Writers of the demo installation's tables; each takes the full path of the
// file to create. Distributor tables carry no code page mark (code page 866),
// as the distributor sends them.
// `nextList`: the distributor's next list, where some of the first drugs
// (those the demo archive orders) cost more or less.
void writePriceTable(const QString &path, int rows, unsigned seed, const QDate &today, bool nextList = false);
void writeNarcoticsPriceTable(const QString &path, const QDate &today);
void writeNarcoticsCustomers(const QString &path);
void writeSubCustomers(const QString &path);
void writeWorkScheme(const QString &path);
void writeMakers(const QString &path);
void writeCountries(const QString &path);
void writeInvoice(const QString &path, const QString &pricePath, int number, const QDate &date);
// Sixteen archived orders over the last seven months up to yesterday, most of
// them of the same twenty drugs of the list, two drugs the list lacks.
void writeArchive(const QString &archivePath, const QString &positionsPath, const QString &pricePath,
                  const QDate &today);
void writeOrderTemplate(const QString &path);
// With a price list, its drugs of a known composition join the table under
// their CodePst (found in "Найти:" by what they contain).
void writePharmCom(const QString &pharmComPath, const QString &componentNamesPath, const QString &pricePath = {});
// prescr.dbf in the folder with one prescription sent a week before `today`.
void writePrescriptions(const QString &folder, const QDate &today);

} // namespace demo
