/*
 * Unpacks zip packages into their own folder in two phases, so that a failure leaves the folder as
 * it was. planEntries reads the central directory and decodes and checks each name. It skips
 * folders, refuses links and entries that are too large or too compressed, and checks free disk
 * space. extractPackage then writes each entry to an AtomicFile beside its target, and only after
 * all are written commits them in plan order, with their permissions and modification times.
 * UnzipFile sorts errors by class: Stopped becomes UnpackAborted, DiskTrouble and OutOfDescriptors
 * keep the package for the next attempt, and any other ExchangeError marks it damaged, so it is
 * deleted or, for outgoing orders, renamed aside.
 */
#include "PackageUnzip.h"

#include "EntryNames.h"
#include "ExchangeError.h"
#include "ExchangeFeedback.h"
#include "FolderScan.h"
#include "ResponsiveTimer.h"
#include "ZipHandles.h"

#include "config/ProgramFiles.h"
#include "config/ProgramLocale.h"
#include "errors/KxError.h"
#include "files/AtomicFile.h"
#include "files/FileWriteError.h"
#include "tables/FileLookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace exchange {

namespace {

// Each read from an entry fills a 1 MiB block, and the block is reused for every read.
constexpr qint64 kReadBlock = qint64(1) << 20;
// The POSIX file type bits of a Unix mode: the type mask, a regular file and a directory.
constexpr std::uint32_t kUnixTypeMask = 0170000;
constexpr std::uint32_t kUnixRegular = 0100000;
constexpr std::uint32_t kUnixFolder = 0040000;
// The directory bit of the DOS attributes.
constexpr std::uint32_t kDosFolder = 0x10;

// unixMode is set only for an entry made on Unix with a non-zero mode, and mtime only when libzip
// reports one.
struct PlannedEntry {
    zip_uint64_t index = 0;
    QString fileName;
    qint64 size = 0;
    std::optional<std::uint32_t> unixMode;
    std::optional<time_t> mtime;
};

// The disk is at fault, not the package: it stays for the next attempt. Every
// other ExchangeError (a package that does not open or read, a hostile entry)
// means the package is damaged.
class DiskTrouble : public ExchangeError {
public:
    using ExchangeError::ExchangeError;
};

[[noreturn]] void refuse(const QString &reason) { throw ExchangeError(reason); }
[[noreturn]] void diskTrouble(const QString &reason) { throw DiskTrouble(reason); }

// Converts bytes to MiB with one decimal in the program locale. For example, 1572864 bytes gives
// 1.5 MiB.
QString megabytes(qint64 bytes) { return config::programLocale().toString(double(bytes) / double(1 << 20), 'f', 1); }

// A bytesAvailable hook in the limits takes precedence. Without it, -1 comes back when the storage
// info is invalid, and -1 skips the space check.
qint64 bytesAvailable(const QString &folder, const UnzipLimits &limits)
{
    if (limits.bytesAvailable)
        return limits.bytesAvailable(folder);
    const QStorageInfo disk(folder);
    return disk.isValid() ? disk.bytesAvailable() : -1;
}

// A missing name makes the package damaged, not the disk.
QByteArray storedName(zip_t *archive, zip_uint64_t index, zip_flags_t flags)
{
    const char *name = zip_get_name(archive, index, flags);
    if (!name)
        refuse(QStringLiteral("нет имени у файла %1 (%2)").arg(index).arg(zipErrorText(archive)));
    return QByteArray(name);
}

// Reads the central directory and judges every entry before anything is written.
std::vector<PlannedEntry> planEntries(zip_t *archive, const QString &folder, const UnzipLimits &limits)
{
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    std::vector<PlannedEntry> plan;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = zip_uint64_t(i);
        // libzip hands a name without the UTF-8 flag over converted from
        // CP437 when asked strictly: the raw name then differs from it.
        const QByteArray raw = storedName(archive, index, ZIP_FL_ENC_RAW);
        // The name counts as UTF-8 exactly when the raw and the strictly decoded names are
        // identical.
        const bool utf8 = raw == storedName(archive, index, ZIP_FL_ENC_STRICT);
        const std::optional<QString> name = decodeEntryName(raw, utf8);
        if (!name)
            refuse(QStringLiteral("имя файла %1 не в UTF-8").arg(index));
        const EntryTarget target = entryTarget(*name);

        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes);
        std::optional<std::uint32_t> unixMode;
        // For an archive made on Unix, the high 16 bits of the external attributes hold the mode.
        // When they are zero, the entry is treated as having no mode.
        if (opsys == ZIP_OPSYS_UNIX && (attributes >> 16) != 0) {
            const std::uint32_t mode = attributes >> 16;
            if ((mode & kUnixTypeMask) == kUnixFolder)
                continue;
            // Type bits of 0 pass as a plain file. Every other type besides a regular file or a
            // directory, such as a symlink, device or fifo, is refused.
            if ((mode & kUnixTypeMask) != kUnixRegular && (mode & kUnixTypeMask) != 0)
                refuse(QStringLiteral("ссылка или устройство вместо файла \"%1\"").arg(*name));
            unixMode = mode;
        } else if (opsys == ZIP_OPSYS_DOS && (attributes & kDosFolder)) {
            continue;
        }
        // The entry's attributes are checked first, so a link is refused even when its name looks
        // like a folder.
        if (target.isFolder)
            continue;
        if (!target.refusal.isEmpty())
            refuse(target.refusal);

