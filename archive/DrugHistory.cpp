/*
 * Buckets order quantities into a drug's twelve-month history and maps each archived order id to
 * its month index, year * 12 + month - 1, read from Year and Month or else from the order date.
 */
#include "DrugHistory.h"
#include "schema/ArchiveLayout.h"

#include "tables/Table.h"
#include "tables/TableGuards.h"

namespace archive {

void DrugHistory::add(int year, int month, double quantity)
{
    const int last = lastMonth.year() * 12 + lastMonth.month() - 1;
    // With lastMonth in March of year Y, last is 12Y + 2; December of Y - 1 is 12Y - 1, three
    // months back, giving index 8; the same month gives 11; twelve months back gives -1 and is
    // dropped.
    const int index = kMonths - 1 - (last - (year * 12 + month - 1));
    if (index >= 0 && index < kMonths)
        quantities[std::size_t(index)] += quantity;
}

void OrderMonths::load(tables::Table &archive)
{
    months_.clear();
    const tables::Field id = archive.findField(schema::archive::kIDRow);
    const tables::Field year = archive.findField(schema::archive::kYear);
    const tables::Field month = archive.findField(schema::archive::kMonth);
    const tables::Field date = archive.findField(schema::archive::kDateZ);
    // Year and Month as the window filters by them; the order date where they are missing.
    const bool byFields = year.isValid() && month.isValid();
    if (!id.isValid() || (!byFields && !date.isValid()))
        return;
    tables::ControlsSuspended suspended(archive);
    const tables::Bookmark place = archive.bookmark();
    for (archive.first(); !archive.eof(); archive.next()) {
        const QDate day = byFields ? QDate(int(year.asInteger()), int(month.asInteger()), 1) : date.asDate();
        // Rows with an invalid date are skipped; a later row with the same id replaces the earlier
        // month.
        if (day.isValid())
            months_.insert(id.asInteger(), day.year() * 12 + day.month() - 1);
    }
    if (place)
        archive.gotoBookmark(place);
}

} // namespace archive
