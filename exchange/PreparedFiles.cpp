/*
 * Prepares the orders folder for a send. packagesAlreadySent finds packages with a ".sent" record.
 * CountPreparedFiles unpacks every other package as outgoing, then counts the ".dbf" files: names
 * starting with "P" are requests, whose records are listed, and all others are orders. Unpacking
 * must come first, or orders still inside a package would not be counted. sendQuestion turns the
 * counts into the question text, and preparedFileRows builds one row per ".dbf" file with its
 * record count.
 */
#include "PreparedFiles.h"

#include "FolderScan.h"
#include "PackageUnzip.h"

#include "schema/PrescriptionFields.h"
#include "tables/Table.h"

#include <QFileInfo>

namespace exchange {

namespace {

const QString kDbf = QStringLiteral(".dbf");

// Case-sensitive: "p1.dbf" counts as an order.
bool isRequest(const QString &name) { return name.startsWith(u'P'); }

// Appended to the whole package name: "Z17_.zip" has the record "Z17_.zip.sent".
const QString kSentRecord = QStringLiteral(".sent");

} // namespace

QStringList packagesAlreadySent(const QString &folder)
{
    const QString base = folderPath(folder);
    QStringList sent;
    for (const QString &name : filesByExt(base, QStringLiteral(".zip")))
        if (QFileInfo::exists(base + name + kSentRecord))
            sent << name;
    return sent;
}

bool CountPreparedFiles(const QString &folder, ExchangeFeedback &feedback, QString &requestText, int &requestCount,
                        int &orderCount)
{
    // The outputs are reset first, so they read zero and empty even when the folder holds nothing.
    requestCount = 0;
    orderCount = 0;
    requestText.clear();
    const QString base = folderPath(folder);
    // A package left by an upload that failed holds the only copy of its orders.
    unpackFolder(base, feedback, PackageOrigin::Outgoing, {}, packagesAlreadySent(base));
    for (const QString &name : filesByExt(base, kDbf)) {
        if (!isRequest(name)) {
            ++orderCount;
            continue;
        }
        ++requestCount;
        tables::Table table(base + name);
        table.setReadOnly(true);
        table.open();
        const tables::Field patient = table.field(schema::prescr::kFIO);
        const tables::Field drug = table.field(schema::prescr::kName);
        // Each record adds one line, drug before patient.
        for (table.first(); !table.eof(); table.next())
            requestText +=
                drug.asString() + QStringLiteral(", ") + patient.asString() + QStringLiteral(" ;") + kSendLineBreak;
    }
    return requestCount + orderCount > 0;
}

QString sendQuestion(const QString &requestText, int requestCount, int orderCount)
{
    QString text;
    if (requestCount > 0)
        text += requestText + kSendLineBreak + QStringLiteral("Заявок производственного отд. (")
            + QString::number(requestCount) + QStringLiteral(" шт.)") + kSendLineBreak;
    if (orderCount > 0)
        text += QStringLiteral("Заявок (") + QString::number(orderCount) + QStringLiteral(" шт.)") + kSendLineBreak;
    return text + QStringLiteral("Отправить?");
}

QList<PreparedFileRow> preparedFileRows(const QString &folder)
{
    const QString base = folderPath(folder);
    QList<PreparedFileRow> rows;
    for (const QString &name : filesByExt(base, kDbf)) {
        PreparedFileRow row;
        row.path = base + name;
        row.type = isRequest(name)  ? QStringLiteral("Рецепты")
            : name.startsWith(u'Z') ? QStringLiteral("Заявка")
                                    : QString();
        row.modified = QFileInfo(row.path).lastModified();
        tables::Table table(row.path);
        table.setReadOnly(true);
        table.open();
        // The record count comes from the opened table, so a file that cannot be opened stops the
        // listing there.
        row.records = table.recordCount();
        rows.append(row);
    }
    return rows;
}

} // namespace exchange
