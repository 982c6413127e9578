/*
 * Derives how a price row is drawn. rowFactsOf reads the date, the new-arrival flag, the quantity
 * and the stock of the table's current row. rowStyle then applies the colour rules in order, so a
 * later rule overwrites an earlier colour. NearDateLimit computes the 180-day boundary once, for
 * use across many rows.
 */
#include "RowStyle.h"
#include "schema/PriceFields.h"

#include "NumberText.h"

#include "tables/Table.h"

namespace ordering {

RowFacts rowFactsOf(tables::Table &table)
{
    RowFacts row;
    const tables::Field gdate = table.findField(schema::price::kGDate);
    row.hasGdate = gdate.isValid();
    if (gdate.isValid() && !gdate.isNull())
        row.gdate = gdate.asDate();
    const tables::Field newFlag = table.findField(schema::price::kNewFlg);
    if (newFlag.isValid() && !newFlag.isNull())
        row.newFlag = int(newFlag.asInteger());
    row.quantity = numberOrZero(table.findField(schema::price::kZak));
    row.available = numberOrZero(table.findField(schema::price::kQnt));
    return row;
}

NearDateLimit::NearDateLimit(const QDateTime &now)
{
    // Example: at 15:30 the limit is 15:30 on day 180, and that day's midnight comes before it, so
    // the day counts as near; at exactly 00:00 it does not.
    const QDateTime limit = now.addDays(180);
    lastDay_ = limit.date();
    lastDayIsNear_ = QDateTime(lastDay_, QTime(0, 0)) < limit;
}

RowStyle rowStyle(const RowFacts &row, const QDateTime &now) { return rowStyle(row, NearDateLimit(now)); }

RowStyle rowStyle(const RowFacts &row, const NearDateLimit &near)
{
    RowStyle style;
    // A table without GDATE never turns green; an empty date counts as the earliest date and is
    // therefore always near.
    if (row.hasGdate && (!row.gdate || near.isNear(*row.gdate)))
        style.text = QColor(0, 128, 0);
    if (row.newFlag == 1)
        style.text = QColor(0, 0, 255);
    if (row.quantity != 0) {
        style.background = QColor(0, 255, 255);
        style.bold = true;
    }
    if (row.available < row.quantity)
        style.text = QColor(255, 0, 0);
    return style;
}

RowStyle selectedStyle(RowStyle style, const QColor &highlight, const QColor &highlightText)
{
    style.background = highlight;
    style.text = highlightText;
    return style;
}

} // namespace ordering
