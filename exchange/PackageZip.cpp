/*
 * Builds an outgoing zip package from the files a mask matches. ZipFiles checks the level and
 * picks a package name, adding a timestamp when a wildcard package is still there. It then
 * collects the files through matchingFiles, which sorts them and rejects two with one name. It
 * creates the archive with a progress callback that keeps the feedback responsive, and adds each
 * file through addFile. After closing, reportSizes reopens the package read-only and reports each
 * entry's sizes; it relies on entry i being files[i], so files must keep the order they were added
 * in.
 */
#include "PackageZip.h"

#include "EntryNames.h"
#include "ExchangeError.h"
#include "ExchangeFeedback.h"
#include "FolderScan.h"
#include "ZipHandles.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <sys/stat.h>

namespace exchange {

namespace {

constexpr int kMaxLevel = 9;
// Fraction of total progress between callback calls, so the feedback is kept responsive about
// every 1%.
constexpr double kProgressStep = 0.01;

struct PackedFile {
    QString path;
    QString name;
};

// Only regular files are collected, with symlinks skipped, recursively under folder. Each keeps
// its path and bare name, since entries are stored without folders.
std::vector<PackedFile> matchingFiles(const QString &folder, const QString &pattern, const QString &package)
{
    std::vector<PackedFile> files;
    QDirIterator it(folder, {pattern}, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    const QString packagePath = QFileInfo(package).absoluteFilePath();
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        // The package may itself match the pattern (a mask "*.*" matches Z17_.zip), so it is
        // compared by absolute path and left out.
        if (info.absoluteFilePath() != packagePath)
            files.push_back({info.absoluteFilePath(), info.fileName()});
    }
    // Sorting by full path makes the entry order, and which file of a clash is named first, the
    // same on every run.
    std::sort(files.begin(), files.end(), [](const PackedFile &a, const PackedFile &b) { return a.path < b.path; });
    QHash<QString, QString> seen;
    // Names are compared lowercased, so a/X.dbf and b/x.DBF both give the key "x.dbf" and the
    // second one throws, naming both paths.
    for (const PackedFile &f : files) {
        const QString key = f.name.toLower();
        if (seen.contains(key))
            throw ExchangeError(QStringLiteral("Два файла с одним именем не могут попасть в один пакет: %1 и %2")
                                    .arg(QDir::toNativeSeparators(seen[key]), QDir::toNativeSeparators(f.path)));
        seen.insert(key, f.path);
    }
    return files;
}

void addFile(zip_t *archive, const PackedFile &file, int level, const QString &password)
{
    // Offset 0 with length -1 makes the source cover the whole file.
    ZipSource source(zip_source_file(archive, QFile::encodeName(file.path).constData(), 0, -1));
    if (!source)
        throw ExchangeError(
            QStringLiteral("Не читается файл %1 (%2)").arg(QDir::toNativeSeparators(file.path), zipErrorText(archive)));
    const zip_flags_t nameFlags = needsUtf8Flag(file.name) ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_GUESS;
    const zip_int64_t index = zip_file_add(archive, file.name.toUtf8().constData(), source.get(), nameFlags);
    if (index < 0)
        throw ExchangeError(QStringLiteral("Не добавляется в пакет файл %1 (%2)")
                                .arg(QDir::toNativeSeparators(file.path), zipErrorText(archive)));
    source.release(); // the archive owns it now
    const auto i = zip_uint64_t(index);
    // Level 0 stores the entry as is; 1-9 is passed to deflate unchanged.
    if (level == 0)
        zip_set_file_compression(archive, i, ZIP_CM_STORE, 0);
    else
        zip_set_file_compression(archive, i, ZIP_CM_DEFLATE, zip_uint32_t(level));
    struct stat st;
    // The Unix mode goes into the high 16 bits of the external attributes, where unpackers read
    // permissions. If stat fails, the entry simply carries none.
    if (::stat(QFile::encodeName(file.path).constData(), &st) == 0)
        zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, zip_uint32_t(st.st_mode) << 16);
    // Encryption is set per entry, so every file of a passworded package gets AES-256.
    if (!password.isEmpty() && zip_file_set_encryption(archive, i, ZIP_EM_AES_256, password.toUtf8().constData()) != 0)
        throw ExchangeError(QStringLiteral("Пакет не шифруется (%1)").arg(zipErrorText(archive)));
}

void reportSizes(const QString &package, const std::vector<PackedFile> &files, ExchangeFeedback &feedback)
{
    ZipArchive written = openArchive(package, ZIP_RDONLY);
    for (size_t i = 0; i < files.size(); ++i) {
        const PackedFile &file = files[i];
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(written.get(), zip_uint64_t(i), 0, &st) != 0)
            throw ExchangeError(
                QStringLiteral("В пакете %1 нет файла %2").arg(QDir::toNativeSeparators(package), file.name));
        feedback.setStatusText(
            QStringLiteral("упакован %1 размер до: %2 размер после: %3").arg(file.name).arg(st.size).arg(st.comp_size));
    }
}

} // namespace

QString packageNameFor(const QString &mask, int subCustomerId)
{
    const QFileInfo info(mask);
    const QString folder = folderPath(info.path());
    if (info.fileName().contains(u'*'))
        return folder + QStringLiteral("Z%1_.zip").arg(subCustomerId);
    return folder + info.completeBaseName() + QStringLiteral(".zip");
}

QString ZipFiles(const QString &mask, int level, const QString &password, int subCustomerId, ExchangeFeedback &feedback)
{
    // A level such as 10 or -1 throws before anything touches the disk.
    if (level < 0 || level > kMaxLevel)
        throw ExchangeError(QStringLiteral("Степень сжатия должна быть от 0 до 9, а не %1").arg(level));
    const QFileInfo info(mask);
    QString package = packageNameFor(mask, subCustomerId);
    // An outgoing package still there (it could not be unpacked) holds orders
    // of its own: the new one goes beside it, never over it.
    if (info.fileName().contains(u'*') && QFileInfo::exists(package)) {
        // chopped(4) removes ".zip", so Z17_.zip becomes Z17_ followed by yyyyMMddhhmmss. If that
        // is taken too, "-2", "-3" and so on are appended until a free name is found.
        const QString stem =
            package.chopped(4) + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
        package = stem + QStringLiteral(".zip");
        for (int n = 2; QFileInfo::exists(package); ++n)
            package = stem + QStringLiteral("-%1.zip").arg(n);
    }
    const std::vector<PackedFile> files = matchingFiles(info.path(), info.fileName(), package);
    // When nothing matches, the archive is never opened, so no empty package is created.
    if (files.empty())
        return {};
    ZipArchive archive = openArchive(package, ZIP_CREATE | ZIP_TRUNCATE);
    // The state pointer is the feedback object. It outlives the archive, which is closed before
    // this function returns.
    zip_register_progress_callback_with_state(
        archive.get(), kProgressStep,
        [](zip_t *, double, void *state) { static_cast<ExchangeFeedback *>(state)->keepResponsive(); }, nullptr,
        &feedback);
    for (const PackedFile &file : files)
        addFile(archive.get(), file, level, password);
    closeArchive(std::move(archive), package);
    reportSizes(package, files, feedback);
    return package;
}

} // namespace exchange
