/*
 * Writes a prescription request as a dBase table. Records of the prescription table are copied
 * into a work file next to the target, and the work file is renamed over the target only once it
 * is complete. The work file starts either as a copy of an existing request, so new records follow
 * the old ones, or as a new table with the prescription table's fields. Two callbacks surround the
 * rename, so callers can tie other state to the moment the file appears.
 */
#include "RequestFile.h"

#include "schema/PrescriptionFields.h"

#include "schema/Catalogue.h"
#include "tables/Table.h"
#include "tables/TableCreate.h"
#include "tables/TableError.h"

#include "files/WholeFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace prescriptions {

namespace {

struct FieldCopy {
    tables::Field from;
    tables::Field to;
};

// Pairs fields by name, walking the target's fields. A target field that the source lacks, or
// whose source field is calculated, is left blank.
std::vector<FieldCopy> sameNamedFields(tables::Table &from, tables::Table &to)
{
    std::vector<FieldCopy> copies;
    for (int i = 0; i < int(to.schema().fields.size()); ++i) {
        const tables::Field target = to.field(i);
        const tables::Field source = from.findField(target.name());
        if (source.isValid() && !source.isCalculated())
            copies.push_back({source, target});
    }
    return copies;
}

[[noreturn]] void failIo(const QString &what, const QString &path)
{
    // Reads errno at the throw, so errno must stay unchanged from the failing call until here.
    throw tables::TableError(tables::TableErrorKind::Io, path,
                             QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno))));
}

// Removes the work file however the writing ends, unless it was put in place.
struct WorkFile {
    QString path;
    bool placed = false;
    ~WorkFile()
    {
        if (!placed)
            QFile::remove(path);
    }
};

} // namespace

QString requestFileName(int pharmacyCode, int number)
{
    // Example: pharmacy 12 and request 7 give "P12_7.dbf".
    return QStringLiteral("P%1_%2.dbf").arg(pharmacyCode).arg(number);
}

QString requestWorkName(const QString &path)
{
    const QFileInfo info(path);
    // Example: "/orders/P12_7.dbf" gives "/orders/~P12_7.tmp", which is in the same folder, so the
    // rename stays on one file system.
    return info.dir().filePath(u'~' + info.completeBaseName() + QStringLiteral(".tmp"));
}

void writeRequestFile(const QString &path, tables::Table &prescriptions, const std::vector<std::uint32_t> &records,
                      const std::optional<QDate> &dateSnd, const std::function<void()> &beforePlacing,
                      const std::function<void()> &notPlaced)
{
    WorkFile work{requestWorkName(path)};
    // A work file left behind by an earlier, interrupted write is dropped first.
    QFile::remove(work.path);
    if (QFileInfo::exists(path)) {
        files::copyFile(path, work.path);
        // The copy may be read-only like its source, and the owner needs write access to append to
        // it.
        QFile(work.path).setPermissions(QFile(path).permissions() | QFileDevice::WriteOwner);
    } else {
        // dBase III like prescr.dbf itself, whatever level the engine reads it as.
        tables::createTable(work.path, schema::kPrescriptionLevel, tables::fieldSpecsOf(prescriptions));
    }
    {
        // The table is closed at the end of this block, before the sync and the rename.
        tables::Table request(work.path);
        request.open();
        const std::vector<FieldCopy> copies = sameNamedFields(prescriptions, request);
        tables::Field stamp = request.findField(schema::prescr::kDateSnd);
        for (std::uint32_t recno : records) {
            request.append();
            // withRecord returns false when the record can no longer be read. The work file is
            // then removed by WorkFile as the exception leaves.
            const bool read = prescriptions.withRecord(recno, [&] {
                for (FieldCopy copy : copies)
                    copy.to.setValue(copy.from.value());
            });
            if (!read)
                throw tables::TableError(
                    tables::TableErrorKind::General, prescriptions.path(),
                    QStringLiteral("Record %1 of %2 is gone").arg(recno).arg(prescriptions.path()));
            // The stamp is set after the copy, so it replaces the copied send date.
            if (dateSnd && stamp.isValid())
                stamp.setDate(*dateSnd);
            request.post();
        }
        request.close();
    }
    // The work file is flushed to disk before it replaces the target.
    files::syncFile(work.path);
    if (beforePlacing)
        beforePlacing();
    // A POSIX rename replaces an existing target in one step.
    if (std::rename(QFile::encodeName(work.path).constData(), QFile::encodeName(path).constData()) != 0) {
        // Saved because notPlaced may change errno, and failIo reads it.
        const int renameError = errno;
        if (notPlaced)
            notPlaced();
        errno = renameError;
        failIo(QStringLiteral("Cannot rename to"), path);
    }
    // From here on, the destructor leaves the placed file alone.
    work.placed = true;
    // The folder is synced too, so that the new name itself reaches the disk.
    files::syncFolderOf(path);
}

} // namespace prescriptions
