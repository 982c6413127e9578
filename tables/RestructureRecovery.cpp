/*
 * Recovers the files of a table whose restructure was cut off by checking which of the table, its
 * "_1" work files and its "_N" kept copies exist in the table's folder. recoverRestructure picks
 * one of three cases. With no table but a work table and a kept copy, the work files are renamed
 * into place. With both a table and a work table, the work files are deleted, along with any kept
 * copy that is a hard link to the live table. With a table and only a work index, the index is
 * moved into place, marked for rebuilding and the table is opened once. It returns a status text
 * or an empty string, and a failed rename or removal throws TableError. recoverRestructures
 * gathers candidate table names from a folder's .dbf and .mdx files and runs the recovery on each.
 */
#include "RestructureRecovery.h"

#include "FileLookup.h"
#include "MdxFile.h"
#include "Table.h"
#include "TableError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <sys/stat.h>

namespace tables {

namespace {

// Builds base name + suffix + extension in the table's folder and resolves it through
// findFileNoCase: for "stock.dbf", "_1" and ".dbf" give "stock_1.dbf".
QString sibling(const QFileInfo &table, const QString &suffix, const QString &extension)
{
    return findFileNoCase(table.path(), table.completeBaseName() + suffix + extension);
}

// True only when both paths can be stat'ed and share device and inode, so two names of one
// hard-linked file compare equal; a missing file gives false.
bool sameFile(const QString &a, const QString &b)
{
    struct stat sa {};
    struct stat sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
        && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// std::rename replaces an existing target on POSIX systems, which the recovery relies on to put
// work files over the table's own names.
void renameOver(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw TableError(TableErrorKind::Io, to, QStringLiteral("%1 cannot be renamed to %2").arg(from, to));
}

// An absent file is not an error, so optional work files can be passed without checking them
// first.
void remove(const QString &file)
{
    if (QFileInfo::exists(file) && !QFile::remove(file))
        throw TableError(TableErrorKind::Io, file, QStringLiteral("%1 cannot be removed").arg(file));
}

// The "_N" copy (N >= 2) kept by an earlier restructure, if any.
QString keptCopy(const QFileInfo &table)
{
    // Tries "_2" up to "_99" and returns the first that exists; an empty string when there is
    // none.
    for (int n = 2; n < 100; ++n) {
        const QString kept = sibling(table, QStringLiteral("_%1").arg(n), QStringLiteral(".dbf"));
        if (QFileInfo::exists(kept))
            return kept;
    }
    return {};
}

} // namespace

QString recoverRestructure(const QString &tablePath)
{
    const QString path = resolvePathNoCase(tablePath);
    const QFileInfo info(path);
    const QString dbf = QStringLiteral(".dbf");
    const QString work = sibling(info, QStringLiteral("_1"), dbf);
    const QString workMdx = sibling(info, QStringLiteral("_1"), QStringLiteral(".mdx"));
    const QString workMemo = sibling(info, QStringLiteral("_1"), QStringLiteral(".dbt"));
    const QString mdx = sibling(info, QString(), QStringLiteral(".mdx"));
    const QString memo = sibling(info, QString(), QStringLiteral(".dbt"));
    const bool table = QFileInfo::exists(path);
    const bool workTable = QFileInfo::exists(work);

    // A work table without a kept copy is not taken for a cut-off restructure, and nothing is
    // touched.
    if (!table && workTable) {
        if (keptCopy(info).isEmpty())
            return {};
        if (QFileInfo::exists(workMemo))
            renameOver(workMemo, memo);
        renameOver(work, path);
        if (QFileInfo::exists(workMdx))
            renameOver(workMdx, mdx);
        return QStringLiteral("Таблица %1 восстановлена из рабочей копии %2 прерванной перестройки структуры.")
            .arg(path, work);
    }
    // Both tables present: the old table stays and everything made for the swap is removed.
    if (table && workTable) {
        // Cut off before its rename: the old table is in service. The
        // kept links made for this swap are the old files' second names.
        for (int n = 2; n < 100; ++n) {
            const QString kept = sibling(info, QStringLiteral("_%1").arg(n), dbf);
            if (!QFileInfo::exists(kept))
                continue;
            // A "_N" table that is a separate file, not a second name of the live table, is left
            // alone.
            if (!sameFile(kept, path))
                continue;
            remove(kept);
            const QFileInfo keptInfo(kept);
            // The kept copy's index and memo are removed only when they are links to this table's
            // own .mdx and .dbt.
            for (const auto &[file, own] : {std::pair{sibling(keptInfo, QString(), QStringLiteral(".mdx")), mdx},
                                            std::pair{sibling(keptInfo, QString(), QStringLiteral(".dbt")), memo}})
                if (sameFile(file, own))
                    remove(file);
        }
        // Absent work files are skipped by remove, so a partial set is fine.
        for (const QString &f : {work, workMdx, workMemo})
            remove(f);
        return QStringLiteral("Прерванная перестройка структуры таблицы %1 отменена, рабочие файлы (%2) удалены.")
            .arg(path, work);
    }
    // The table was already swapped in, but its index still carries the work name.
    if (table && QFileInfo::exists(workMdx)) {
        renameOver(workMdx, mdx);
        // The table may have been written through its old index since: the
        // new one is built again from the records by the next opening.
        MdxFile::open(mdx, MdxFile::Mode::ReadWrite)->setUpdating(true);
        Table rebuilt(path);
        rebuilt.open();
        return QStringLiteral("Прерванная перестройка структуры таблицы %1 завершена: индекс %2 поставлен на место.")
            .arg(path, mdx);
    }
    return {};
}

QStringList recoverRestructures(const QString &folder)
{
    QStringList done;
    QStringList tables;
    const QDir dir(folder);
    for (const QFileInfo &f : dir.entryInfoList(QDir::Files)) {
        const QString base = f.completeBaseName();
        const QString ext = f.suffix().toLower();
        if (ext != QStringLiteral("dbf") && ext != QStringLiteral("mdx"))
            continue;
        // A table, or the work file of one that may be gone.
        const QString name = base.endsWith(QStringLiteral("_1")) ? base.chopped(2) : base;
        // Names are compared case-insensitively, so "STOCK.DBF" and "stock_1.mdx" are recovered
        // once.
        if (!name.isEmpty() && !tables.contains(name, Qt::CaseInsensitive))
            tables << name;
    }
    for (const QString &name : tables) {
        // Each candidate is passed as name + ".dbf", even when only a work copy exists;
        // recoverRestructure resolves the case and handles the missing table.
        const QString text = recoverRestructure(dir.filePath(name + QStringLiteral(".dbf")));
        if (!text.isEmpty())
            done << text;
    }
    return done;
}

} // namespace tables
