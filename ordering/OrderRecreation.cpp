/*
 * Writes an archived order again as a new order file. RecreateOrder checks the archive tables,
 * settings and folder first; any failure throws an OrderError ending with the same "not created"
 * text. It then opens a work copy and appends one order row per archived position in view. After
 * closing the copy, it moves it to the orders folder under a name built from the sub-customer code
 * and the archived order number. Errors from the table layer while writing are turned into
 * OrderError too.
 */
#include "OrderRecreation.h"

#include "OrderError.h"
#include "OrderWorkCopy.h"
#include "PharmacyCode.h"
#include "TableChecks.h"
#include "ViewWalk.h"

#include "schema/ArchiveLayout.h"
#include "schema/OrderFields.h"
#include "tables/Table.h"
#include "tables/TableError.h"
#include "tables/TableGuards.h"

#include <QFileInfo>

namespace ordering {

namespace {

namespace archive = schema::archive;

const QString kNotCreated = QStringLiteral("Заказ не сформирован.");

const QStringList kOrderFileFields{schema::order::kNumZ,   schema::order::kDateZ, schema::order::kCodePst,
                                   schema::order::kPayID,  schema::order::kDate,  schema::order::kPodr,
                                   schema::order::kQnt,    schema::order::kPrice, schema::order::kPodrCD,
                                   schema::order::kComment};

void checkInput(const RecreateInput &input)
{
    // An empty header table means no archived order is chosen. The header's current record is the
    // order that is recreated.
    if (!input.header || !input.header->isOpen() || input.header->isEmpty())
        throw OrderError(QStringLiteral("Не выбран заказ архива. ") + kNotCreated);
    if (!input.positions || !input.positions->isOpen())
        throw OrderError(QStringLiteral("Нет открытой таблицы позиций архива. ") + kNotCreated);
    if (input.subCustomerId == kNoPharmacyCode)
        throw OrderError(noPharmacyCodeText() + u' ' + kNotCreated);
    // Checks every field the writing reads before the work copy is opened, so a missing field
    // fails before any file is touched.
    requireFields(*input.header, {archive::kNumZ, archive::kDateZ, archive::kPodr});
    requireFields(*input.positions, {archive::kDrug, archive::kQnt, archive::kPrice});
    if (!QFileInfo(input.ordersFolder).isDir())
        throw OrderError(QStringLiteral("Не найдена папка заказов %1. ").arg(input.ordersFolder) + kNotCreated);
}

// Appends one order row per position in view; the positions' cursor stays.
int writePositions(tables::Table &order, const RecreateInput &input, int number)
{
    tables::Table &header = *input.header;
    tables::Table &positions = *input.positions;
    // The header's cursor does not move during the walk. Its date and consignee are read once and
    // copied to every row.
    const QDate orderDate = header.field(archive::kDateZ).asDate();
    const QString consignee = header.field(archive::kPodr).asString();
    const tables::Field drug = positions.field(archive::kDrug);
    const tables::Field quantity = positions.field(archive::kQnt);
    const tables::Field price = positions.field(archive::kPrice);
    int written = 0;
    tables::ControlsSuspended suspended(positions);
    forEachRowInView(positions, [&](std::uint32_t) {
        order.append();
        order.field(schema::order::kNumZ).setInteger(number);
        order.field(schema::order::kDateZ).setDate(orderDate);
        order.field(schema::order::kCodePst).setValue(drug.value());
        order.field(schema::order::kPayID).setInteger(input.markupId);
        order.field(schema::order::kDate).setValue(input.now);
        order.field(schema::order::kPodr).setString(consignee);
        order.field(schema::order::kQnt).setValue(quantity.value());
        order.field(schema::order::kPrice).setValue(price.value());
        order.field(schema::order::kPodrCD).setInteger(input.consigneeId);
        // Only the first written row carries the comment that names the order as recreated.
        order.field(schema::order::kComment).setString(written == 0 ? recreatedText(number) : QString());
        order.post();
        ++written;
    });
    return written;
}

} // namespace

QString recreatedText(int number) { return QStringLiteral("Заказ № %1 сформирован повторно").arg(number); }

RecreatedOrder RecreateOrder(const RecreateInput &input)
{
    checkInput(input);
    RecreatedOrder recreated;
    recreated.number = int(input.header->field(archive::kNumZ).asInteger());
    // The target name is fixed before writing and is reported back to the caller in the result.
    recreated.filePath = orderFileName(input.ordersFolder, input.subCustomerId, recreated.number);

    OrderWorkCopy work(input.programFolder);
    try {
        tables::Table order;
        openChecked(order, work.path(), kOrderFileFields);
        recreated.positions = writePositions(order, input, recreated.number);
        // The work copy is closed inside the try block, before it is moved. Close errors are
        // reported like write errors.
        order.close();
    } catch (const tables::TableError &e) {
        throw OrderError(QStringLiteral("Не удалось заполнить файл заказа %1: %2. ").arg(work.path(), e.message())
                         + kNotCreated);
    }
    // A failed move leaves no order file in the orders folder and is reported as an error.
    if (!work.replace(recreated.filePath))
        throw OrderError(QStringLiteral("Не удалось перенести файл заказа в %1. ").arg(recreated.filePath)
                         + kNotCreated);
    return recreated;
}

} // namespace ordering
