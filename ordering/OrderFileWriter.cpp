/*
 * Copies the ordered price rows into a freshly opened order table, one appended and posted row per
 * entry of orderedRows. resolveFills works out once, before any row, which order fields get a
 * value and where each value comes from. The loop then makes each price record current through
 * withRecord and assigns every resolved field from that record or from the order input. The
 * message is handed out across rows in kCommentChunk pieces, so its remainder is state carried
 * from row to row. A price record that can no longer be read stops the write with TableError.
 */
#include "OrderFileWriter.h"

#include "OrderAssociation.h"
#include "OrderInput.h"
#include "OrderMapping.h"
#include "ViewWalk.h"

#include "tables/Table.h"
#include "tables/TableError.h"
#include "tables/TableGuards.h"

#include <QLocale>
#include <QVariant>

namespace ordering {

namespace {

using Source = OrderAssociation::Source;

// One order field and its source; from is the price-table field that is read for PriceTableField
// and Price.
struct FieldFill {
    tables::Field target;
    Source source = Source::Nothing;
    tables::Field from; // the price-table field, for PriceTableField
};

// Fields whose mapping yields Nothing are left out, and a PriceTableField naming a field the price
// table lacks is turned into Nothing, so the row loop never looks up a name.
std::vector<FieldFill> resolveFills(tables::Table &order, tables::Table &prices, const QString &priceField,
                                    const OrderMapping &mapping)
{
    std::vector<FieldFill> fills;
    for (int i = 0; i < int(order.schema().fields.size()); ++i) {
        FieldFill fill;
        fill.target = order.field(i);
        const OrderAssociation a = mapping.of(fill.target.name());
        fill.source = a.source;
        if (a.source == Source::PriceTableField) {
            fill.from = prices.findField(a.field);
            if (!fill.from.isValid())
                fill.source = Source::Nothing;
        } else if (a.source == Source::Price) {
            fill.from = prices.field(priceField);
        }
        if (fill.source != Source::Nothing)
            fills.push_back(fill);
    }
    return fills;
}

// The engine converts values to the field's type; a date into a text field
// becomes the user's short date and time.
void assign(tables::Field field, const QVariant &value)
{
    if (field.kind() == tables::FieldKind::String && value.typeId() == QMetaType::QDateTime)
        field.setString(QLocale().toString(value.toDateTime(), QLocale::ShortFormat));
    else
        field.setValue(value);
}

} // namespace

void WriteOrderFile(const QString &path, const OrderMapping &mapping, const OrderInput &input,
                    const std::vector<std::uint32_t> &orderedRows, int orderNumber)
{
    tables::Table order(path);
    order.open();
    tables::Table &prices = *input.prices;
    const std::vector<FieldFill> fills = resolveFills(order, prices, input.priceField, mapping);
    const QString numberText = QString::number(orderNumber);
    // A copy that the rows consume as they take it: with a 120-character message and one Comment
    // field, the first three rows get 50, 50 and 20 characters and the rest get nothing.
    QString comment = input.message;
    tables::ControlsSuspended suspended(prices);

    for (std::uint32_t recno : orderedRows) {
        order.append();
        // The fields are read while withRecord has the record current; read is false when the
        // record could not be reached.
        const bool read = prices.withRecord(recno, [&] {
            for (const FieldFill &fill : fills) {
                const tables::Field &target = fill.target;
                switch (fill.source) {
                case Source::PriceTableField:
                case Source::Price: assign(target, fill.from.value()); break;
                case Source::OrderNumber: assign(target, numberText); break;
                case Source::Date: assign(target, input.now); break;
                case Source::Consignee: assign(target, input.consignee); break;
                case Source::ConsigneeId: assign(target, input.consigneeId); break;
                case Source::MarkupId: assign(target, input.markupId); break;
                case Source::Comment:
                    if (!comment.isEmpty()) {
                        assign(target, comment.left(kCommentChunk));
                        comment = comment.mid(kCommentChunk);
                    }
                    break;
                case Source::Nothing: break;
                }
            }
        });
        if (!read)
            throw tables::TableError(QStringLiteral("Record %1 of %2 is gone").arg(recno).arg(prices.path()));
        order.post();
    }
    order.close();
}

} // namespace ordering