        zip_stat_t st;
        zip_stat_init(&st);
        // Both sizes are needed: the size for the limits and the space check, the compressed size
        // for the ratio.
        if (zip_stat_index(archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)
            || !(st.valid & ZIP_STAT_COMP_SIZE))
            refuse(QStringLiteral("нет размеров файла \"%1\" (%2)").arg(*name, zipErrorText(archive)));
        if (st.size > zip_uint64_t(limits.maxEntrySize))
            refuse(QStringLiteral("файл \"%1\" больше %2 байт").arg(*name).arg(limits.maxEntrySize));
        const auto size = qint64(st.size);
        // The ratio is checked only from ratioFloor up, and a compressed size of 0 is always
        // refused at that point. For example, 10485760 bytes stored in 10240 is a ratio of 1024,
        // refused whenever maxRatio is lower.
        if (size >= limits.ratioFloor
            && (st.comp_size == 0 || double(st.size) / double(st.comp_size) > limits.maxRatio))
            refuse(QStringLiteral("файл \"%1\" сжат более чем в %2 раз").arg(*name).arg(limits.maxRatio));
        // The total counts only the entries kept in the plan, not the skipped folders.
        total += size;

        PlannedEntry entry;
        entry.index = index;
        entry.fileName = target.fileName;
        entry.size = size;
        entry.unixMode = unixMode;
        if (st.valid & ZIP_STAT_MTIME)
            entry.mtime = st.mtime;
        plan.push_back(entry);
    }
    // Each file is written whole beside the one it replaces: the entries and a
    // margin in proportion to them.
    const qint64 needed = total + std::max(limits.roomMarginFloor, qint64(double(total) * limits.roomMarginShare));
    const qint64 available = bytesAvailable(folder, limits);
    // A negative figure means free space is unknown, and the check is skipped.
    if (available >= 0 && available < needed)
        diskTrouble(QStringLiteral("на диске не хватает места: нужно %1 МБ, свободно %2 МБ")
                        .arg(megabytes(needed), megabytes(available)));
    return plan;
}

