/*
 * Manages the working copy of the order template in the program folder. The constructor finds the
 * template, removes an earlier copy only when it has no rows, copies the template under the
 * working-copy name and takes ownership. While the copy is owned, the destructor deletes it.
 * moveTo and replace give the copy its final order name, first flushing its bytes through onDisk,
 * and then drop ownership so the destructor leaves the renamed file alone; keep drops ownership
 * without moving. Both lookups of files in the folder ignore letter case.
 */
#include "OrderWorkCopy.h"

#include "OrderError.h"

#include "schema/Catalogue.h"
#include "tables/FileLookup.h"
#include "tables/Table.h"
#include "tables/TableError.h"

#include "files/FileWriteError.h"
#include "files/WholeFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace ordering {

namespace {

// A working copy left behind holds an order when it has rows; an empty one
// (a fresh copy of the template) may go.
void requireEmpty(const QString &path)
{
    // Starts false, so every outcome other than a table that opened and has zero records counts as
    // a filled order.
    bool empty = false;
    try {
        tables::Table stale(path);
        // Opened read-only so that the check cannot alter a copy that may still hold the user's
        // earlier order.
        stale.setReadOnly(true);
        stale.open();
        empty = stale.recordCount() == 0;
    } catch (const tables::TableError &) {
        // A leftover that cannot be opened as a table is treated as filled, so it is never
        // deleted.
        empty = false;
    }
    if (!empty)
        throw OrderError(QStringLiteral("В папке программы остался файл %1 с прежним заказом, который не был "
                                        "перенесён в папку заказов. Перенесите его или удалите, затем "
                                        "сформируйте заказ снова. Заказ не сформирован.")
                             .arg(path));
}

void removeStaleCopy(const QString &path)
{
    // The emptiness check comes first; remove is reached only for a copy that opened and had no
    // rows.
    requireEmpty(path);
    if (!QFile::remove(path))
        throw OrderError(QStringLiteral("Не удалось удалить прежний файл %1. Заказ не сформирован.").arg(path));
}

} // namespace

QString OrderWorkCopy::templateOf(const QString &programFolder)
{
    const QString path = tables::findFileNoCase(programFolder, schema::kOrderTemplate);
    // isFile is false both for a path that does not exist and for a folder of that name, and
    // either one counts as a missing template.
    if (!QFileInfo(path).isFile())
        throw OrderError(QStringLiteral("Не найден шаблон заказа %1. Заказ не сформирован.").arg(path));
    return path;
}

void OrderWorkCopy::requireNoFilledCopy(const QString &programFolder)
{
    const QString stale = tables::findFileNoCase(programFolder, schema::kOrderWorkCopy);
    // Only checks: an empty leftover passes here and is removed later by the constructor.
    if (QFileInfo::exists(stale))
        requireEmpty(stale);
}

OrderWorkCopy::OrderWorkCopy(const QString &programFolder)
{
    templatePath_ = templateOf(programFolder);
    // The leftover is searched for in any letter case, but the new copy always gets the exact
    // schema name, so an old copy spelt differently is removed rather than left beside it.
    const QString stale = tables::findFileNoCase(programFolder, schema::kOrderWorkCopy);
    if (QFileInfo::exists(stale))
        removeStaleCopy(stale);
    path_ = QDir(programFolder).filePath(schema::kOrderWorkCopy);
    try {
        files::copyFile(templatePath_, path_);
    } catch (const files::FileWriteError &e) {
        throw OrderError(QStringLiteral("Не удалось скопировать шаблон заказа %1 в %2: %3. Заказ не сформирован.")
                             .arg(templatePath_, path_, e.userMessage()));
    }
    // From here on, the destructor deletes the copy unless moveTo, replace or keep clears this
    // flag.
    owned_ = true;
    // A read-only template gives a read-only copy; the copy is filled.
    QFile::setPermissions(path_, QFile::permissions(path_) | QFile::WriteOwner | QFile::ReadOwner);
}

OrderWorkCopy::~OrderWorkCopy()
{
    if (owned_)
        QFile::remove(path_);
}

bool OrderWorkCopy::moveTo(const QString &target)
{
    // A target that exists in any letter case refuses the move, and a failed flush refuses it too;
    // in both cases the copy stays owned and in place.
    if (tables::fileExistsNoCase(target) || !onDisk())
        return false;
    if (!QFile::rename(path_, target))
        return false;
    owned_ = false;
    // The target's folder is synced after the rename has succeeded.
    files::syncFolderOf(target);
    return true;
}

bool OrderWorkCopy::replace(const QString &target)
{
    // Resolved before the rename, while the old file still exists, so an older order spelt in
    // other letter case (z5_3.dbf for Z5_3.dbf) can be found and named here.
    const QString existing = tables::resolvePathNoCase(target);
    if (!onDisk())
        return false;
    // rename() replaces the target atomically: there is never a moment without an order file.
    if (std::rename(QFile::encodeName(path_).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    owned_ = false;
    // When the old file had another spelling of the name, it is removed once the new file stands
    // under the target name.
    if (QFileInfo(existing).fileName() != QFileInfo(target).fileName() && QFileInfo::exists(existing))
        QFile::remove(existing);
    return true;
}

void OrderWorkCopy::keep() { owned_ = false; }

bool OrderWorkCopy::onDisk() const
{
    try {
        // A failed flush is turned into false instead of an exception, so callers simply decline
        // the move.
        files::syncFile(path_);
        return true;
    } catch (const files::FileWriteError &) {
        return false;
    }
}

QString orderFileName(const QString &ordersFolder, int subCustomerId, int number)
{
    // Example: folder "orders", sub-customer 12 and number 7 give orders/Z12_7.dbf.
    return QDir(ordersFolder).filePath(QStringLiteral("Z%1_%2.dbf").arg(subCustomerId).arg(number));
}

} // namespace ordering
