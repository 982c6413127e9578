#pragma once

#include "ExchangeError.h"

#include <QString>
#include <QStringList>

#include <QtGlobal>
#include <functional>

namespace exchange {

class ExchangeFeedback;

// What a received package may make of the disk. An entry above a limit makes
// the package count as damaged.
struct UnzipLimits {
    qint64 maxEntrySize = qint64(2) << 30; // declared or actual uncompressed size
    double maxRatio = 1000; // uncompressed : compressed
    qint64 ratioFloor = qint64(1) << 20; // smaller entries are not judged by their ratio
    // Room the package needs beyond its entries: a share of them, at least the floor.
    double roomMarginShare = 0.1;
    qint64 roomMarginFloor = qint64(1) << 20;
    // The bytes free for the folder; the disk's own figure when not set.
    std::function<qint64(const QString &folder)> bytesAvailable;
};

// The user stopped an unpack (ExchangeFeedback::abortRequested): no file of
// the package was put in place, the package stays.
class UnpackAborted : public ExchangeError {
public:
    using ExchangeError::ExchangeError;
};

// Where a package comes from decides what a damaged one becomes.
enum class PackageOrigin {
    Received, // from the distributor: a damaged package is deleted
    Outgoing, // the orders folder's package, the only copy of the orders: a damaged one is moved aside
};

// Extracts every entry of the package into the package's own folder, without
// the stored folders, replacing files of the same name (letter case ignored),
// with the stored permissions (execute only in the program folder) and times;
// status line: name + " распакован" after each file. Each file is written
// under a temporary name and takes its name only when complete. Every entry
// is checked before the first one is written, and the disk must have room
// for them all; every entry is written out before the first takes its name,
// so an abort (asked between entries and blocks) changes no file and raises
// UnpackAborted, keeping the package.
//
// A damaged package gives the message "Ошибка при распаковке " + path (with
// the reason in parentheses) and is deleted, or for an outgoing package moved
// aside under a name saying it is damaged. A package that cannot be written
// out (no room on the disk, a file that cannot be written) is kept where it is
// for the next attempt, with a message saying how much room it needs; so is
// one the process has too few descriptors for (a written file holds one until
// all take their names), with a message saying so. Without
// error the package is deleted when deleteAfter is set. A missing package
// does nothing. True when the package was unpacked.
bool UnzipFile(const QString &path, const QString &password, bool deleteAfter, ExchangeFeedback &feedback,
               const UnzipLimits &limits = {}, PackageOrigin origin = PackageOrigin::Received);

// Unpacks every package of the folder (each deleted afterwards) but those
// named in `skip`, each once; a package that was unpacked but cannot be
// deleted is named in the status line.
void unpackFolder(const QString &folder, ExchangeFeedback &feedback, PackageOrigin origin = PackageOrigin::Received,
                  const UnzipLimits &limits = {}, const QStringList &skip = {});

// The name a damaged outgoing package is kept under: no loop of the exchange takes it up.
QString damagedPackageName(const QString &path);

} // namespace exchange
