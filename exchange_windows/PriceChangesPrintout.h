#pragma once

#include "exchange/PriceChanges.h"

#include <QStringList>

namespace printing {
class Printer;
}

namespace exchange_windows {

// One printed or listed line of the changes: a group's title (its count in
// it) or a drug with its cells.
struct PriceChangeLine {
    bool title = false;
    QStringList cells; // title: one; a drug: name, firm, was, is, percent
};

// The lines of the window and the printout, group by group; empty groups are
// left out.
QList<PriceChangeLine> priceChangeLines(const exchange::PriceChanges &changes);

// "Обновление прайса 13.12.2026 12:00, цены по колонке «Цена 3». Изменений: 4,
// новинок в прайсе: 20"; `priceCaption` names the price column as the user knows it.
QString priceChangesSummary(const exchange::PriceChanges &changes, const QString &priceCaption);

// Prints the list: the summary, then the lines, ruled columns, over as many
// pages as it needs.
void printPriceChanges(printing::Printer &printer, const exchange::PriceChanges &changes, const QString &priceCaption);

} // namespace exchange_windows
