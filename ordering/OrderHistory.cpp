/*
 * Gathers, per drug code, the archived orders that contain that drug, from the archive's header
 * and position tables. readHeaders first maps each header's IDRow to its number and date, keeping
 * only dated headers not before since. readOrderHistory then walks the positions, skipping drugs
 * that wanted rejects and positions whose parent header was not kept, and merges the positions of
 * one order and drug into a single DrugOrder. Each drug's orders are sorted by date at the end.
 * medianQuantity and quantitiesSince compute over one DrugRecord's orders.
 */
#include "OrderHistory.h"

#include "schema/Catalogue.h"
#include "tables/FileLookup.h"
#include "tables/Table.h"

#include "schema/ArchiveLayout.h"

#include <QFileInfo>

#include <algorithm>

namespace ordering {

namespace {

struct OrderHeader {
    int number = 0;
    QDate date;
};

// The date of every order by its IDRow: DateZ, else Year and Month.
QHash<std::int64_t, OrderHeader> readHeaders(const QString &path, const QDate &since)
{
    QHash<std::int64_t, OrderHeader> headers;
    tables::Table table(path);
    table.setReadOnly(true);
    table.open();
    const tables::Field id = table.field(schema::archive::kIDRow);
    const tables::Field number = table.findField(schema::archive::kNumZ);
    const tables::Field date = table.findField(schema::archive::kDateZ);
    const tables::Field year = table.findField(schema::archive::kYear);
    const tables::Field month = table.findField(schema::archive::kMonth);
    table.forEachVisible([&](std::uint32_t) {
        QDate day = date.isValid() ? date.asDate() : QDate();
        // Without a usable DateZ, Year and Month give the first day of that month.
        if (!day.isValid() && year.isValid() && month.isValid())
            day = QDate(int(year.asInteger()), int(month.asInteger()), 1);
        // Headers with no date at all are dropped. A date built from Year and Month counts as the
        // first of the month, so a since past the first of a month drops that month's orders dated
        // that way.
        if (!day.isValid() || (since.isValid() && day < since))
            return;
        // A repeated IDRow keeps the last header read.
        headers.insert(id.asInteger(), {number.isValid() ? int(number.asInteger()) : 0, day});
    });
    return headers;
}

} // namespace

OrderHistory readOrderHistory(const QString &archiveFolder, const QDate &since,
                              const std::function<bool(std::int64_t)> &wanted)
{
    OrderHistory history;
    const QString headerPath = tables::findFileNoCase(archiveFolder, schema::kArchive);
    const QString positionPath = tables::findFileNoCase(archiveFolder, schema::kArchivePositions);
    // If either table is missing, the result is an empty history, not an error.
    if (!QFileInfo(headerPath).isFile() || !QFileInfo(positionPath).isFile())
        return history;
    const QHash<std::int64_t, OrderHeader> headers = readHeaders(headerPath, since);
    if (headers.isEmpty())
        return history;

    tables::Table positions(positionPath);
    positions.setReadOnly(true);
    positions.open();
    const tables::Field parent = positions.field(schema::archive::kParent);
    const tables::Field drug = positions.field(schema::archive::kDrug);
    const tables::Field quantity = positions.field(schema::archive::kQnt);
    const tables::Field name = positions.findField(schema::archive::kName);
    const tables::Field firm = positions.findField(schema::archive::kFirm);
    positions.forEachVisible([&](std::uint32_t) {
        const std::int64_t code = drug.asInteger();
        if (wanted && !wanted(code))
            return;
        const auto header = headers.constFind(parent.asInteger());
        // Positions whose header was filtered out by since, was undated or is absent are skipped.
        if (header == headers.cend())
            return;
        auto record = history.find(code);
        if (record == history.end()) {
            record = history.insert(code, {});
            if (name.isValid())
                record->name = name.asString().trimmed();
            if (firm.isValid())
                record->firm = firm.asString().trimmed();
        }
        // An order's positions of one drug count as one order.
        std::vector<DrugOrder> &orders = record->orders;
        const std::int64_t orderId = header.key();
        // Positions of 3 and 2 of the same drug in one order give one DrugOrder of 5.
        auto same = std::find_if(orders.rbegin(), orders.rend(),
                                 [orderId](const DrugOrder &order) { return order.orderId == orderId; });
        if (same != orders.rend())
            same->quantity += quantity.asFloat();
        else
            orders.push_back({orderId, header->number, header->date, quantity.asFloat()});
    });
    // stable_sort keeps the walk order among orders of the same date.
    for (DrugRecord &record : history)
        std::stable_sort(record.orders.begin(), record.orders.end(),
                         [](const DrugOrder &a, const DrugOrder &b) { return a.date < b.date; });
    return history;
}

// Taken by value because nth_element reorders it. For {4,1,3,2}, middle is 2 and nth_element puts
// 3 there; the largest of the two before it is 2, so the median is 2.5. For {5,1,3} the median is
// 3.
double medianQuantity(std::vector<double> quantities)
{
    if (quantities.empty())
        return 0;
    const std::size_t middle = quantities.size() / 2;
    std::nth_element(quantities.begin(), quantities.begin() + std::ptrdiff_t(middle), quantities.end());
    const double upper = quantities[middle];
    if (quantities.size() % 2 == 1)
        return upper;
    const double lower = *std::max_element(quantities.begin(), quantities.begin() + std::ptrdiff_t(middle));
    return (lower + upper) / 2;
}

std::vector<double> quantitiesSince(const DrugRecord &drug, const QDate &since)
{
    std::vector<double> quantities;
    for (const DrugOrder &order : drug.orders)
        if (!since.isValid() || order.date >= since)
            quantities.push_back(order.quantity);
    return quantities;
}

} // namespace ordering
