/*
 * Turns a CarryReport into text in three forms. droppedLine gives one tab-separated line per
 * dropped value for a tool's output. droppedValuesMessage gives a short user message that shows at
 * most kDroppedShown dropped values, counts the rest and names the files in reportFiles.
 * writeReportFile writes a file beside the table listing every dropped value and every price hint,
 * or removes an earlier one when the report is empty.
 */
#include "CarryReport.h"

#include "files/WholeFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace exchange {

namespace {
const QString kReportSuffix = QStringLiteral("_перенос.txt");
} // namespace

// The table name comes first here; the report file's lines leave it out because the file sits
// beside its table.
QString droppedLine(const DroppedValue &dropped)
{
    return QStringList{dropped.table, dropped.key, dropped.name, dropped.value}.join(u'\t');
}

QString droppedValuesMessage(const CarryReport &report)
{
    if (report.dropped.isEmpty())
        return {};
    QStringList lines;
    lines << QStringLiteral("В новом прайс-листе не нашлось записей для введённых значений (%1):")
                 .arg(report.dropped.size());
    for (const DroppedValue &d : report.dropped.mid(0, kDroppedShown)) {
        // A table without a Name column shows its file name in place of the drug.
        const QString drug = d.name.isEmpty() ? d.table : d.name;
        lines << QStringLiteral("%1 (ключ %2): %3").arg(drug, d.key, d.value);
    }
    // With 25 dropped values and kDroppedShown at 20, twenty lines are shown, then one line
    // counting the other 5.
    if (report.dropped.size() > kDroppedShown)
        lines << QStringLiteral("и ещё %1").arg(report.dropped.size() - kDroppedShown);
    if (!report.reportFiles.isEmpty())
        lines << QStringLiteral("Полный список: ")
                + QDir::toNativeSeparators(report.reportFiles.join(QStringLiteral(", ")));
    return lines.join(u'\n');
}

QString writeReportFile(const QString &tablePath, const CarryReport &report)
{
    const QFileInfo table(tablePath);
    // For "/data/price.dbf" the list is "/data/price" plus the suffix; completeBaseName keeps
    // everything before the last dot.
    const QString path = table.path() + u'/' + table.completeBaseName() + kReportSuffix;
    // With nothing to report, an earlier list is removed so it cannot pass for this refresh's; the
    // result of the removal is not checked.
    if (report.dropped.isEmpty() && report.hints.isEmpty()) {
        QFile::remove(path);
        return {};
    }
    QString text;
    if (!report.dropped.isEmpty()) {
        text += QStringLiteral("Не перенесены в новую таблицу %1 (в ней нет такой записи): %2\n")
                    .arg(table.fileName())
                    .arg(report.dropped.size());
        text += QStringLiteral("Ключ\tНаименование\tЗначение\n");
        for (const DroppedValue &d : report.dropped)
            text += d.key + u'\t' + d.name + u'\t' + d.value + u'\n';
    }
    if (!report.hints.isEmpty()) {
        if (!text.isEmpty())
            text += u'\n';
        text += QStringLiteral("Перенесены на записи, у которых цена изменилась более чем на %1%: %2\n")
                    .arg(qRound(kPriceHintMargin * 100))
                    .arg(report.hints.size());
        text += QStringLiteral("Ключ\tНаименование\tЗначение\tПоле цены\tБыло\tСтало\n");
        for (const PriceHint &h : report.hints)
            text += QStringList{h.carried.key,
                                h.carried.name,
                                h.carried.value,
                                h.priceField,
                                QString::number(h.oldPrice, 'f', 2),
                                QString::number(h.newPrice, 'f', 2)}
                        .join(u'\t')
                + u'\n';
    }
    // The list is written as UTF-8, not in the tables' code page.
    files::writeFile(path, text.toUtf8());
    return path;
}

} // namespace exchange
