/*
 * Creates an order in fixed steps: check the input, recover any cut-off creation, open the archive
 * and pick numbers and a free file name, collect the rows, read the template mapping, and write
 * the journal. It then fills a work copy, archives the order, moves the copy into place and clears
 * the quantities. A TableError from any step becomes an OrderError whose message says what was
 * already written.
 */
#include "OrderCreation.h"

#include "ClearQuantities.h"
#include "NumberText.h"
#include "OrderArchive.h"
#include "OrderError.h"
#include "OrderFileWriter.h"
#include "OrderJournal.h"
#include "OrderMapping.h"
#include "OrderWorkCopy.h"
#include "PharmacyCode.h"
#include "TableChecks.h"
#include "ViewWalk.h"

#include "schema/Catalogue.h"
#include "tables/FileLookup.h"
#include "tables/Table.h"
#include "tables/TableError.h"
#include "tables/TableGuards.h"

#include "schema/PriceFields.h"

#include <QDir>
#include <QFileInfo>

namespace ordering {

namespace {

const QString kNotCreated = QStringLiteral("Заказ не сформирован.");

// Each check runs before anything is opened for writing, and each failure throws OrderError ending
// with kNotCreated.
void checkInput(const OrderInput &input)
{
    if (!input.prices || !input.prices->isOpen())
        throw OrderError(QStringLiteral("Нет открытой таблицы прайса. ") + kNotCreated);
    if (input.subCustomerId == kNoPharmacyCode)
        throw OrderError(noPharmacyCodeText() + u' ' + kNotCreated);
    requireFields(*input.prices,
                  {schema::price::kZak, input.priceField, schema::price::kName, schema::price::kFirm,
                   schema::price::kCntr, schema::price::kCodePst});
    if (!QFileInfo(input.ordersFolder).isDir())
        throw OrderError(QStringLiteral("Не найдена папка заказов %1. ").arg(input.ordersFolder) + kNotCreated);
}

// For example, a written header with 3 of 5 positions reports "заказ № N и 3 из 5 позиций".
QString archiveProgress(const OrderArchive &archive, int number, std::size_t positions)
{
    if (!archive.headerPosted())
        return QStringLiteral("В архив ничего не записано.");
    return QStringLiteral("В архиве (%1, %2) записан заказ № %3 и %4 из %5 позиций.")
        .arg(archive.headerPath(), archive.positionsPath())
        .arg(number)
        .arg(archive.positionsPosted())
        .arg(positions);
}

// The order file for `numbers`, or for the next number whose file is not in
// the orders folder yet: an order file there is never replaced, and its
// number is not given twice.
QString freeOrderFile(const OrderInput &input, ArchiveNumbers &numbers)
{
    // numbers.number is raised in place, so the caller gets the number whose file is free: with
    // files for 14 and 15 present, 14 becomes 16.
    constexpr int kTries = 10000;
    for (int i = 0; i < kTries; ++i, ++numbers.number) {
        const QString path = orderFileName(input.ordersFolder, input.subCustomerId, numbers.number);
        if (!tables::fileExistsNoCase(path))
            return path;
    }
    throw OrderError(QStringLiteral("В папке заказов %1 нет свободного имени файла заказа. ").arg(input.ordersFolder)
                     + kNotCreated);
}

// Opened read-only just to list the field names; nothing has been written yet, so a failure only
// stops the creation.
QStringList fieldNamesOf(const QString &path)
{
    tables::Table t(path);
    t.setReadOnly(true);
    try {
        t.open();
    } catch (const tables::TableError &e) {
        throw OrderError(QStringLiteral("Не удалось открыть шаблон заказа %1: %2. ").arg(path, e.message())
                         + kNotCreated);
    }
    return t.fieldNames();
}

} // namespace

// Collected once, so the file, the archive and the journal all list the same rows.
std::vector<std::uint32_t> orderedRows(tables::Table &prices)
{
    std::vector<std::uint32_t> rows;
    const tables::Field zak = prices.field(schema::price::kZak);
    tables::ControlsSuspended suspended(prices);
    forEachRowInView(prices, [&](std::uint32_t recno) {
        if (numberOrZero(zak) != 0)
            rows.push_back(recno);
    });
    return rows;
}

CreatedOrder CreateOrder(const OrderInput &input)
{
    checkInput(input);
    tables::Table &prices = *input.prices;
    prices.checkBrowseMode();
    // An earlier creation cut off half way is finished or undone first: its
    // numbers and quantities come before this order's.
    CreatedOrder created;
    created.recovered = RecoverOrderCreation(input.programFolder);

    OrderArchive archive(input.archiveFolder);
    ArchiveNumbers numbers = archive.nextNumbers(input.now);
    // The number may be raised here past the archive's next number, and the header is then written
    // with the raised one.
    created.filePath = freeOrderFile(input, numbers);
    created.number = numbers.number;
    created.archiveId = numbers.id;

    const std::vector<std::uint32_t> rows = orderedRows(prices);
    created.positions = int(rows.size());

    const QString templatePath = OrderWorkCopy::templateOf(input.programFolder);
    // Template and mapping problems come up before the journal exists, so a failure here leaves
    // nothing to finish or undo.
    const OrderMapping mapping = OrderMapping::read(input.programFolder, fieldNamesOf(templatePath));
    OrderWorkCopy::requireNoFilledCopy(input.programFolder);

    // From here on every change belongs to the order: the journal says how
    // to finish or undo it, should the process die before the end.
    OrderJournal journal;
    journal.number = numbers.number;
    journal.archiveId = numbers.id;
    journal.orderFile = created.filePath;
    journal.workCopy = QDir(input.programFolder).filePath(schema::kOrderWorkCopy);
    journal.headersPath = archive.headerPath();
    journal.headersBefore = archive.headerCount();
    journal.positionsPath = archive.positionsPath();
    journal.positionsBefore = archive.positionCount();
    journal.pricesPath = prices.path();
    journal.rows = rows;
    journal.write(input.programFolder);
    // A failure reported here leaves what its message says; only a creation
    // cut off without a message leaves the journal behind.
    struct JournalEnd {
        const QString &folder;
        ~JournalEnd() { OrderJournal::remove(folder); }
    } journalEnd{input.programFolder};
    OrderWorkCopy work(input.programFolder);

    try {
        // A failure while filling the order file stops before the archive is touched.
        WriteOrderFile(work.path(), mapping, input, rows, numbers.number);
    } catch (const tables::TableError &e) {
        throw OrderError(QStringLiteral("Не удалось заполнить файл заказа %1: %2. В архив ничего не записано. ")
                             .arg(work.path(), e.message())
                         + kNotCreated);
    }

    try {
        // close is inside the try, so a failure while closing is reported with the archive's
        // progress too.
        archive.ArchiveOrder(input, rows, numbers);
        archive.close();
    } catch (const tables::TableError &e) {
        throw OrderError(QStringLiteral("Не удалось записать заказ № %1 в архив: %2. %3 Файл заказа не создан, "
                                        "количества в заказе сохранены.")
                             .arg(numbers.number)
                             .arg(e.message(), archiveProgress(archive, numbers.number, rows.size())));
    }

    // The file is moved only once the archive holds the order; when the move fails, work.keep() is
    // called so the filled copy named in the message stays.
    if (!work.moveTo(created.filePath)) {
        work.keep();
        throw OrderError(QStringLiteral("Заказ № %1 записан в архив, но файл заказа не удалось перенести в %2. "
                                        "Заполненный файл заказа остался: %3. Количества в заказе сохранены.")
                             .arg(numbers.number)
                             .arg(created.filePath, work.path()));
    }

    try {
        // Runs last, so a failure here still leaves a complete order file and archive.
        ClearQuantities(prices);
    } catch (const tables::TableError &e) {
        throw OrderError(QStringLiteral("Заказ № %1 сформирован (%2), но количества в заказе не очищены: %3")
                             .arg(numbers.number)
                             .arg(created.filePath, e.message()));
    }
    return created;
}

} // namespace ordering
