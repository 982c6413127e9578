/*
 * Carries the values entered into a price table from its ".old" copy into the freshly delivered
 * table, then deletes the copy. refreshTable finds both files, checks the settings file and the
 * key columns, and passes the work to carry. carry opens the old copy through OldTableReader and
 * takes one of two paths: it restructures the new table with a planned CarryTransfer applied
 * during the rewrite, or it runs a CarryTransfer over the table as it stands. After the carry, the
 * report list and the price change list are written before the ".old" file is removed, so a
 * failure in either leaves the copy in place. RefreshIncomingTables first finishes any restructure
 * that was cut off, then refreshes each ".dbf" file of the folder.
 */
#include "IncomingRefresh.h"

#include "CarryColumns.h"
#include "CarryTransfer.h"
#include "ExchangeFeedback.h"
#include "FileSync.h"
#include "FolderScan.h"
#include "OldTableReader.h"
#include "OldTables.h"

#include "config/IniFile.h"
#include "schema/Catalogue.h"
#include "tables/FileLookup.h"
#include "tables/RestructureRecovery.h"
#include "tables/Table.h"
#include "tables/TableCreate.h"
#include "tables/TableError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <optional>

namespace exchange {

namespace {

// Appended to the complete base name, and the name is looked up without regard to letter case, so
// "PRICE.OLD" is found for "price.dbf".
const QString kOldExtension = QStringLiteral(".old");

// Carried columns the new table lacks, with the old column's name and type
// and the engine's default size. True when the table needs restructuring.
bool addMissingColumns(tables::Table &oldTable, tables::Table &newTable, const QStringList &carried,
                       tables::FieldSpecs *fields)
{
    *fields = tables::fieldSpecsOf(newTable);
    bool added = false;
    for (const QString &name : carried) {
        if (newTable.hasField(name))
            continue;
        // carry has already checked that the old copy has every carried column, so this lookup is
        // only done for a field that exists.
        const tables::Field old = oldTable.field(name);
        fields->push_back({old.name(), old.kind(), 0, 0});
        added = true;
    }
    return added;
}

// The carry's report, plus the price changes, which are set only when a watch was given and the
// transfer recorded a valid change time.
struct Carried {
    CarryReport report;
    std::optional<PriceChanges> changes;
};

Carried carry(const QString &tablePath, const QString &oldPath, const CarryColumns &columns, const QString &tableName,
              ExchangeFeedback &feedback, CarryMode mode, const PriceWatch *watch)
{
    OldTableReader oldCopy(oldPath);
    tables::Table &oldTable = oldCopy.table();
    // When the old copy lacks any carried column, an empty Carried comes back: no value is
    // carried, and refreshTable goes on as if there were nothing to carry, including the removal
    // of the ".old" file.
    for (const QString &name : columns.carried)
        if (!oldTable.hasField(name))
            return {};

    Carried result;
    // Copies the changes only with a watch and a valid `when`. A transfer that saw no change
    // therefore leaves result.changes empty, and refreshTable then writes no change list.
    const auto keepChanges = [&](const CarryTransfer &transfer) {
        if (watch && transfer.changes().when.isValid())
            result.changes = transfer.changes();
    };
    // Opened first so that its field list can be read and the transfer can be planned against it.
    auto newTable = std::make_unique<tables::Table>(tablePath);
    newTable->open();
    tables::FieldSpecs fields;
    if (addMissingColumns(oldTable, *newTable, columns.carried, &fields)) {
        // The values are found first and written into the restructured copy
        // as it is made: the table is written once.
        std::optional<CarryTransfer> planned;
        // When canPlan is false the plan is dropped, the restructure gets no transfer, and the
        // values are carried afterwards on the reopened table.
        planned.emplace(oldTable, *newTable, columns, tableName, mode, watch);
        if (planned->canPlan())
            planned->plan(feedback);
        else
            planned.reset();
        // Closed before restructureTable rewrites the files at tablePath.
        newTable->close();
        feedback.setStatusText(QStringLiteral("Обновляю структуру таблицы..."));
        feedback.keepResponsive();
        // restructureTable returns the path of the copy it leaves behind, and that copy is deleted
        // at once.
        const QString kept = tables::restructureTable(tablePath, fields, nullptr, planned ? &*planned : nullptr);
        tables::removeTableFiles(kept);
        if (planned) {
            // The restructure synced the table and its index; the renames remain.
            syncFolder(tablePath);
            feedback.setStatusText(QStringLiteral("Информация перенесена - ") + tableName);
            result.report = planned->planned();
            keepChanges(*planned);
            return result;
        }
        // Reopened because the restructure replaced the files the earlier Table object had open.
        newTable = std::make_unique<tables::Table>(tablePath);
        newTable->open();
    }
    // The path without a restructure, and also the path after a restructure whose transfer could
    // not be planned.
    CarryTransfer transfer(oldTable, *newTable, columns, tableName, mode, watch);
    result.report = transfer.run(feedback);
    keepChanges(transfer);
    // Closed before syncTableFiles, so the written table is on disk before refreshTable removes
    // the ".old" file.
    newTable->close();
    syncTableFiles(tablePath);
    feedback.setStatusText(QStringLiteral("Информация перенесена - ") + tableName);
    return result;
}

} // namespace

// For example, "/p/Price.dbf" looks up "Price.old" in "/p" without regard to case.
// completeBaseName drops only the last suffix, so "a.b.dbf" gives "a.b.old".
QString oldTablePath(const QString &tablePath)
{
    const QFileInfo info(tablePath);
    return tables::findFileNoCase(info.path(), info.completeBaseName() + kOldExtension);
}

CarryReport refreshTable(const QString &priceFolder, const QString &tableName, const QString &propertiesFile,
                         ExchangeFeedback &feedback, CarryMode mode, const PriceWatch *watch)
{
    // Resolved without regard to case, so the caller's spelling of the name need not match the
    // file's.
    const QString tablePath = tables::findFileNoCase(folderPath(priceFolder), tableName);
    const QString oldPath = oldTablePath(tablePath);
    // With no ".old" copy the table is left untouched and the report is empty.
    if (!QFileInfo(oldPath).isFile())
        return {};
    CarryReport report;
    // Without the keys nothing can be carried, and deleting the copy would
    // lose every value entered: it is kept for the administrator instead.
    const auto keepAside = [&](const QString &why) {
        const QString kept = keepOldAside(oldPath);
        feedback.showMessage(QStringLiteral("Введённые значения таблицы %1 не перенесены: %2. Прежняя таблица "
                                            "сохранена как %3")
                                 .arg(QDir::toNativeSeparators(tablePath), why, QDir::toNativeSeparators(kept)));
        return report;
    };
    // A non-empty damage text means the settings file is damaged. It is checked before the columns
    // are read, so a damaged file is never taken to mean "no keys".
    if (const QString damage = config::IniFile(propertiesFile).damage(); !damage.isEmpty())
        return keepAside(
            QStringLiteral("файл настроек %1 повреждён (%2)").arg(QDir::toNativeSeparators(propertiesFile), damage));
    const CarryColumns columns = readCarryColumns(propertiesFile, tableName);
    // Only the case of carried columns without keys is kept aside. When both lists are empty, the
    // flow goes on to canCarry and then to the removal of the copy.
    if (columns.keys.isEmpty() && !columns.carried.isEmpty())
        return keepAside(QStringLiteral("нет ключевых полей для %1 в properties.ini").arg(tableName));
    std::optional<PriceChanges> changes;
    if (columns.canCarry()) {
        Carried carried = carry(tablePath, oldPath, columns, tableName, feedback, mode, watch);
        report = carried.report;
        changes = std::move(carried.changes);
    }
    // An empty result means no list file was written. The status line counts the dropped values
    // and the hints about prices that changed notably.
    const QString list = writeReportFile(tablePath, report);
    if (!list.isEmpty()) {
        report.reportFiles.append(list);
        feedback.setStatusText(QStringLiteral("Не перенесено значений: %1, цена заметно изменилась: %2 (список: %3)")
                                   .arg(report.dropped.size())
                                   .arg(report.hints.size())
                                   .arg(QDir::toNativeSeparators(list)));
    }
    if (changes) {
        // Written before the old copy goes: a failure keeps it, as for the list above.
        changes->notCarried = report.dropped;
        writePriceChanges(priceChangesPath(tablePath), *changes);
        feedback.setStatusText(priceChangesStatus(*changes));
    }
    // A failed removal is only reported. The ".old" file stays, and finishInterruptedRefreshes
    // treats it as an interrupted refresh on its next run.
    if (!QFile::remove(oldPath))
        feedback.setStatusText(QStringLiteral("Не удаётся удалить файл ") + QDir::toNativeSeparators(oldPath));
    return report;
}

CarryReport RefreshIncomingTables(const QString &priceFolder, const QString &propertiesFile, ExchangeFeedback &feedback,
                                  const PriceWatch *watch)
{
    // A restructure cut off by a kill is finished or rolled back first, its work files removed.
    for (const QString &done : tables::recoverRestructures(folderPath(priceFolder)))
        feedback.setStatusText(done);
    CarryReport report;
    // Each table runs in Overwrite mode. The watch is passed only for the file whose name equals
    // schema::kPrice, ignoring case. An exception from one table ends the loop, and later tables
    // keep their ".old" copies for finishInterruptedRefreshes.
    for (const QString &name : filesByExt(priceFolder, QStringLiteral(".dbf")))
        report.append(refreshTable(priceFolder, name, propertiesFile, feedback, CarryMode::Overwrite,
                                   name.compare(schema::kPrice, Qt::CaseInsensitive) == 0 ? watch : nullptr));
    return report;
}

} // namespace exchange
