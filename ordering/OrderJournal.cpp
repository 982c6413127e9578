/*
 * Records an order creation in progress in a journal file in the program folder and, after a
 * cut-off, finishes or undoes it. serialize writes one key=value line per field with end=1 last,
 * and parse accepts only a file that has end=1, so a journal cut short while being written reads
 * as incomplete. RecoverOrderCreation decides through archived whether the archive grew by exactly
 * this order. It then runs finish, which puts the order file in place and clears the quantities,
 * or undo, which cuts the archive back and removes the work copy. The journal file is removed only
 * after one of them has succeeded.
 */
#include "OrderJournal.h"

#include "OrderError.h"

#include "files/FileWriteError.h"
#include "files/WholeFiles.h"
#include "tables/FileLookup.h"
#include "tables/Table.h"
#include "tables/TableError.h"
#include "tables/TableTruncate.h"

#include "schema/ArchiveLayout.h"
#include "schema/PriceFields.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>

#include <cstdio>
#include <unistd.h>

namespace ordering {

namespace {

const QString kJournal = QStringLiteral("orderN.jnl");

QByteArray serialize(const OrderJournal &j)
{
    QStringList rows;
    for (std::uint32_t r : j.rows)
        rows << QString::number(r);
    const QList<std::pair<QString, QString>> lines{
        {QStringLiteral("number"), QString::number(j.number)},
        {QStringLiteral("id"), QString::number(j.archiveId)},
        {QStringLiteral("orderFile"), j.orderFile},
        {QStringLiteral("workCopy"), j.workCopy},
        {QStringLiteral("headers"), j.headersPath},
        {QStringLiteral("headersBefore"), QString::number(j.headersBefore)},
        {QStringLiteral("positions"), j.positionsPath},
        {QStringLiteral("positionsBefore"), QString::number(j.positionsBefore)},
        {QStringLiteral("prices"), j.pricesPath},
        {QStringLiteral("rows"), rows.join(u',')},
        {QStringLiteral("end"), QStringLiteral("1")}, // a complete journal
    };
    QByteArray out;
    for (const auto &[key, value] : lines)
        out += (key + u'=' + value + u'\n').toUtf8();
    return out;
}

// False when the file is not a complete journal.
bool parse(const QByteArray &bytes, OrderJournal *j)
{
    QMap<QString, QString> v;
    for (const QByteArray &line : bytes.split('\n')) {
        // Each line is split at the first '=', so a value may hold more of them; lines without one
        // or with an empty key are ignored, and a repeated key keeps its last value.
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            v.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    if (v.value(QStringLiteral("end")) != QStringLiteral("1"))
        return false;
    // Keys that are absent read as 0 or empty.
    j->number = v.value(QStringLiteral("number")).toInt();
    j->archiveId = v.value(QStringLiteral("id")).toLongLong();
    j->orderFile = v.value(QStringLiteral("orderFile"));
    j->workCopy = v.value(QStringLiteral("workCopy"));
    j->headersPath = v.value(QStringLiteral("headers"));
    j->headersBefore = v.value(QStringLiteral("headersBefore")).toUInt();
    j->positionsPath = v.value(QStringLiteral("positions"));
    j->positionsBefore = v.value(QStringLiteral("positionsBefore")).toUInt();
    j->pricesPath = v.value(QStringLiteral("prices"));
    // An empty rows value gives no rows.
    for (const QString &r : v.value(QStringLiteral("rows")).split(u',', Qt::SkipEmptyParts))
        j->rows.push_back(r.toUInt());
    return true;
}

std::uint32_t recordsOf(const QString &path)
{
    tables::Table t(path);
    t.setReadOnly(true);
    t.open();
    return t.recordCount();
}

// The archive holds the whole order: its header row and every position.
bool archived(const OrderJournal &j)
{
    // The counts must match exactly: with headersBefore 10 and three rows, the headers must hold
    // 11 records and the positions positionsBefore + 3. Any other count, more as well as fewer,
    // means the order is not archived.
    if (recordsOf(j.headersPath) != j.headersBefore + 1
        || recordsOf(j.positionsPath) != j.positionsBefore + std::uint32_t(j.rows.size()))
        return false;
    tables::Table headers(j.headersPath);
    headers.setReadOnly(true);
    headers.open();
    // The record right after those held before must be this order's header, checked by its IDRow.
    return headers.gotoBookmark(j.headersBefore + 1)
        && headers.field(schema::archive::kIDRow).asInteger() == j.archiveId;
}

// Records that are gone or whose Zak is already empty are skipped, so clearing a second time
// changes nothing.
void clearRows(const OrderJournal &j)
{
    tables::Table prices(j.pricesPath);
    prices.open();
    const tables::Field zak = prices.field(schema::price::kZak);
    for (std::uint32_t recno : j.rows) {
        if (!prices.gotoBookmark(recno) || zak.isNull())
            continue;
        prices.edit();
        prices.field(schema::price::kZak).clear();
        prices.post();
    }
}

// True when the file is already absent.
bool removeFile(const QString &path) { return !QFileInfo::exists(path) || QFile::remove(path); }

QString finish(const OrderJournal &j)
{
    if (!QFileInfo::exists(j.orderFile)) {
        // A plain rename: the name is free, and the filled copy keeps its name until it is in place.
        if (std::rename(QFile::encodeName(j.workCopy).constData(), QFile::encodeName(j.orderFile).constData()) != 0)
            throw OrderError(QStringLiteral("Не удалось перенести файл заказа %1 в %2 при завершении прерванного "
                                            "формирования заказа № %3.")
                                 .arg(j.workCopy, j.orderFile)
                                 .arg(j.number));
    }
    // The quantities are cleared only once the order file is in place.
    clearRows(j);
    return QStringLiteral("Прерванное формирование заказа № %1 завершено: файл заказа %2, количества в заказе "
                          "очищены.")
        .arg(j.number)
        .arg(j.orderFile);
}

// Both archive tables are cut back to their counts before the order; the order file in the orders
// folder is left alone.
QString undo(const OrderJournal &j)
{
    tables::truncateTable(j.positionsPath, j.positionsBefore);
    tables::truncateTable(j.headersPath, j.headersBefore);
    if (!removeFile(j.workCopy))
        throw OrderError(QStringLiteral("Не удалось удалить незавершённый файл заказа %1.").arg(j.workCopy));
    return QStringLiteral("Прерванное формирование заказа № %1 отменено: записи архива (%2, %3) удалены, количества "
                          "в заказе сохранены.")
        .arg(j.number)
        .arg(j.headersPath, j.positionsPath);
}

} // namespace

QString orderJournalPath(const QString &programFolder) { return QDir(programFolder).filePath(kJournal); }

void OrderJournal::write(const QString &programFolder) const
{
    const QString path = orderJournalPath(programFolder);
    try {
        files::writeFile(path, serialize(*this));
    } catch (const files::FileWriteError &e) {
        throw OrderError(QStringLiteral("Не удалось записать журнал заказа %1. Заказ не сформирован. (%2)")
                             .arg(path, e.userMessage()));
    }
}

// Whether the file was removed is not reported.
void OrderJournal::remove(const QString &programFolder) { QFile::remove(orderJournalPath(programFolder)); }

QString RecoverOrderCreation(const QString &programFolder)
{
    const QString path = orderJournalPath(programFolder);
    QFile file(path);
    if (!file.exists())
        return {};
    OrderJournal j;
    if (!file.open(QIODevice::ReadOnly) || !parse(file.readAll(), &j))
        throw OrderError(QStringLiteral("Журнал заказа %1 не читается. Проверьте архив и папку заказов, затем "
                                        "удалите этот файл.")
                             .arg(path));
    file.close();
    QString done;
    try {
        // The creation is finished only when the archive is complete and a filled file exists,
        // placed or not; an archive that holds the whole order while both files are gone is
        // undone.
        done = archived(j) && (QFileInfo::exists(j.orderFile) || QFileInfo::exists(j.workCopy)) ? finish(j) : undo(j);
    } catch (const tables::TableError &e) {
        throw OrderError(QStringLiteral("Прерванное формирование заказа № %1 не удалось ни завершить, ни отменить "
                                        "(журнал %2): %3")
                             .arg(j.number)
                             .arg(path, e.userMessage()));
    }
    // The work already done is reported in the message even when the journal cannot be removed.
    if (!QFile::remove(path))
        throw OrderError(QStringLiteral("Не удалось удалить журнал заказа %1. %2").arg(path, done));
    return done;
}

} // namespace ordering
