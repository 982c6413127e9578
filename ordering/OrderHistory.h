#pragma once

#include <QDate>
#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace ordering {

// One archived order of a drug: its positions with that drug together.
struct DrugOrder {
    std::int64_t orderId = 0;
    int number = 0; // NumZ
    QDate date;
    double quantity = 0;
};

// What the archive holds about one drug (ArchivPos.Drug): name and maker of
// its first archived position, its orders oldest first.
struct DrugRecord {
    QString name;
    QString firm;
    std::vector<DrugOrder> orders;
};

using OrderHistory = QHash<std::int64_t, DrugRecord>;

// The orders of Archiv.dbf and ArchivPos.dbf in the archive folder dated
// `since` or later (all when `since` is invalid), for the drugs `wanted`
// takes (all when it is empty). A folder without the archive tables has no
// history; a damaged table raises its TableError.
OrderHistory readOrderHistory(const QString &archiveFolder, const QDate &since = {},
                              const std::function<bool(std::int64_t)> &wanted = {});

// The median of the quantities (the mean of the middle two for an even
// count); 0 for none.
double medianQuantity(std::vector<double> quantities);

// The quantities of a drug's orders dated `since` or later.
std::vector<double> quantitiesSince(const DrugRecord &drug, const QDate &since);

} // namespace ordering
