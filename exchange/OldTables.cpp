/*
 * Manages the ".old" copies of the price tables around a fetch. renameTablesToOld turns every
 * table into ".old" before new tables arrive, refreshTable carries values from each copy and
 * removes it, and restoreOldTables puts back the copies that no new table replaced. Both
 * renameTablesToOld and recoverPriceFolder call finishInterruptedRefreshes first, so a copy left
 * by a cut-off refresh is carried from before anything can rename onto it. A copy whose refresh
 * fails is moved aside by keepOldAside under a timestamped ".old.bak" name.
 */
#include "OldTables.h"

#include "ExchangeError.h"
#include "ExchangeFeedback.h"
#include "FolderScan.h"
#include "IncomingRefresh.h"

#include "errors/KxError.h"
#include "tables/RestructureRecovery.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace exchange {

namespace {
const QString kRenameFailed = QStringLiteral("Не удаётся переименовать файл ");
const QString kKeptExtension = QStringLiteral(".old.bak");

// For example, "/p/Price.dbf" with ".old" gives "/p/Price.old". The path is rebuilt from the
// folder and the complete base name, so inner dots are kept.
QString withExtension(const QString &path, const QString &extension)
{
    const QFileInfo info(path);
    return info.path() + u'/' + info.completeBaseName() + extension;
}
} // namespace

QString keepOldAside(const QString &oldPath)
{
    const QFileInfo info(oldPath);
    // The timestamp has a resolution of one second, so the loop below appends "_2", "_3" and so on
    // until the name is free.
    const QString stem = info.path() + u'/' + info.completeBaseName() + u'_'
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString kept = stem + kKeptExtension;
    for (int n = 2; QFileInfo::exists(kept); ++n)
        kept = stem + u'_' + QString::number(n) + kKeptExtension;
    // When the rename fails, ExchangeError is thrown and the copy stays under its ".old" name.
    if (!QFile::rename(oldPath, kept))
        throw ExchangeError(kRenameFailed + QDir::toNativeSeparators(oldPath));
    return kept;
}

CarryReport finishInterruptedRefreshes(const QString &priceFolder, const QString &propertiesFile,
                                       ExchangeFeedback &feedback)
{
    CarryReport report;
    const QString folder = folderPath(priceFolder);
    // A restructure cut off by a kill first: its work files are no tables to rename.
    for (const QString &done : tables::recoverRestructures(folder))
        feedback.setStatusText(done);
    for (const QString &name : filesByExt(folder, QStringLiteral(".dbf"))) {
        // folderPath's result is joined directly with the file name, so it already ends in a
        // separator.
        const QString oldPath = oldTablePath(folder + name);
        if (!QFileInfo::exists(oldPath))
            continue;
        try {
            // FillEmpty keeps values entered into the table since the interrupted refresh began.
            report.append(refreshTable(folder, name, propertiesFile, feedback, CarryMode::FillEmpty));
        } catch (const std::exception &error) {
            QString where;
            // The nested try covers a failed keepOldAside. Its message then replaces the "kept as"
            // note, the ".old" file stays, and it is tried again on the next run.
            try {
                where = QStringLiteral("Копия сохранена как ") + QDir::toNativeSeparators(keepOldAside(oldPath));
            } catch (const std::exception &renameError) {
                where = QString::fromUtf8(renameError.what());
            }
            feedback.showMessage(
                QStringLiteral("Не удалось перенести введённые значения из прерванного обновления таблицы %1: %2. %3")
                    .arg(QDir::toNativeSeparators(folder + name), kx::userMessage(error), where));
        }
    }
    return report;
}

CarryReport recoverPriceFolder(const QString &priceFolder, const QString &propertiesFile, ExchangeFeedback &feedback)
{
    CarryReport report = finishInterruptedRefreshes(priceFolder, propertiesFile, feedback);
    restoreOldTables(priceFolder, feedback);
    return report;
}

CarryReport renameTablesToOld(const QString &priceFolder, const QString &propertiesFile, ExchangeFeedback &feedback)
{
    // Run first, so every ".old" still present is carried from and removed before the tables are
    // renamed onto that name.
    const CarryReport report = finishInterruptedRefreshes(priceFolder, propertiesFile, feedback);
    // QFile::rename never replaces an existing file: a ".old" that could not
    // be removed keeps its table from being renamed, and is kept itself.
    forEachFileByExt(priceFolder, QStringLiteral(".dbf"), feedback, kRenameFailed,
                     [](const QString &path) { QFile::rename(path, withExtension(path, QStringLiteral(".old"))); });
    return report;
}

void restoreOldTables(const QString &priceFolder, ExchangeFeedback &feedback)
{
    // The reverse of the rename before a fetch. QFile::rename does not overwrite, so a ".old"
    // whose ".dbf" arrived stays where it is.
    forEachFileByExt(priceFolder, QStringLiteral(".old"), feedback, kRenameFailed,
                     [](const QString &path) { QFile::rename(path, withExtension(path, QStringLiteral(".dbf"))); });
}

} // namespace exchange