// Read and write for the owner are always granted; group and other bits follow the mode. Execute
// bits are kept only when executable is set. For example, mode 0100755 gives rwxr-xr-x when
// executable and rw-r--r-- when not.
QFileDevice::Permissions permissionsOf(std::uint32_t mode, bool executable)
{
    QFileDevice::Permissions p = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
        | QFileDevice::WriteUser; // the program must keep working with its files
    const auto set = [&](std::uint32_t bit, QFileDevice::Permissions flags) {
        if (mode & bit)
            p |= flags;
    };
    set(0040, QFileDevice::ReadGroup);
    set(0020, QFileDevice::WriteGroup);
    set(0004, QFileDevice::ReadOther);
    set(0002, QFileDevice::WriteOther);
    if (executable) {
        set(0100, QFileDevice::ExeOwner | QFileDevice::ExeUser);
        set(0010, QFileDevice::ExeGroup);
        set(0001, QFileDevice::ExeOther);
    }
    return p;
}

void setModificationTime(const QString &path, time_t mtime)
{
    // UTIME_OMIT leaves the access time as it is. Only the modification time is set, with zero
    // nanoseconds, and a failure leaves the time the write gave the file.
    const timespec times[2] = {{0, UTIME_OMIT}, {mtime, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

// Raised when the user asks to stop; nothing of the package is in place yet.
class Stopped : public ExchangeError {
public:
    using ExchangeError::ExchangeError;
};

void stopIfAsked(ExchangeFeedback &feedback)
{
    if (feedback.abortRequested())
        throw Stopped(QStringLiteral("stopped"));
}

// A name the system refuses is the package's fault; anything else is the disk's
// or, out of descriptors, the process's.
[[noreturn]] void writeTrouble(const files::FileWriteError &e)
{
    // Errors about the name make the package damaged. Running out of descriptors is the process's
    // limit; anything else is DiskTrouble, so the package stays.
    if (e.systemError() == ENAMETOOLONG || e.systemError() == EINVAL || e.systemError() == EILSEQ)
        refuse(e.userMessage());
    if (outOfDescriptors(e.systemError()))
        throw OutOfDescriptors(QString::fromLocal8Bit(std::strerror(e.systemError())));
    diskTrouble(e.userMessage());
}

// Writes the entry beside the file it replaces; it takes that file's place
// only with the package's other entries.
std::unique_ptr<files::AtomicFile> extractEntry(zip_t *archive, const PlannedEntry &entry, const QString &target,
                                                const UnzipLimits &limits, ResponsiveTimer &responsive,
                                                ExchangeFeedback &feedback)
try {
    // A null handle means the entry cannot be read, and the package counts as damaged.
    ZipEntry source(zip_fopen_index(archive, entry.index, 0));
    if (!source)
        refuse(QStringLiteral("не читается файл \"%1\" (%2)").arg(entry.fileName, zipErrorText(archive)));
    auto out = std::make_unique<files::AtomicFile>(target);
    QByteArray block(kReadBlock, Qt::Uninitialized);
    qint64 written = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(source.get(), block.data(), zip_uint64_t(block.size()));
        if (got < 0)
            refuse(QStringLiteral("файл \"%1\" повреждён (%2)")
                       .arg(entry.fileName, QString::fromUtf8(zip_file_strerror(source.get()))));
        if (got == 0)
            break;
        written += got;
        // The declared size may lie: the bytes actually written are judged too.
        if (written > entry.size || written > limits.maxEntrySize)
            refuse(QStringLiteral("файл \"%1\" длиннее заявленного").arg(entry.fileName));
        out->write(block.constData(), got);
        // Polled after each block to keep the UI responsive, and a stop request is honoured
        // between blocks.
        responsive.poll();
        stopIfAsked(feedback);
    }
    // A short entry is refused as well, so only entries of exactly the declared size are ever
    // committed.
    if (written != entry.size)
        refuse(QStringLiteral("файл \"%1\" короче заявленного").arg(entry.fileName));
    // On the disk and down to its lock descriptor while it waits for the others.
    out->finishWriting();
    return out;
} catch (const files::FileWriteError &e) {
    // Only file write errors are sorted here, whether from creating, writing or finishing the
    // AtomicFile; every other exception passes through unchanged.
    writeTrouble(e);
}

void placeEntry(files::AtomicFile &out, const PlannedEntry &entry, const QString &target, bool executable)
{
    try {
        // The commit comes first, because permissions and the modification time are applied to the
        // target path it fills.
        out.commit();
    } catch (const files::FileWriteError &e) {
        writeTrouble(e);
    }
    if (entry.unixMode)
        QFile::setPermissions(target, permissionsOf(*entry.unixMode, executable));
    if (entry.mtime)
        setModificationTime(target, *entry.mtime);
}

bool isProgramFolder(const QString &folder)
{
    // Both paths are compared in canonical form. An empty canonical program path, for a folder
    // that does not exist, never matches.
    const QString program = QFileInfo(config::programFolder()).canonicalFilePath();
    return !program.isEmpty() && QFileInfo(folder).canonicalFilePath() == program;
}

ZipArchive openPackage(const QString &path)
{
    try {
        // ZIP_CHECKCONS makes libzip check the archive's consistency when it opens it. Running out
        // of descriptors is reported again with a message for the user.
        return openArchive(path, ZIP_RDONLY | ZIP_CHECKCONS);
    } catch (const OutOfDescriptors &) {
        throw OutOfDescriptors(QStringLiteral("программа не может открыть больше файлов"));
    }
}

void extractPackage(const QString &path, const QString &password, ExchangeFeedback &feedback, const UnzipLimits &limits)
{
    // Entries are unpacked into the folder that holds the package.
    const QString folder = folderPath(QFileInfo(path).absolutePath());
    ZipArchive archive = openPackage(path);
    // With an empty password, none is set.
    if (!password.isEmpty())
        zip_set_default_password(archive.get(), password.toUtf8().constData());
    const std::vector<PlannedEntry> plan = planEntries(archive.get(), folder, limits);
    // Execute bits are kept only when the package lands in the program's own folder.
    const bool executable = isProgramFolder(folder);
    ResponsiveTimer responsive(feedback);
    // Every entry is written out before the first replaces its file, so that
    // an abort leaves the folder as it was (and the package for the next time).
    // Each written entry holds a descriptor until then.
    std::vector<std::unique_ptr<files::AtomicFile>> written;
    std::vector<QString> targets;
    try {
        for (const PlannedEntry &entry : plan) {
            stopIfAsked(feedback);
            // An earlier entry of the same name in another letter case is
            // replaced, as a file already there would be.
            const auto same = std::find_if(targets.begin(), targets.end(), [&](const QString &earlier) {
                return QFileInfo(earlier).fileName().compare(entry.fileName, Qt::CaseInsensitive) == 0;
            });
            // findFileNoCase reuses an existing file's spelling, so the entry replaces that file
            // rather than landing beside it.
            targets.push_back(same != targets.end() ? *same : tables::findFileNoCase(folder, entry.fileName));
            written.push_back(extractEntry(archive.get(), entry, targets.back(), limits, responsive, feedback));
        }
    } catch (const OutOfDescriptors &e) {
        // Raised again with the number of entries, since every written entry holds a descriptor
        // until it is placed.
        throw OutOfDescriptors(QStringLiteral("в пакете слишком много файлов для одновременной распаковки (%1): %2")
                                   .arg(QString::number(plan.size()), e.message()));
    }
    // The last chance to stop: once placing starts, it runs to the end.
    stopIfAsked(feedback);
    // Entries are committed in plan order, and written, plan and targets share one index.
    for (std::size_t i = 0; i < plan.size(); ++i) {
        placeEntry(*written[i], plan[i], targets[i], executable);
        feedback.setStatusText(plan[i].fileName + QStringLiteral(" распакован"));
        responsive.poll();
    }
}

} // namespace

namespace {

// Used when the fault lies outside the package: the package stays and the advice tells the user
// what to change.
void keepForNextAttempt(const QString &shownPath, const QString &reason, const QString &advice,
                        ExchangeFeedback &feedback)
{
    feedback.showMessage(QStringLiteral("Пакет %1 не распакован (%2). Он оставлен на месте и будет распакован при "
                                        "следующей попытке; %3.")
                             .arg(shownPath, reason, advice));
}

} // namespace

// Appends a suffix; when that name is taken, it tries the suffix with "-2", "-3" and so on until
// the name is free.
QString damagedPackageName(const QString &path)
{
    QString kept = path + QStringLiteral(".повреждён");
    for (int n = 2; QFileInfo::exists(kept); ++n)
        kept = path + QStringLiteral(".повреждён-%1").arg(n);
    return kept;
}

bool UnzipFile(const QString &path, const QString &password, bool deleteAfter, ExchangeFeedback &feedback,
               const UnzipLimits &limits, PackageOrigin origin)
{
    // A path that is not a file returns false with no message.
    if (!QFileInfo(path).isFile())
        return false;
    const QString shown = QDir::toNativeSeparators(path);
    try {
        extractPackage(path, password, feedback, limits);
    } catch (const Stopped &) {
        throw UnpackAborted(
            QStringLiteral("Распаковка пакета %1 прервана пользователем. Пакет оставлен на месте и будет "
                           "распакован при следующем получении; прежние файлы не изменены.")
                .arg(shown));
    } catch (const OutOfDescriptors &e) {
        keepForNextAttempt(shown, e.message(), QStringLiteral("увеличьте предел открытых файлов (ulimit -n)"),
                           feedback);
        return false;
    } catch (const DiskTrouble &e) {
        keepForNextAttempt(shown, e.message(), QStringLiteral("освободите место на диске"), feedback);
        return false;
    } catch (const ExchangeError &e) {
        // Outgoing orders are renamed aside, and the message says whether the rename worked.
        if (origin == PackageOrigin::Outgoing) {
            // The only copy of the orders: never deleted.
            const QString kept = damagedPackageName(path);
            const bool moved = QFile::rename(path, kept);
            feedback.showMessage(QStringLiteral("Пакет заявок %1 повреждён (%2) и не будет отправлен. %3")
                                     .arg(shown, e.message(),
                                          moved ? QStringLiteral("Он сохранён как %1; сформируйте заявки заново.")
                                                      .arg(QDir::toNativeSeparators(kept))
                                                : QStringLiteral("Он оставлен на месте.")));
            return false;
        }
        // An incoming damaged package is deleted and reported.
        QFile::remove(path);
        feedback.showMessage(QStringLiteral("Ошибка при распаковке ") + shown + QStringLiteral(" (") + e.message()
                             + u')');
        return false;
    } catch (const std::exception &e) {
        // A file that cannot be written: the package may hold the only copy of what it brings.
        keepForNextAttempt(shown, kx::userMessage(e), QStringLiteral("освободите место на диске"), feedback);
        return false;
    }
    // The package is deleted only after every entry has been placed.
    if (deleteAfter)
        QFile::remove(path);
    return true;
}

void unpackFolder(const QString &folder, ExchangeFeedback &feedback, PackageOrigin origin, const UnzipLimits &limits,
                  const QStringList &skip)
{
    const QString base = folderPath(folder);
    // handled stops each name from being taken twice, since a package that fails stays in the
    // folder. skip seeds names that are never tried. The loop ends when no untried ".zip" is left.
    QSet<QString> handled(skip.begin(), skip.end());
    while (const std::optional<QString> name = FindFileByExt(base, QStringLiteral(".zip"), handled)) {
        handled.insert(*name);
        const QString path = base + *name;
        // A success that still leaves the file in place means the delete in UnzipFile failed.
        if (UnzipFile(path, QString(), true, feedback, limits, origin) && QFileInfo::exists(path))
            feedback.setStatusText(QStringLiteral("Не удаётся удалить пакет ") + QDir::toNativeSeparators(path));
    }
}

} // namespace exchange
