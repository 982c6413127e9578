/*
 * Opens the archive's header and position tables for one order, refusing them when a field is
 * missing or the header counts more records than the file holds. It derives the next header id and
 * yearly number from the last header. It then appends one header and one position per ordered
 * price row, copying each position's values from its price record through withRecord. The posted
 * counters record how far the writing got, so a failure message can report it.
 */
#include "OrderArchive.h"
#include "schema/ArchiveLayout.h"
#include "schema/PriceFields.h"

#include "NumberText.h"
#include "OrderError.h"
#include "OrderInput.h"
#include "Rounding.h"
#include "TableChecks.h"
#include "ViewWalk.h"

#include "schema/Catalogue.h"
#include "tables/FileLookup.h"
#include "tables/TableError.h"
#include "tables/TableGuards.h"

namespace ordering {

namespace {

const QStringList kHeaderFields{schema::archive::kIDRow, schema::archive::kNumZ, schema::archive::kDateZ,
                                schema::archive::kSumma, schema::archive::kPodr, schema::archive::kYear,
                                schema::archive::kMonth};
const QStringList kPositionFields{schema::archive::kIDRow, schema::archive::kParent, schema::archive::kPrice,
                                  schema::archive::kQnt,   schema::archive::kName,   schema::archive::kFirm,
                                  schema::archive::kCntr,  schema::archive::kDrug};

// A header that counts more records than the file holds: records were lost.
void requireWhole(tables::Table &table)
{
    // storedCount is what the file's header claims and recordCount what the table reads. With a
    // header of 120 and a file of 118, the last IDRow read could be lower than one already given
    // out.
    const std::uint32_t promised = table.file()->header().storedCount;
    if (promised > table.recordCount())
        throw OrderError(QStringLiteral("Таблица архива %1 повреждена: в заголовке %2 записей, в файле %3. Номер "
                                        "заказа по ней мог бы повториться. Восстановите таблицу из резервной копии. "
                                        "Заказ не сформирован.")
                             .arg(table.path())
                             .arg(promised)
                             .arg(table.recordCount()));
}

// Returns 0 for an empty table, so that the first position written after it gets id 1.
std::int64_t lastId(tables::Table &table)
{
    table.last();
    if (table.isEmpty())
        return 0;
    return table.field(schema::archive::kIDRow).asInteger();
}

} // namespace

OrderArchive::OrderArchive(const QString &archiveFolder)
{
    openChecked(headers_, tables::findFileNoCase(archiveFolder, schema::kArchive), kHeaderFields);
    openChecked(positions_, tables::findFileNoCase(archiveFolder, schema::kArchivePositions), kPositionFields);
    requireWhole(headers_);
    requireWhole(positions_);
}

// Both values come from the last header: IDRow plus 1, and NumZ plus 1 while its DateZ falls in
// now's year. With IDRow 57 and NumZ 12 from last year, this gives id 58 and number 1. An empty
// archive keeps 1 and 1.
ArchiveNumbers OrderArchive::nextNumbers(const QDateTime &now)
{
    ArchiveNumbers next;
    headers_.last();
    if (!headers_.isEmpty()) {
        next.id = headers_.field(schema::archive::kIDRow).asInteger() + 1;
        const bool sameYear = headers_.field(schema::archive::kDateZ).asDate().year() == now.date().year();
        next.number = sameYear ? int(headers_.field(schema::archive::kNumZ).asInteger()) + 1 : 1;
    }
    return next;
}

namespace {

// Rounds to cents after every addition. For example, Zak 3 at 12.50 and then Zak 2 at 4.10 give
// 37.50, then 45.70.
double archivedSum(tables::Table &prices, const QString &priceField, const std::vector<std::uint32_t> &rows)
{
    // The positions archived, not the window's running sum: in the new
    // arrivals view the order holds fewer rows than the sum counts.
    const tables::Field price = prices.field(priceField);
    const tables::Field zak = prices.field(schema::price::kZak);
    tables::ControlsSuspended suspended(prices);
    double sum = 0;
    for (std::uint32_t recno : rows)
        prices.withRecord(recno, [&] { sum = roundToCents(sum + numberOrZero(zak) * numberOrZero(price)); });
    return sum;
}

} // namespace

// The header goes first, with its sum, so that headerPosted tells whether the order row exists
// even when a position fails later.
void OrderArchive::ArchiveOrder(const OrderInput &input, const std::vector<std::uint32_t> &orderedRows,
                                const ArchiveNumbers &numbers)
{
    const double sum = archivedSum(*input.prices, input.priceField, orderedRows);
    headers_.append();
    headers_.field(schema::archive::kIDRow).setInteger(numbers.id);
    headers_.field(schema::archive::kNumZ).setInteger(numbers.number);
    headers_.field(schema::archive::kDateZ).setDate(input.now.date());
    headers_.field(schema::archive::kSumma).setFloat(sum);
    headers_.field(schema::archive::kPodr).setString(input.consignee);
    headers_.field(schema::archive::kYear).setInteger(input.now.date().year());
    headers_.field(schema::archive::kMonth).setInteger(input.now.date().month());
    headers_.post();
    // Set right after the post, so a failure among the positions still reports the header as
    // written.
    headerPosted_ = true;

    tables::Table &prices = *input.prices;
    // The fields are looked up once; inside the loop, withRecord moves the price table to each
    // record, and these same fields read that record.
    const tables::Field price = prices.field(input.priceField);
    const tables::Field zak = prices.field(schema::price::kZak);
    const tables::Field name = prices.field(schema::price::kName);
    const tables::Field firm = prices.field(schema::price::kFirm);
    const tables::Field country = prices.field(schema::price::kCntr);
    const tables::Field drug = prices.field(schema::price::kCodePst);
    tables::Field posId = positions_.field(schema::archive::kIDRow);
    tables::Field parent = positions_.field(schema::archive::kParent);
    tables::Field posPrice = positions_.field(schema::archive::kPrice);
    tables::Field posQnt = positions_.field(schema::archive::kQnt);
    tables::Field posName = positions_.field(schema::archive::kName);
    tables::Field posFirm = positions_.field(schema::archive::kFirm);
    tables::Field posCountry = positions_.field(schema::archive::kCntr);
    tables::Field posDrug = positions_.field(schema::archive::kDrug);

    // Position ids continue from the last position's IDRow, apart from the header id; a last id of
    // 340 gives 341, 342 and so on.
    std::int64_t id = lastId(positions_);
    tables::ControlsSuspended suspended(prices);
    for (std::uint32_t recno : orderedRows) {
        // The row is appended before the price record is read; when the record is gone, TableError
        // is thrown before this row is posted.
        positions_.append();
        const bool read = prices.withRecord(recno, [&] {
            posId.setInteger(++id);
            parent.setInteger(numbers.id);
            posPrice.setValue(price.value());
            posQnt.setValue(zak.value());
            posName.setValue(name.value());
            posFirm.setValue(firm.value());
            posCountry.setValue(country.value());
            posDrug.setValue(drug.value());
        });
        if (!read)
            throw tables::TableError(QStringLiteral("Record %1 of %2 is gone").arg(recno).arg(prices.path()));
        positions_.post();
        // Counted after each post, so on failure it equals the positions actually written.
        ++positionsPosted_;
    }
}

void OrderArchive::close()
{
    headers_.close();
    positions_.close();
}

} // namespace ordering
