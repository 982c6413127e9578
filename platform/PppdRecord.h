#pragma once

#include <QString>

#include <optional>

namespace platform {

// The pppd the program started last, kept in a file of the user's runtime
// folder so that the next start finds a link the program left up (after a
// crash or a kill) and can hang it up.
struct PppdRecord {
    qint64 pid = 0;
    // An argument only this run's pppd has (its options file): a process of
    // the same number that lacks it is not ours.
    QString marker;
};

// The folder of the modem dialler's work files: the user's runtime folder,
// readable by the user alone.
QString modemWorkFolder();
QString pppdRecordPath(const QString &folder);

// Writes the record whole; a failure raises PlatformError naming the file.
void writePppdRecord(const QString &folder, const PppdRecord &record);
// The record, when there is one; an unreadable or damaged one raises
// PlatformError naming the file.
std::optional<PppdRecord> readPppdRecord(const QString &folder);
void removePppdRecord(const QString &folder);

// Whether the process runs and has the marker among its arguments.
bool pppdRuns(const PppdRecord &record);

} // namespace platform
